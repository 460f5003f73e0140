// The window's commands and the sequences that cross subsystems.
#include "app/backtest/BacktestPage.h"
#include "app/charting/GraphView.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/screening/AveragesPage.h"
#include "app/screening/HighLowPage.h"
#include "app/screening/MoversPage.h"
#include "app/shell/AppSettings.h"
#include "app/shell/ClickGate.h"
#include "app/shell/HelpSystem.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/PageControl.h"
#include "app/shell/TForm1.h"
#include "app/store/DelistedPage.h"
#include "app/store/PriceGrid.h"
#include "common/Text.h"
#include "screening/ListCollation.h"
#include "screening/Selection.h"
#include "screening/ShareLists.h"
#include "store/MarketActivation.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace trendmill {

void TForm1::refreshLists()
{
    const PriceFilter filter = priceFilter();

    // 1. Every share of the ticked markets that passes the filter.
    ScreenList all = buildAllSharesList(m_store, filter);
    setListItems(lstAllShares, m_allShares, std::move(all.items));

    // 2. The current share stays selected while its name is still listed.
    const int at = m_current.name.empty() ? -1 : indexOfListText(m_allShares, m_current.name);
    if (at >= 0) {
        selectRow(lstAllShares, at);
    } else if (m_allShares.empty()) {
        m_current = CurrentShare{};
        m_listPopupMayOpen = false;
        m_delistedPage->btnCombine->setEnabled(false);
        m_priceGrid->clear();
        lblGraphTitle->clear();
        Graph->refreshGraph();
    } else {
        selectRow(lstAllShares, 0);
        const ShareRef share = m_store.findShare(m_allShares.front());
        m_current.slot = share.slot;
        m_current.position = share.position;
        m_current.selected = true;
    }

    // 3. Its count.
    lblAllShares->setText(QString::fromStdString(all.caption));

    // 4-6. The delisted shares and the recent issues.
    m_delistedPage->updateDelistedList();
    m_delistedPage->updateRecentIssues();

    // 7-10. The lists of the pages, in this order.
    m_averagesPage->populateUpDownLists();
    m_moversPage->updateMoversLists();
    m_portfolioPage->updatePortfolioGrid();
    m_highLowPage->updateHighLowLists();

    // 11. The selection.
    lstAllSharesClick(nullptr);
}

void TForm1::lstAllSharesClick(QWidget* origin)
{
    const int i = selectedRow(lstAllShares);
    m_graphPopupMayOpen = i >= 0;
    if (hintDown(origin) || i < 0)
        return;
    const std::string name = lstAllShares->item(i)->text().toStdString();
    const ShareRef share = m_store.findShare(name);
    m_current.slot = share.slot;
    m_current.position = share.position;
    m_current.name = name;

    m_listPopupMayOpen = true;
    ShowFundamentals1->setVisible(showFundamentalsVisible(m_store, share.slot));
    updateAddEnabled();
    m_delistedPage->btnCombine->setEnabled(
        combineEnabledForCurrent(m_store, share, name, int(m_delistedPage->lstDelisted->selectedItems().size())));

    if (m_current.selected)
        Graph->refreshGraphSelection();
    populatePriceGrid();
    QWidget* page = PageControl2->currentPage();
    if (page == m_averagesPage->page)
        m_averagesPage->autoSelectAverageItem();
    else if (page == m_moversPage->page)
        m_moversPage->autoSelectMoversItem();
    else if (page == m_portfolioPage->page)
        m_portfolioPage->autoSelectPortfolioItem();
    else if (page == m_highLowPage->page)
        m_highLowPage->autoSelectHighLowItem();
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
    const ShareRef share = m_store.findShare(name);
    m_current.slot = share.slot;
    m_current.position = share.position;
    m_current.name = name;
    Graph->refreshGraphSelection();
    populatePriceGrid();
    m_listPopupMayOpen = true;
    ShowFundamentals1->setVisible(showFundamentalsVisible(m_store, share.slot));
}

void TForm1::populatePriceGrid()
{
    m_priceGrid->populatePriceGrid();
}

void TForm1::changeSpinValues(bool fromAverages)
{
    SpinValues v;
    if (fromAverages) {
        v = trendmill::changeSpinValues(m_averagesPage->spnAverage1->value(), m_averagesPage->spnAverage2->value(),
                                        m_averagesPage->optSimple->isChecked());
    } else {
        v = trendmill::changeSpinValues(m_backtestPage->spnTestAv1->value(), m_backtestPage->spnTestAv2->value(),
                                        m_backtestPage->optTestSimple->isChecked());
        m_backtestPage->btnGetResults->setEnabled(v.startEnabled);
    }
    m_averaging = v.settings;
    lblAvg1->setText(QString::fromStdString(v.avg1Caption));
    lblAvg1->setVisible(v.showAvg1);
    lblAvg2->setText(QString::fromStdString(v.avg2Caption));
    lblAvg2->setVisible(v.showAvg2);
}

std::vector<std::string> TForm1::saveAll()
{
    std::vector<std::string> errors = saveModifiedMarkets(m_store, m_dataDir);
    if (m_portfolioModified) {
        const QString error = m_portfolioPage->savePortfolio();
        if (error.isEmpty())
            m_portfolioModified = false;
        else
            errors.push_back(error.toStdString());
    }
    // What could not be written stays unsaved, and Save stays usable for it.
    updateSaveButton();
    return errors;
}

void TForm1::btnSaveClick()
{
    const std::vector<std::string> errors = saveAll();
    if (!errors.empty())
        m_prompts->showError(join(errors, "\n"));
}

void TForm1::btnUndoClick()
{
    undoMarkets(m_store, m_dataDir, *m_prompts);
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
    // The proxy settings dialog opens here.
}

bool TForm1::FormCloseQuery()
{
    // Never while a price update runs (or its dialog waits to be closed).
    if (updateRunning())
        return false;
    bool canClose = true;
    if (btnSave->isEnabled()) {
        std::vector<std::string> names;
        if (m_portfolioModified)
            names.push_back(m_portfolioPage->portfolioName().toStdString());
        for (std::string& market : m_store.modifiedMarketNames())
            names.push_back(std::move(market));
        if (!names.empty()) {
            const Answer a = m_prompts->confirm(
                "Do you want to save changes to the following: " + join(names, ", ") + "?", Buttons::YesNoCancel);
            if (a == Answer::Cancel) {
                canClose = false;
            } else if (a == Answer::Yes) {
                const std::vector<std::string> errors = saveAll();
                if (!errors.empty()) {
                    // Closing now would lose what could not be written.
                    m_prompts->showError(join(errors, "\n"));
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
