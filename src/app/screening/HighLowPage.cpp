/*
 * Fills two lists with the shares near their high and near their low, from the spin edit's value
 * and the selected range. A change to either control leads to updateHighLowLists, which
 * recalculates both lists, stores their texts in m_highs and m_lows, and selects the current share
 * again. A click in a list clears the other's selection and emits m_state.shareChosen. Settings
 * are copied to and from the same controls, so the page keeps no separate copy of them.
 */
#include "app/screening/HighLowPage.h"

#include "app/shell/ClickGate.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/WindowState.h"
#include "screening/HighsLows.h"
#include "screening/ListCollation.h"
#include "screening/PriceScan.h"
#include "settings/WindowSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

namespace trendmill {

HighLowPage::HighLowPage(WindowState& state, ClickGate& gate, const Controls& c) : Page(state, gate)
{
    c.bind(page, "tabHighLow");
    c.bind(lblHighLow1, "lblHighLow1");
    c.bind(spnHighLow, "spnHighLow");
    c.bind(lblHighLow2, "lblHighLow2");
    c.bind(lstHighLowRange, "lstHighLowRange");
    c.bind(lblHighs, "lblHighs");
    c.bind(lstNearHigh, "lstNearHigh");
    c.bind(lblLows, "lblLows");
    c.bind(lstNearLow, "lstNearLow");

    // Start value: "2 year".
    lstHighLowRange->setCurrentIndex(4);
}

void HighLowPage::connectHandlers()
{
    connect(spnHighLow, &QSpinBox::textChanged, this, &HighLowPage::spnHighLowChange);
    // The handler takes no argument, so the new index is dropped and read back through
    // rangeIndex(). The start value set in the constructor comes before this connection and
    // therefore triggers no rebuild.
    connect(lstHighLowRange, &QComboBox::currentIndexChanged, this, &HighLowPage::updateHighLowLists);
    new ListClickWatcher(lstNearHigh, this, [this] {
        if (!m_gate.hintDown(lstNearHigh))
            lstNearHighClick();
    });
    // A click on the Lows list does not consult the gate itself.
    new ListClickWatcher(lstNearLow, this, [this] { lstNearLowClick(); });
}

// A combo box with nothing selected reports -1, which becomes 0 here, so the scan needs and the
// lists both get a usable index.
int HighLowPage::rangeIndex() const
{
    return std::max(0, lstHighLowRange->currentIndex());
}

void HighLowPage::addScanNeeds(PriceScanNeeds& needs) const
{
    needs.add(highLowScanNeeds(rangeIndex()));
}

void HighLowPage::updateHighLowLists()
{
    // The qualifier selects the free function; the plain name would find this method itself.
    HighLowLists lists = trendmill::updateHighLowLists(m_state.store(), m_state.priceFilter(), spnHighLow->value(),
                                                       rangeIndex(), {}, m_state.listScan());
    setListItems(lstNearHigh, m_highs, std::move(lists.highs.items));
    setListItems(lstNearLow, m_lows, std::move(lists.lows.items));
    lblHighs->setText(QString::fromStdString(lists.highs.caption));
    lblLows->setText(QString::fromStdString(lists.lows.caption));
    // Has to come after both lists are refilled, since it searches the stored texts for the row
    // numbers.
    autoSelectHighLowItem();
}

void HighLowPage::autoSelectHighLowItem()
{
    const std::string& name = m_state.currentShare().name;
    selectRow(lstNearHigh, indexOfListText(m_highs, name));
    selectRow(lstNearLow, indexOfListText(m_lows, name));
}

void HighLowPage::currentShareChanged(bool shown)
{
    // A hidden page skips the selection and makes up for it in pageShown.
    if (shown)
        autoSelectHighLowItem();
}

void HighLowPage::pageShown()
{
    autoSelectHighLowItem();
}

QList<QWidget*> HighLowPage::shareLists() const
{
    return {lstNearHigh, lstNearLow};
}

void HighLowPage::spnHighLowChange()
{
    // The lower bound is a fixed 0, while the upper one is the control's own maximum. Rejected
    // text leaves the lists unchanged.
    if (processSpinEdit(spnHighLow->text().toStdString(), 0, spnHighLow->maximum()))
        updateHighLowLists();
}

void HighLowPage::lstNearHighClick()
{
    // At most one of the two lists keeps a selection after a click, and an empty selection
    // announces no share.
    clearListSelection(lstNearLow);
    if (selectedRow(lstNearHigh) >= 0)
        Q_EMIT m_state.shareChosen(selectedText(lstNearHigh));
}

void HighLowPage::lstNearLowClick()
{
    clearListSelection(lstNearHigh);
    if (selectedRow(lstNearLow) >= 0)
        Q_EMIT m_state.shareChosen(selectedText(lstNearLow));
}

void HighLowPage::layoutPage(const ResizeLayout& r)
{
    lstNearHigh->resize(lstNearHigh->width(), r.nearListsHeight);
    lstNearLow->resize(lstNearLow->width(), r.nearListsHeight);
}

void HighLowPage::applySettings(const WindowSettings& s)
{
    spnHighLow->setValue(s.highLow);
    // A stored index outside the list is ignored and the present range stays. With 5 entries, for
    // example, 4 is applied while 5 and -1 are skipped.
    if (s.highLowRangeIndex >= 0 && s.highLowRangeIndex < lstHighLowRange->count())
        lstHighLowRange->setCurrentIndex(s.highLowRangeIndex);
}

void HighLowPage::captureSettings(WindowSettings& s) const
{
    s.highLow = spnHighLow->value();
    // Stores 0 when no range is selected, so -1 never reaches the settings.
    s.highLowRangeIndex = std::max(0, lstHighLowRange->currentIndex());
}

} // namespace trendmill
