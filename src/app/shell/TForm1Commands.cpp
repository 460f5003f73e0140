// The window's commands and the sequences that cross subsystems.
#include "app/shell/TForm1.h"

#include "app/backtest/BacktestPage.h"
#include "app/charting/GraphView.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/screening/AveragesPage.h"
#include "app/screening/HighLowPage.h"
#include "app/screening/MoversPage.h"
#include "app/shell/AppSettings.h"
#include "app/shell/ClickGate.h"
#include "app/shell/HelpSystem.h"
#include "app/shell/PageControl.h"
#include "common/Text.h"
#include "store/MarketActivation.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace trendmill {

void TForm1::refreshLists()
{
    // 1-6: the all-shares list and its count, the delisted list and its count,
    // the recent issues (the share lists fill these steps).
    // 7-10: the lists of the pages, in this order.
    m_averagesPage->populateUpDownLists();
    m_moversPage->updateMoversLists();
    m_portfolioPage->updatePortfolioGrid();
    m_highLowPage->updateHighLowLists();
    // 11: the selection.
    lstAllSharesClick(nullptr);
}

void TForm1::lstAllSharesClick(QWidget* origin)
{
    const int i = lstAllShares->currentRow();
    if (hintDown(origin) || i < 0)
        return;
    // The current share, the popup menus and the Add and Combine buttons
    // follow the selected item (the share lists fill this step).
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
    const QList<QListWidgetItem*> found = lstAllShares->findItems(QString::fromStdString(name), Qt::MatchFixedString);
    if (found.isEmpty())
        return;
    lstAllShares->setCurrentItem(found.front());
    const ShareRef share = m_store.findShare(name);
    m_current.slot = share.slot;
    m_current.position = share.position;
    m_current.name = name;
    Graph->refreshGraphSelection();
    populatePriceGrid();
}

void TForm1::populatePriceGrid()
{
    // The price grid and the title are filled by the share maintenance work.
}

void TForm1::changeSpinValues(bool fromAverages)
{
    // The graph model orders the periods and names them on lblAvg1 and lblAvg2.
    const SpinValues v =
        fromAverages
            ? trendmill::changeSpinValues(m_averagesPage->spnAverage1->value(), m_averagesPage->spnAverage2->value(),
                                          m_averagesPage->optSimple->isChecked())
            : trendmill::changeSpinValues(m_backtestPage->spnTestAv1->value(), m_backtestPage->spnTestAv2->value(),
                                          m_backtestPage->optTestSimple->isChecked());
    m_averaging = v.settings;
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
    bool canClose = true;
    if (btnSave->isEnabled()) {
        std::vector<std::string> names;
        if (m_portfolioModified)
            names.push_back(m_portfolioPage->portfolioName().toStdString());
        for (int slot = 0; slot < m_store.slotCount(); ++slot)
            if (m_store.slots[size_t(slot)].modified && !m_store.slots[size_t(slot)].isFree())
                names.push_back(m_store.marketFileCode(slot));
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
