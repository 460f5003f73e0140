/*
 * Runs the page that lists the shares rising and falling between two dates. The two date pickers
 * and the period box hold the choice themselves: a change is read with choice(), adjusted by the
 * matching rule function, written back with setChoice() and followed by a rebuild of both lists.
 * Each rebuild records the dates it used, so that a newly typed date can be told from one already
 * shown. Clicking a row emits shareChosen on the window state, and the rows selected in both lists
 * follow that state's current share.
 */
#include "app/screening/MoversPage.h"

#include "app/screening/TTabListBox.h"
#include "app/shell/ClickGate.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/WindowState.h"
#include "screening/Selection.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>

namespace trendmill {

namespace {

// An invalid QDate gives 0 for year, month and day.
CivilDate civilOf(const QDate& d)
{
    return {d.year(), d.month(), d.day()};
}

// A day that does not exist, such as 31 April, gives an invalid QDate, which QDateEdit::setDate
// ignores.
QDate qdateOf(const CivilDate& d)
{
    return QDate(d.year, d.month, d.day);
}

} // namespace

MoversPage::MoversPage(WindowState& state, ClickGate& gate, const Controls& c) : Page(state, gate)
{
    // The control pointers are null until bound, so the binds must come before the lines that set
    // tab stops and dates.
    c.bind(page, "tabMovers");
    c.bind(lblFrom, "lblFrom");
    c.bind(pickerFrom, "pickerFrom");
    c.bind(lblTo, "lblTo");
    c.bind(pickerTo, "pickerTo");
    c.bind(lblPeriod, "lblPeriod");
    c.bind(comboPeriod, "comboPeriod");
    c.bind(lblRisers, "lblRisers");
    c.bind(lstRisers, "lstRisers");
    c.bind(lblFallers, "lblFallers");
    c.bind(lstFallers, "lstFallers");

    // The two movers lists: one tab stop at 58 dialog units.
    lstRisers->setTabStop(58);
    lstFallers->setTabStop(58);

    // Start values: from yesterday to today, period "Day".
    const CivilDate today = m_state.clock().today();
    pickerFrom->setDate(qdateOf(addDays(today, -1)));
    pickerTo->setDate(qdateOf(today));
    // The handlers are not connected yet, so these start values do not trigger a rebuild.
    comboPeriod->setCurrentIndex(1);
}

void MoversPage::connectHandlers()
{
    connect(comboPeriod, &QComboBox::currentIndexChanged, this, &MoversPage::comboPeriodChange);
    // The to date is never later than today.
    pickerTo->setMaximumDate(qdateOf(m_state.clock().today()));
    // A date can change in two ways. Picking in the calendar ends with its popup hiding, which
    // eventFilter() handles; typing ends with editingFinished, handled below. That signal also
    // comes when the field merely loses focus, so the lists are rebuilt only if the date differs
    // from the one they were built for.
    for (QDateEdit* picker : {pickerFrom, pickerTo}) {
        // The calendar's popup window hides when the calendar closes up.
        picker->calendarWidget()->window()->installEventFilter(this);
        connect(picker, &QDateEdit::editingFinished, this, [this, picker] {
            if (picker->calendarWidget()->window()->isVisible())
                return;
            if (picker == pickerTo && pickerTo->date() != m_builtTo)
                pickerToCloseUp();
            else if (picker == pickerFrom && pickerFrom->date() != m_builtFrom)
                pickerFromCloseUp();
        });
    }
    // When hintDown() returns true, the click was spent on cancelling a backtest or opening help,
    // and the current share must stay as it is.
    new ListClickWatcher(lstRisers, this, [this] {
        if (!m_gate.hintDown(lstRisers))
            lstRisersClick();
    });
    new ListClickWatcher(lstFallers, this, [this] {
        if (!m_gate.hintDown(lstFallers))
            lstFallersClick();
    });
}

bool MoversPage::eventFilter(QObject* watched, QEvent* event)
{
    // The Hide event is only observed: the base call returns false, so the popup still receives
    // it.
    if (event->type() == QEvent::Hide) {
        if (watched == pickerTo->calendarWidget()->window())
            pickerToCloseUp();
        else if (watched == pickerFrom->calendarWidget()->window())
            pickerFromCloseUp();
    }
    return QObject::eventFilter(watched, event);
}

MoversChoice MoversPage::choice() const
{
    MoversChoice c;
    c.from = civilOf(pickerFrom->date());
    c.to = civilOf(pickerTo->date());
    c.period = comboPeriod->currentIndex();
    return c;
}

void MoversPage::setChoice(const MoversChoice& c)
{
    // Without the blockers, setting the period would emit currentIndexChanged and enter
    // comboPeriodChange() again from inside its own update.
    const QSignalBlocker blockFrom(pickerFrom);
    const QSignalBlocker blockTo(pickerTo);
    const QSignalBlocker blockPeriod(comboPeriod);
    pickerFrom->setDate(qdateOf(c.from));
    pickerTo->setDate(qdateOf(c.to));
    comboPeriod->setCurrentIndex(c.period);
}

void MoversPage::comboPeriodChange()
{
    setChoice(afterPeriodChange(choice()));
    updateMoversLists();
}

void MoversPage::pickerToCloseUp()
{
    // Today may have moved on since connectHandlers() ran, for instance past midnight. The maximum
    // is raised before setChoice(), because the picker would not take a date beyond the old one.
    const CivilDate today = m_state.clock().today();
    pickerTo->setMaximumDate(qdateOf(today));
    setChoice(afterToDateCloseUp(choice(), today));
    updateMoversLists();
}

void MoversPage::pickerFromCloseUp()
{
    setChoice(afterFromDateCloseUp(choice()));
    updateMoversLists();
}

void MoversPage::updateMoversLists()
{
    const MoversChoice c = choice();
    m_builtFrom = pickerFrom->date();
    m_builtTo = pickerTo->date();
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    MoversLists lists = trendmill::updateMoversLists(m_state.store(), m_state.priceFilter(), c);
    lblRisers->setText(QString::fromStdString(lists.risers.caption));
    lblFallers->setText(QString::fromStdString(lists.fallers.caption));
    setListItems(lstRisers, m_risers, std::move(lists.risers.items));
    setListItems(lstFallers, m_fallers, std::move(lists.fallers.items));
    autoSelectMoversItem();
}

void MoversPage::autoSelectMoversItem()
{
    // Rows are looked up in m_risers and m_fallers, not in the widgets, so these vectors must
    // match the rows shown.
    const std::string& name = m_state.currentShare().name;
    selectRow(lstRisers, trendmill::autoSelectMoversItem(m_risers, name));
    selectRow(lstFallers, trendmill::autoSelectMoversItem(m_fallers, name));
}

void MoversPage::currentShareChanged(bool shown)
{
    if (shown)
        autoSelectMoversItem();
}

void MoversPage::pageShown()
{
    autoSelectMoversItem();
}

QList<QWidget*> MoversPage::shareLists() const
{
    return {lstRisers, lstFallers};
}

void MoversPage::lstRisersClick()
{
    // The other list is cleared first, so that the clicked row is the only one marked. A click
    // that leaves no row selected chooses no share.
    clearListSelection(lstFallers);
    if (selectedRow(lstRisers) >= 0)
        Q_EMIT m_state.shareChosen(moversItemName(selectedText(lstRisers)));
}

void MoversPage::lstFallersClick()
{
    clearListSelection(lstRisers);
    if (selectedRow(lstFallers) >= 0)
        Q_EMIT m_state.shareChosen(moversItemName(selectedText(lstFallers)));
}

void MoversPage::layoutPage(const ResizeLayout& r)
{
    // Both lists get the same height and keep their widths; only the fallers' caption and list
    // move vertically.
    lstRisers->resize(lstRisers->width(), r.moversListHeight);
    lblFallers->move(lblFallers->x(), r.lblFallersTop);
    lstFallers->setGeometry(lstFallers->x(), r.fallersTop, lstFallers->width(), r.moversListHeight);
}

} // namespace trendmill
