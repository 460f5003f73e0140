/*
 * Runs the page where markets are ticked, imported, exported and cleared, and where the price
 * filter and the name affix are set. Line i of the markets list stands for entry i of the store's
 * known markets, and much of the code rests on that match. A tick is written to the store,
 * processed there, and then copied back to the boxes, so the store has the last word. Changes made
 * to the list by code run with its signals blocked, or they would be taken for the user's. Other
 * parts of the window learn of results through WindowState's signals.
 */
#include "app/store/IndicesPage.h"

#include "app/shell/ClickGate.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/WindowState.h"
#include "common/Text.h"
#include "importexport/PriceExport.h"
#include "importexport/PriceImport.h"
#include "screening/PriceFilter.h"
#include "settings/WindowSettings.h"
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

IndicesPage::IndicesPage(WindowState& state, ClickGate& gate, const Controls& c) : Page(state, gate)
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

    // Start values: exclude shares below the threshold, the affix before the names.
    lstScope->setCurrentIndex(0);
    // The combo boxes are connected later, in connectHandlers, so setting these start values
    // reaches no handler.
    lstSymbol->setCurrentIndex(0);
    btnExport->setEnabled(false);
    btnClear->setEnabled(false);
    updateScopeControls();

    // itemChanged also fires when code changes an item, which is why the methods below block the
    // list's signals while they set ticks.
    connect(lstMarkets, &QListWidget::itemChanged, this, &IndicesPage::tickChanged);
    m_gate.connect(lstMarkets, &QListWidget::itemSelectionChanged, this, &IndicesPage::lstMarketsClick);
    m_gate.connect(btnClear, &QPushButton::clicked, this, &IndicesPage::btnClearClick);
    m_gate.connect(btnImport, &QPushButton::clicked, this, &IndicesPage::btnImportClick);
    m_gate.connect(btnExport, &QPushButton::clicked, this, &IndicesPage::btnExportClick);
}

void IndicesPage::fillMarketsList()
{
    // Without the blocker, each check state set here would arrive in tickChanged as if the user
    // had ticked the box.
    const QSignalBlocker block(lstMarkets);
    lstMarkets->clear();
    for (const KnownMarket& m : m_state.store().known) {
        // Giving the list as parent appends the item and hands it over, so the lines keep the
        // order of the known markets.
        auto* item = new QListWidgetItem(QString::fromStdString(m.lineText), lstMarkets);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(m.ticked ? Qt::Checked : Qt::Unchecked);
    }
    // The blocked list did not report the lost selection, so the buttons are brought up to date
    // directly.
    updateSelectionButtons();
}

void IndicesPage::syncTicks()
{
    const auto& known = m_state.store().known;
    // A different number of lines calls for a full rebuild: 12 lines against 13 known markets, for
    // example. With equal counts only the ticks are copied, which keeps the highlighted line.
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
    auto& known = m_state.store().known;
    // The row is -1 for an item that is not in the list, and it must also fit the known markets
    // before it is used as an index.
    if (row < 0 || row >= int(known.size()))
        return;
    const bool ticked = item->checkState() == Qt::Checked;
    // itemChanged covers more than the check box, so an unchanged tick ends here and no market is
    // processed for it.
    if (known[size_t(row)].ticked == ticked)
        return;
    // The store must hold the new tick first, because the processing called next works from the
    // store and not from the list.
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
    // The qualified name reaches the free function; unqualified, the member of the same name would
    // hide it.
    afterTicks(trendmill::lstMarketsClickCheck(m_state.store(), m_state.dataDir(), m_state.prompts()));
}

// The common ending for a tick and for clearing a market. The boxes are matched to the store
// first, so a tick the store did not keep disappears before anyone is told of the result.
void IndicesPage::afterTicks(const TickResult& r)
{
    syncTicks();
    // The lists may need a refresh even when the command was cancelled, so this is tested
    // separately from the cancelled case.
    if (r.listsChanged)
        Q_EMIT m_state.marketsChanged();
    if (!r.cancelled) {
        Q_EMIT m_state.modifiedChanged();
        // The portfolio's valuations depend on the loaded markets.
        Q_EMIT m_state.portfolioOutdated();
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
    // The highlight may stay only on a ticked line. Removing it from an unticked one also turns
    // Export and Clear off below.
    if (item && item->isSelected() && item->checkState() != Qt::Checked) {
        // Clearing the selection would otherwise signal a selection change and lead back into this
        // method through lstMarketsClick.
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
    // Set and restored as a pair by the object's lifetime, so an early return or an exception
    // cannot leave the busy cursor on.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time for a single override, so copying is ruled
    // out.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

int IndicesPage::highlightedLine() const
{
    // Gives -1 when no line is highlighted, which callers must test before using it as an index.
    const QList<QListWidgetItem*> selected = lstMarkets->selectedItems();
    return selected.isEmpty() ? -1 : lstMarkets->row(selected.front());
}

void IndicesPage::btnImportClick()
{
    const std::vector<std::string> chosen =
        m_state.prompts().openFiles("Import Prices", "*.csv (*.csv);;*.txt (*.txt)", true);
    // An empty choice means the dialog was cancelled, and nothing is touched.
    if (chosen.empty())
        return;
    // Created after the dialog has closed, so the user does not choose files under a busy cursor.
    // It lasts to the end of the method, including the work the signals set off.
    const BusyCursor busy;
    ImportOptions options;
    // Noted before the import, since a rebuild of the list afterwards loses the highlight that is
    // put back from this number.
    options.highlightedLine = highlightedLine();
    options.unadjusted = chkUnadjusted->isChecked();
    const std::vector<std::filesystem::path> files(chosen.begin(), chosen.end());
    const ImportResult r = importPriceFiles(m_state.store(), m_state.dataDir(), files, options, m_state.prompts());

    // Covers both new lines and changed ticks; syncTicks decides whether a rebuild is needed.
    if (r.marketsListChanged || r.ticksChanged) {
        // New lines rebuild the list; the highlighted line stays highlighted.
        syncTicks();
        if (options.highlightedLine >= 0 && options.highlightedLine < lstMarkets->count()) {
            QListWidgetItem* item = lstMarkets->item(options.highlightedLine);
            if (!item->isSelected()) {
                // Blocked so that putting the highlight back does not count as a selection by the
                // user; the buttons are updated once, after it.
                const QSignalBlocker block(lstMarkets);
                lstMarkets->setCurrentItem(item);
                item->setSelected(true);
            }
        }
        updateSelectionButtons();
    }
    // The share lists are refreshed before the Save button and the note, so the note appears when
    // the window already shows the result.
    if (r.refreshLists)
        Q_EMIT m_state.marketsChanged();
    Q_EMIT m_state.modifiedChanged();

    std::vector<std::string> changed;
    // Slots are turned into file codes for the note, as slot numbers mean nothing to the user.
    for (int slot : r.changedSlots)
        changed.push_back(m_state.store().marketFileCode(slot));
    // Counts the files chosen in the dialog. Two files that changed markets A and B give "Imported
    // 2 files; changed, not yet saved: A, B", and one file without effect gives "Imported 1 file;
    // no prices changed".
    const size_t n = chosen.size();
    Q_EMIT m_state.noteShown(
        "Imported " + std::to_string(n) + (n == 1 ? " file" : " files") +
        (changed.empty() ? "; no prices changed" : "; changed, not yet saved: " + join(changed, ", ")));
}

void IndicesPage::btnExportClick()
{
    MarketStore& store = m_state.store();
    const int line = highlightedLine();
    // A line of the list and a slot of the store are different numbers. The line is translated
    // here, and a negative slot, for no highlight or no slot found, ends the command.
    const int slot = line < 0 ? -1 : store.slotOfMarket(line);
    if (slot < 0)
        return;
    // The column count goes into the proposed file name, so it is needed before the dialog opens.
    const int columns = exportColumnCount(store.slots[size_t(slot)]);
    const std::optional<std::string> chosen = m_state.prompts().saveFile(
        "Export prices", "*.csv (*.csv)", proposedExportName(store.marketFileCode(slot), columns));
    // Both a cancelled dialog and an empty name end the command before anything is written.
    if (!chosen || chosen->empty())
        return;
    // Let the window repaint where the dialog was before the work starts.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const BusyCursor busy;
    const ExportResult r = exportMarket(store, slot, std::filesystem::path(*chosen), m_state.prompts());
    std::vector<std::string> written;
    // An export can report more than one file, so the note lists them all; with none written there
    // is no note.
    for (const std::filesystem::path& file : r.written)
        written.push_back(file.string());
    if (!written.empty())
        Q_EMIT m_state.noteShown("Exported " + store.marketFileCode(slot) + " to " + join(written, ", "));
}

void IndicesPage::btnClearClick()
{
    const QList<QListWidgetItem*> selected = lstMarkets->selectedItems();
    if (selected.isEmpty())
        return;
    TickResult tick;
    // clearMarket fills in the same kind of result as a tick, so a successful clearing ends in
    // afterTicks too. When it returns false, the list and the other pages are left alone.
    if (clearMarket(m_state.store(), m_state.dataDir(), lstMarkets->row(selected.front()), m_state.prompts(), &tick))
        afterTicks(tick);
}

void IndicesPage::updateScopeControls()
{
    // The choice and the threshold mean something only while the filter is on, so they follow its
    // check box.
    lstScope->setEnabled(chkScope->isChecked());
    spnThreshold->setEnabled(chkScope->isChecked());
}

// Copies the filter and affix controls into the shared state in one go. Unlike the handlers below
// it emits nothing, so any refresh is up to the caller.
void IndicesPage::takeListSettings()
{
    PriceFilter& filter = m_state.priceFilter();
    filter.on = chkScope->isChecked();
    // Index 1 excludes shares above the threshold, any other index those below: index 0 with a
    // threshold of 50 gives excludeAbove false.
    filter.excludeAbove = lstScope->currentIndex() == 1;
    filter.threshold = spnThreshold->value();
    m_state.store().affixOn = chkSymbol->isChecked();
    // Index 0 puts the affix before the name.
    m_state.store().affixPrefix = lstSymbol->currentIndex() == 0;
}

// Kept apart from the constructor, so that start values can be set without setting off a rebuild
// of the lists.
void IndicesPage::connectHandlers()
{
    m_gate.connectCheck(chkScope, this, &IndicesPage::chkScopeClick);
    m_gate.connectCheck(chkSymbol, this, &IndicesPage::chkSymbolClick);
    connect(lstScope, &QComboBox::currentIndexChanged, this, &IndicesPage::lstScopeChange);
    connect(spnThreshold, &QSpinBox::textChanged, this, &IndicesPage::spnThresholdChange);
    connect(lstSymbol, &QComboBox::currentIndexChanged, this, &IndicesPage::lstSymbolChange);
}

void IndicesPage::chkScopeClick(bool ticked)
{
    // The filter is changed before the signal, because the lists rebuilt by its listeners read it.
    m_state.priceFilter().on = ticked;
    updateScopeControls();
    Q_EMIT m_state.marketsChanged();
}

void IndicesPage::lstScopeChange(int index)
{
    m_state.priceFilter().excludeAbove = index == 1;
    Q_EMIT m_state.marketsChanged();
}

void IndicesPage::spnThresholdChange()
{
    const std::optional<int> value =
        spinEditValue(spnThreshold->text().toStdString(), spnThreshold->minimum(), spnThreshold->maximum());
    // Text that gives no value, such as a number still being typed, leaves the last good threshold
    // in force.
    if (!value)
        return;
    m_state.priceFilter().threshold = *value;
    // With the filter off the threshold is stored for later, but the lists would come out the
    // same, so the rebuild is spared.
    if (m_state.priceFilter().on)
        Q_EMIT m_state.marketsChanged();
}

void IndicesPage::chkSymbolClick(bool ticked)
{
    // The affix setting lives in the store and not in the price filter, yet it changes the lists
    // just the same.
    m_state.store().affixOn = ticked;
    Q_EMIT m_state.marketsChanged();
}

// Unlike the other handlers, this one does not write the choice to the store. It only announces
// it, so the names stay as they are until the question about saving has been dealt with.
void IndicesPage::lstSymbolChange(int index)
{
    // The window offers to save the portfolio first, whose names carry the affix.
    Q_EMIT m_state.affixPositionChosen(index == 0);
}

void IndicesPage::layoutPage(const ResizeLayout& r)
{
    lstMarkets->resize(lstMarkets->width(), r.marketsHeight);
    // The three buttons share one top and keep their own left edges, so they stay in a row.
    for (QPushButton* b : {btnImport, btnExport, btnClear})
        b->move(b->x(), r.marketButtonsTop);
    chkIndexOnly->move(chkIndexOnly->x(), r.indexOnlyTop);
    chkUnadjusted->move(chkUnadjusted->x(), r.unadjustedTop);
    chkSymbol->move(chkSymbol->x(), r.symbolTop);
    lstSymbol->move(lstSymbol->x(), r.lstSymbolTop);
    lblSymbol->move(lblSymbol->x(), r.lblSymbolTop);
    chkScope->move(chkScope->x(), r.scopeTop);
    lstScope->move(lstScope->x(), r.lstScopeTop);
    // Uses the top of lstScope on purpose: the choice and its threshold stand on one line.
    spnThreshold->move(spnThreshold->x(), r.lstScopeTop);
}

// Sets the controls from saved settings. It does not write to the filter or the store itself; that
// is the work of takeListSettings or of the handlers, once they are connected.
void IndicesPage::applySettings(const WindowSettings& s)
{
    setComboIndex(lstScope, s.scopeIndex);
    chkScope->setChecked(s.scope);
    chkIndexOnly->setChecked(s.indexOnly);
    spnThreshold->setValue(s.threshold);
    chkUnadjusted->setChecked(s.unadjusted);
    chkSymbol->setChecked(s.symbol);
    setComboIndex(lstSymbol, s.symbolIndex);
    // Called directly because a check box that already has the wanted state signals no change.
    updateScopeControls();
}

void IndicesPage::captureSettings(WindowSettings& s) const
{
    // A combo box without a choice has index -1, which is saved as 0, the first entry.
    s.scopeIndex = std::max(0, lstScope->currentIndex());
    s.scope = chkScope->isChecked();
    s.indexOnly = chkIndexOnly->isChecked();
    s.threshold = spnThreshold->value();
    s.unadjusted = chkUnadjusted->isChecked();
    s.symbol = chkSymbol->isChecked();
    s.symbolIndex = std::max(0, lstSymbol->currentIndex());
}

} // namespace trendmill
