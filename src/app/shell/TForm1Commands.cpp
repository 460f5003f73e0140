// The window's commands and the sequences that cross subsystems.
#include "app/acquisition/TfrmProxy.h"
#include "app/backtest/BacktestPage.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/screening/AveragesPage.h"
#include "app/shell/AppSettings.h"
#include "app/shell/ClickGate.h"
#include "app/shell/HelpSystem.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/PageControl.h"
#include "app/shell/TForm1.h"
#include "app/store/PriceGrid.h"
#include "common/Text.h"
#include "screening/ListCollation.h"
#include "screening/PriceScan.h"
#include "screening/Selection.h"
#include "screening/ShareLists.h"
#include "store/MarketActivation.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace trendmill {

template <typename Fn> void TForm1::rebuildPagesWithOneScan(Fn rebuild)
{
    PriceScanNeeds needs;
    for (const std::unique_ptr<Page>& page : m_pages)
        page->addScanNeeds(needs);
    const PriceScan scan(m_state->store(), m_state->priceFilter(), needs);
    struct InUse {
        WindowState& state;
        ~InUse() { state.setListScan(nullptr); }
    } inUse{*m_state};
    m_state->setListScan(&scan);
    for (const std::unique_ptr<Page>& page : m_pages)
        rebuild(*page);
}

void TForm1::rebuildPriceLists()
{
    rebuildPagesWithOneScan([](Page& page) { page.rebuildPriceLists(); });
}

void TForm1::refreshLists()
{
    MarketStore& store = m_state->store();
    CurrentShare& current = m_state->currentShare();

    // 1. Every share of the ticked markets that passes the filter.
    ScreenList all = buildAllSharesList(store, m_state->priceFilter());
    setListItems(lstAllShares, m_allShares, std::move(all.items));

    // 2. The current share stays selected while its name is still listed.
    const int at = current.name.empty() ? -1 : indexOfListText(m_allShares, current.name);
    if (at >= 0) {
        selectRow(lstAllShares, at);
    } else if (m_allShares.empty()) {
        current = CurrentShare{};
        m_listPopupMayOpen = false;
        shareCleared();
    } else {
        selectRow(lstAllShares, 0);
        const ShareRef share = store.findShare(m_allShares.front());
        current.slot = share.slot;
        current.position = share.position;
        current.selected = true;
    }

    // 3. Its count.
    lblAllShares->setText(QString::fromStdString(all.caption));

    // 4-10. The lists of the pages: the delisted shares and recent issues, the
    // crossings, the movers, the portfolio table, the highs and lows.
    rebuildPagesWithOneScan([](Page& page) { page.rebuildLists(); });

    // 11. The selection.
    lstAllSharesClick(nullptr);
}

void TForm1::shareCleared()
{
    // The price grid, the title and the graph empty; the pages follow.
    Q_EMIT m_state->currentShareChanged();
    QWidget* open = PageControl2->currentPage();
    for (const std::unique_ptr<Page>& page : m_pages)
        page->currentShareChanged(page->widget() == open);
}

void TForm1::lstAllSharesClick(QWidget* origin)
{
    const int i = selectedRow(lstAllShares);
    m_graphPopupMayOpen = i >= 0;
    if (hintDown(origin) || i < 0)
        return;
    const std::string name = lstAllShares->item(i)->text().toStdString();
    const ShareRef share = m_state->store().findShare(name);
    CurrentShare& current = m_state->currentShare();
    current.slot = share.slot;
    current.position = share.position;
    current.name = name;

    m_listPopupMayOpen = true;
    ShowFundamentals1->setVisible(showFundamentalsVisible(m_state->store(), share.slot));

    // The graph (when a share is selected) and the price grid with its title.
    Q_EMIT m_state->currentShareChanged();
    // Add and Combine follow the share; the open page selects it in its lists.
    QWidget* open = PageControl2->currentPage();
    for (const std::unique_ptr<Page>& page : m_pages)
        page->currentShareChanged(page->widget() == open);
}

void TForm1::updateRightControls(const std::string& name)
{
    const int at = indexOfListText(m_allShares, name);
    if (at < 0) {
        // The share is not in the all-shares list (the price filter leaves it out).
        m_listPopupMayOpen = false;
        return;
    }
    selectRow(lstAllShares, at);
    const ShareRef share = m_state->store().findShare(name);
    CurrentShare& current = m_state->currentShare();
    current.slot = share.slot;
    current.position = share.position;
    current.name = name;
    Q_EMIT m_state->currentShareChanged();
    m_listPopupMayOpen = true;
    ShowFundamentals1->setVisible(showFundamentalsVisible(m_state->store(), share.slot));
}

void TForm1::populatePriceGrid()
{
    m_priceGrid->populatePriceGrid();
}

void TForm1::changeSpinValues(bool fromAverages)
{
    m_state->changeAveraging(fromAverages ? m_averages->spinValues() : m_backtest->spinValues());
}

void TForm1::affixPositionChange(bool prefix)
{
    if (m_state->portfolioModified()) {
        const QPoint at = frameGeometry().topLeft() + QPoint(261, 132);
        const std::string name = m_portfolio->portfolioName().toStdString();
        if (m_state->prompts().confirm("Save changes to '" + name + "'?", Buttons::YesNo, BoxIcon::Question,
                                       ScreenPos{at.x(), at.y()}) == Answer::Yes) {
            const QString error = m_portfolio->savePortfolio();
            if (error.isEmpty())
                m_state->setPortfolioModified(false);
            else
                m_state->prompts().showError(error.toStdString());
            updateSaveButton();
        }
    }
    MarketStore& store = m_state->store();
    store.affixPrefix = prefix;
    if (store.affixOn)
        refreshLists();
    else
        m_portfolio->updatePortfolioGrid();
}

std::vector<std::string> TForm1::saveAll()
{
    std::vector<std::string> errors = saveModifiedMarkets(m_state->store(), m_state->dataDir());
    if (m_state->portfolioModified()) {
        const QString error = m_portfolio->savePortfolio();
        if (error.isEmpty())
            m_state->setPortfolioModified(false);
        else
            errors.push_back(error.toStdString());
    }
    // What could not be written stays unsaved, and Save stays usable for it.
    updateSaveButton();
    return errors;
}

void TForm1::btnSaveClick()
{
    const std::vector<std::string> modified = m_state->store().modifiedMarketNames();
    const bool portfolioModified = m_state->portfolioModified();
    const std::string portfolio = m_portfolio->portfolioName().toStdString();
    const std::vector<std::string> errors = saveAll();

    // A note of what was written: the markets and the portfolio that are no
    // longer modified.
    const std::vector<std::string> unsaved = m_state->store().modifiedMarketNames();
    std::vector<std::string> saved;
    for (const std::string& market : modified)
        if (std::find(unsaved.begin(), unsaved.end(), market) == unsaved.end())
            saved.push_back(market);
    if (portfolioModified && !m_state->portfolioModified())
        saved.push_back("portfolio " + portfolio);
    if (!saved.empty())
        Q_EMIT m_state->noteShown("Saved " + join(saved, ", "));
    if (!errors.empty())
        m_state->prompts().showError(join(errors, "\n"));
}

void TForm1::btnUndoClick()
{
    undoMarkets(m_state->store(), m_state->dataDir(), m_state->prompts());
    updateSaveButton();
    refreshLists();
}

void TForm1::btnExitClick()
{
    close();
}

void TForm1::btnHelpClick()
{
    m_help->showDefault();
}

void TForm1::btnHintClick(bool down)
{
    m_gate->setHelpCursor(down);
}

void TForm1::FormClick()
{
    hintDown(this);
}

void TForm1::openProxySettings()
{
    // A new dialog each time; it shows itself at once and goes when it is closed.
    auto* dialog = new TfrmProxy(prompts(), m_help.get(), this);
    dialog->show();
}

bool TForm1::FormCloseQuery()
{
    // Never while a price update runs (or its dialog waits to be closed).
    if (updateRunning())
        return false;
    bool canClose = true;
    if (btnSave->isEnabled()) {
        std::vector<std::string> names;
        if (m_state->portfolioModified())
            names.push_back(m_portfolio->portfolioName().toStdString());
        for (std::string& market : m_state->store().modifiedMarketNames())
            names.push_back(std::move(market));
        if (!names.empty()) {
            const Answer a = m_state->prompts().confirm(
                "Do you want to save changes to the following: " + join(names, ", ") + "?", Buttons::YesNoCancel);
            if (a == Answer::Cancel) {
                canClose = false;
            } else if (a == Answer::Yes) {
                const std::vector<std::string> errors = saveAll();
                if (!errors.empty()) {
                    // Closing now would lose what could not be written.
                    m_state->prompts().showError(join(errors, "\n"));
                    canClose = false;
                }
            }
        }
    } else {
        canClose = btnExit->isEnabled();
    }
    if (canClose && m_help->isOpen())
        m_help->close();
    return canClose;
}

void TForm1::FormClose()
{
    QtSettingsStore store;
    writeWindowSettings(store, captureWindowSettings(*this), kDefaultPriceServerUrl);
    store.sync();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

} // namespace trendmill
