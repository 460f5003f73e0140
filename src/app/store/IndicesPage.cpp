#include "app/store/IndicesPage.h"

#include "app/portfolio/PortfolioPage.h"
#include "app/shell/ClickGate.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/TForm1.h"
#include "importexport/PriceExport.h"
#include "importexport/PriceImport.h"
#include "screening/PriceFilter.h"
#include "store/MarketActivation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace trendmill {

IndicesPage::IndicesPage(TForm1& form, const Controls& c) : QObject(nullptr), m_form(form)
{
    c.bind(page, "tabIndices");
    c.bind(lblMarkets, "lblMarkets");
    c.bind(lstMarkets, "lstMarkets");
    c.bind(btnImport, "btnImport");
    c.bind(btnExport, "btnExport");
    c.bind(btnClear, "btnClear");
    c.bind(chkIndexOnly, "chkIndexOnly");
    c.bind(chkUnadjusted, "chkUnadjusted");
    c.bind(chkSymbol, "chkSymbol");
    c.bind(lstSymbol, "lstSymbol");
    c.bind(lblSymbol, "lblSymbol");
    c.bind(chkScope, "chkScope");
    c.bind(lstScope, "lstScope");
    c.bind(spnThreshold, "spnThreshold");

    btnExport->setEnabled(false);
    btnClear->setEnabled(false);
    updateScopeControls();

    connect(lstMarkets, &QListWidget::itemChanged, this, &IndicesPage::tickChanged);
    form.gate().connect(lstMarkets, &QListWidget::itemSelectionChanged, this, &IndicesPage::lstMarketsClick);
    form.gate().connect(btnClear, &QPushButton::clicked, this, &IndicesPage::btnClearClick);
    form.gate().connect(btnImport, &QPushButton::clicked, this, &IndicesPage::btnImportClick);
    form.gate().connect(btnExport, &QPushButton::clicked, this, &IndicesPage::btnExportClick);
}

void IndicesPage::fillMarketsList()
{
    const QSignalBlocker block(lstMarkets);
    lstMarkets->clear();
    for (const KnownMarket& m : m_form.store().known) {
        auto* item = new QListWidgetItem(QString::fromStdString(m.lineText), lstMarkets);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(m.ticked ? Qt::Checked : Qt::Unchecked);
    }
    updateSelectionButtons();
}

void IndicesPage::syncTicks()
{
    const auto& known = m_form.store().known;
    if (lstMarkets->count() != int(known.size())) {
        fillMarketsList();
        return;
    }
    const QSignalBlocker block(lstMarkets);
    for (int i = 0; i < lstMarkets->count(); ++i)
        lstMarkets->item(i)->setCheckState(known[size_t(i)].ticked ? Qt::Checked : Qt::Unchecked);
}

void IndicesPage::tickChanged(QListWidgetItem* item)
{
    const int row = lstMarkets->row(item);
    auto& known = m_form.store().known;
    if (row < 0 || row >= int(known.size()))
        return;
    const bool ticked = item->checkState() == Qt::Checked;
    if (known[size_t(row)].ticked == ticked)
        return;
    known[size_t(row)].ticked = ticked;
    lstMarketsClickCheck();
    // Clicking the box of a line also highlights the line: it may stay
    // highlighted once it is ticked.
    if (item == lstMarkets->currentItem() && item->checkState() == Qt::Checked) {
        {
            const QSignalBlocker block(lstMarkets);
            item->setSelected(true);
        }
        updateSelectionButtons();
    }
}

void IndicesPage::lstMarketsClickCheck()
{
    afterTicks(trendmill::lstMarketsClickCheck(m_form.store(), m_form.dataDir(), m_form.prompts()));
}

void IndicesPage::afterTicks(const TickResult& r)
{
    syncTicks();
    if (r.listsChanged)
        m_form.refreshLists();
    if (!r.cancelled) {
        m_form.updateSaveButton();
        m_form.portfolioPage().updatePortfolioGrid();
    }
    updateSelectionButtons();
}

void IndicesPage::lstMarketsClick()
{
    updateSelectionButtons();
}

void IndicesPage::updateSelectionButtons()
{
    QListWidgetItem* item = lstMarkets->currentItem();
    if (item && item->isSelected() && item->checkState() != Qt::Checked) {
        const QSignalBlocker block(lstMarkets);
        lstMarkets->clearSelection();
    }
    const bool selected = !lstMarkets->selectedItems().isEmpty();
    btnExport->setEnabled(selected);
    btnClear->setEnabled(selected);
}

namespace {

// The busy cursor for the length of a command.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

int IndicesPage::highlightedLine() const
{
    const QList<QListWidgetItem*> selected = lstMarkets->selectedItems();
    return selected.isEmpty() ? -1 : lstMarkets->row(selected.front());
}

void IndicesPage::btnImportClick()
{
    const std::vector<std::string> chosen =
        m_form.prompts().openFiles("Import Prices", "*.csv (*.csv);;*.txt (*.txt)", true);
    if (chosen.empty())
        return;
    const BusyCursor busy;
    ImportOptions options;
    options.highlightedLine = highlightedLine();
    options.unadjusted = chkUnadjusted->isChecked();
    const std::vector<std::filesystem::path> files(chosen.begin(), chosen.end());
    const ImportResult r = importPriceFiles(m_form.store(), m_form.dataDir(), files, options, m_form.prompts());

    if (r.marketsListChanged || r.ticksChanged) {
        // New lines rebuild the list; the highlighted line stays highlighted.
        syncTicks();
        if (options.highlightedLine >= 0 && options.highlightedLine < lstMarkets->count()) {
            QListWidgetItem* item = lstMarkets->item(options.highlightedLine);
            if (!item->isSelected()) {
                const QSignalBlocker block(lstMarkets);
                lstMarkets->setCurrentItem(item);
                item->setSelected(true);
            }
        }
        updateSelectionButtons();
    }
    if (r.refreshLists)
        m_form.refreshLists();
    m_form.updateSaveButton();
}

void IndicesPage::btnExportClick()
{
    MarketStore& store = m_form.store();
    const int line = highlightedLine();
    const int slot = line < 0 ? -1 : store.slotOfMarket(line);
    if (slot < 0)
        return;
    const int columns = exportColumnCount(store.slots[size_t(slot)]);
    const std::optional<std::string> chosen = m_form.prompts().saveFile(
        "Export prices", "*.csv (*.csv)", proposedExportName(store.marketFileCode(slot), columns));
    if (!chosen || chosen->empty())
        return;
    // Let the window repaint where the dialog was before the work starts.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const BusyCursor busy;
    exportMarket(store, slot, std::filesystem::path(*chosen), m_form.prompts());
}

void IndicesPage::btnClearClick()
{
    const QList<QListWidgetItem*> selected = lstMarkets->selectedItems();
    if (selected.isEmpty())
        return;
    TickResult tick;
    if (clearMarket(m_form.store(), m_form.dataDir(), lstMarkets->row(selected.front()), m_form.prompts(), &tick))
        afterTicks(tick);
}

void IndicesPage::updateScopeControls()
{
    lstScope->setEnabled(chkScope->isChecked());
    spnThreshold->setEnabled(chkScope->isChecked());
}

void IndicesPage::connectListSettings()
{
    ClickGate& gate = m_form.gate();
    gate.connectCheck(chkScope, this, &IndicesPage::chkScopeClick);
    gate.connectCheck(chkSymbol, this, &IndicesPage::chkSymbolClick);
    connect(lstScope, &QComboBox::currentIndexChanged, this, &IndicesPage::lstScopeChange);
    connect(spnThreshold, &QSpinBox::textChanged, this, &IndicesPage::spnThresholdChange);
    connect(lstSymbol, &QComboBox::currentIndexChanged, this, &IndicesPage::lstSymbolChange);
}

void IndicesPage::chkScopeClick(bool ticked)
{
    ListSettings& ls = m_form.listSettings();
    ls.filterFlags = (ls.filterFlags & 1) | (ticked ? 2 : 0);
    updateScopeControls();
    m_form.refreshLists();
}

void IndicesPage::lstScopeChange(int index)
{
    ListSettings& ls = m_form.listSettings();
    ls.filterFlags = (ls.filterFlags & 2) | (index == 1 ? 1 : 0);
    m_form.refreshLists();
}

void IndicesPage::spnThresholdChange()
{
    const std::optional<int> value =
        spinEditValue(spnThreshold->text().toStdString(), spnThreshold->minimum(), spnThreshold->maximum());
    if (!value)
        return;
    m_form.listSettings().threshold = *value;
    if (m_form.listSettings().filterFlags & 2)
        m_form.refreshLists();
}

void IndicesPage::chkSymbolClick(bool ticked)
{
    m_form.store().affixOn = ticked;
    m_form.refreshLists();
}

void IndicesPage::lstSymbolChange(int index)
{
    if (m_form.portfolioModified()) {
        const QPoint at = m_form.frameGeometry().topLeft() + QPoint(261, 132);
        const std::string name = m_form.portfolioPage().portfolioName().toStdString();
        if (m_form.prompts().confirm("Save changes to '" + name + "'?", Buttons::YesNo, BoxIcon::Question,
                                     ScreenPos{at.x(), at.y()}) == Answer::Yes) {
            const QString error = m_form.portfolioPage().savePortfolio();
            if (error.isEmpty())
                m_form.setPortfolioModified(false);
            else
                m_form.prompts().showError(error.toStdString());
            m_form.updateSaveButton();
        }
    }
    m_form.store().affixPrefix = index == 0;
    if (m_form.store().affixOn)
        m_form.refreshLists();
    else
        m_form.portfolioPage().updatePortfolioGrid();
}

void IndicesPage::pageShown() {}

void IndicesPage::layoutPage(const ResizeLayout& r)
{
    lstMarkets->resize(lstMarkets->width(), r.marketsHeight);
    for (QPushButton* b : {btnImport, btnExport, btnClear})
        b->move(b->x(), r.marketButtonsTop);
    chkIndexOnly->move(chkIndexOnly->x(), r.indexOnlyTop);
    chkUnadjusted->move(chkUnadjusted->x(), r.unadjustedTop);
    chkSymbol->move(chkSymbol->x(), r.symbolTop);
    lstSymbol->move(lstSymbol->x(), r.lstSymbolTop);
    lblSymbol->move(lblSymbol->x(), r.lblSymbolTop);
    chkScope->move(chkScope->x(), r.scopeTop);
    lstScope->move(lstScope->x(), r.lstScopeTop);
    spnThreshold->move(spnThreshold->x(), r.lstScopeTop);
}

} // namespace trendmill
