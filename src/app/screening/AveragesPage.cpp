/*
 * Keeps two share lists, split by how a share's two moving averages compare, in step with the
 * page's controls and the window state. A change in a control passes through its handler, which
 * updates m_state where the averages are concerned and then rebuilds both lists from
 * crossingSettings(). m_above and m_below hold the item texts last shown, and the current share is
 * looked up in them to select its row. A click in a list goes the other way and emits
 * m_state.shareChosen. The controls must be bound by the constructor before any other method runs.
 */
#include "app/screening/AveragesPage.h"

#include "app/shell/ClickGate.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/WindowState.h"
#include "screening/Crossings.h"
#include "screening/ListCollation.h"
#include "screening/PriceScan.h"
#include "settings/WindowSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

namespace trendmill {

AveragesPage::AveragesPage(WindowState& state, ClickGate& gate, const Controls& c) : Page(state, gate)
{
    c.bind(page, "tabAverages");
    c.bind(lblAverage1, "lblAverage1");
    c.bind(spnAverage1, "spnAverage1");
    c.bind(lblAverage2, "lblAverage2");
    c.bind(spnAverage2, "spnAverage2");
    c.bind(optSimple, "optSimple");
    c.bind(optExp, "optExp");
    c.bind(chkRecentCrossing, "chkRecentCrossing");
    c.bind(spnCrossing, "spnCrossing");
    c.bind(lblCrossing, "lblCrossing");
    c.bind(lblMovingUp, "lblMovingUp");
    c.bind(lstMovingUp, "lstMovingUp");
    c.bind(lblMovingDown, "lblMovingDown");
    c.bind(lstMovingDown, "lstMovingDown");
    c.bind(chkRising, "chkRising");
    c.bind(chkFalling, "chkFalling");
}

void AveragesPage::connectHandlers()
{
    // Each of the three filters changes which shares qualify, so switching one rebuilds both
    // lists.
    m_gate.connectCheck(chkRecentCrossing, this, [this] { populateUpDownLists(); });
    m_gate.connectCheck(chkRising, this, [this] { populateUpDownLists(); });
    m_gate.connectCheck(chkFalling, this, [this] { populateUpDownLists(); });
    connect(spnCrossing, &QSpinBox::textChanged, this, &AveragesPage::spnCrossingChange);
    // The signal fires only on later changes, so the label is set once here to suit the spin
    // edit's starting text.
    lblCrossing->setText(QString::fromLatin1(dayOrDays(spnCrossing->text().toStdString())));

    // The periods and the kind of the averages.
    for (QSpinBox* spin : {spnAverage1, spnAverage2})
        connect(spin, &QSpinBox::textChanged, this, [this, spin] { spnAverageChange(spin); });
    // The clicked signal comes from the user's click and not from setChecked, so applySettings can
    // set the kind without running optKindClick.
    connect(optSimple, &QRadioButton::clicked, this, [this] { optKindClick(true); });
    connect(optExp, &QRadioButton::clicked, this, [this] { optKindClick(false); });

    // When hintDown returns true the gate has taken the click, and no share is chosen.
    new ListClickWatcher(lstMovingUp, this, [this] {
        if (!m_gate.hintDown(lstMovingUp))
            lstMovingUpClick();
    });
    new ListClickWatcher(lstMovingDown, this, [this] {
        if (!m_gate.hintDown(lstMovingDown))
            lstMovingDownClick();
    });
}

SpinValues AveragesPage::spinValues() const
{
    return changeSpinValues(spnAverage1->value(), spnAverage2->value(), optSimple->isChecked());
}

// The periods come from the window state and not from the spin edits, so a new period must reach
// m_state.changeAveraging before the lists are rebuilt. The kind and the filters are read straight
// from the controls.
CrossingSettings AveragesPage::crossingSettings() const
{
    const AveragingSettings& av = m_state.averaging();
    CrossingSettings settings;
    settings.periods = orderAveragePeriods(av.a, av.b);
    settings.kind = optSimple->isChecked() ? AverageKind::Simple : AverageKind::Exponential;
    settings.crossingCheck = chkRecentCrossing->isChecked();
    settings.crossingDays = spnCrossing->value();
    settings.rising = chkRising->isChecked();
    settings.falling = chkFalling->isChecked();
    return settings;
}

// Uses the same settings as populateUpDownLists, so the needs announced for a scan match what the
// lists later ask of it.
void AveragesPage::addScanNeeds(PriceScanNeeds& needs) const
{
    needs.add(crossingScanNeeds(crossingSettings()));
}

void AveragesPage::populateUpDownLists()
{
    // The qualifier is required: inside the class the plain name means this method, which hides
    // the free function that does the calculation.
    CrossingLists lists = trendmill::populateUpDownLists(m_state.store(), m_state.priceFilter(), crossingSettings(), {},
                                                         m_state.listScan());
    // The items are moved into m_above and m_below, which must match the rows shown because
    // autoSelectAverageItem turns an index in them into a row.
    setListItems(lstMovingUp, m_above, std::move(lists.above.items));
    setListItems(lstMovingDown, m_below, std::move(lists.below.items));
    lblMovingUp->setText(QString::fromStdString(lists.above.caption));
    lblMovingDown->setText(QString::fromStdString(lists.below.caption));
    // Refilling replaces the rows, so the current share has to be selected again at the end.
    autoSelectAverageItem();
}

void AveragesPage::autoSelectAverageItem()
{
    const std::string& name = m_state.currentShare().name;
    selectRow(lstMovingUp, indexOfListText(m_above, name));
    selectRow(lstMovingDown, indexOfListText(m_below, name));
}

// While the page is hidden nothing is selected; pageShown catches up when it opens.
void AveragesPage::currentShareChanged(bool shown)
{
    if (shown)
        autoSelectAverageItem();
}

void AveragesPage::pageShown()
{
    autoSelectAverageItem();
}

QList<QWidget*> AveragesPage::shareLists() const
{
    return {lstMovingUp, lstMovingDown};
}

void AveragesPage::spnAverageChange(QSpinBox* spin)
{
    // The signal fires on every keystroke, so the text may be half typed; text that
    // processSpinEdit rejects leaves the averages and lists as they were.
    if (!processSpinEdit(spin->text().toStdString(), spin->minimum(), spin->maximum()))
        return;
    // The periods follow the spin edits even while no share is selected, so
    // the next share selected shows them.
    m_state.changeAveraging(spinValues());
    // Without a selected share the new periods are stored but neither the portfolio nor the lists
    // are refreshed.
    if (!m_state.currentShare().selected)
        return;
    Q_EMIT m_state.portfolioOutdated();
    populateUpDownLists();
}

void AveragesPage::optKindClick(bool simple)
{
    // The gate is consulted (help mode shows the topic) and the click goes on.
    m_gate.hintDown(simple ? static_cast<QWidget*>(optSimple) : optExp);
    // Stores the kind even when no share is selected; only the rebuild of the lists depends on a
    // selection.
    m_state.setAverageKind(simple ? AverageKind::Simple : AverageKind::Exponential);
    if (m_state.currentShare().selected)
        populateUpDownLists();
}

void AveragesPage::spnCrossingChange()
{
    const std::string text = spnCrossing->text().toStdString();
    if (!processSpinEdit(text, spnCrossing->minimum(), spnCrossing->maximum()))
        return;
    // The label follows any accepted number, but the lists are rebuilt only while the recent
    // crossing check is on, because otherwise the day count does not affect them.
    lblCrossing->setText(QString::fromLatin1(dayOrDays(text)));
    if (chkRecentCrossing->isChecked())
        populateUpDownLists();
}

void AveragesPage::lstMovingUpClick()
{
    // Clearing the other list first leaves the clicked row as the only selection. With no row
    // selected, as after a click on empty space, no share is announced.
    clearListSelection(lstMovingDown);
    if (selectedRow(lstMovingUp) >= 0)
        Q_EMIT m_state.shareChosen(selectedText(lstMovingUp));
}

void AveragesPage::lstMovingDownClick()
{
    clearListSelection(lstMovingUp);
    if (selectedRow(lstMovingDown) >= 0)
        Q_EMIT m_state.shareChosen(selectedText(lstMovingDown));
}

void AveragesPage::layoutPage(const ResizeLayout& r)
{
    // Only the heights and the vertical place of the two checks follow the window; widths and
    // horizontal places stay as designed.
    lstMovingUp->resize(lstMovingUp->width(), r.movingListsHeight);
    lstMovingDown->resize(lstMovingDown->width(), r.movingListsHeight);
    chkRising->move(chkRising->x(), r.risingTop);
    chkFalling->move(chkFalling->x(), r.risingTop);
}

void AveragesPage::applySettings(const WindowSettings& s)
{
    // Once the handlers are connected, a value that differs from the one shown also runs the spin
    // edits' change handlers.
    spnAverage1->setValue(s.average1);
    spnAverage2->setValue(s.average2);
    spnCrossing->setValue(s.crossing);
    chkRising->setChecked(s.rising);
    chkFalling->setChecked(s.falling);
    chkRecentCrossing->setChecked(s.recentCrossing);
    // The chosen button is checked instead of the other being unchecked, because an exclusive
    // radio button cannot be switched off directly.
    if (s.simple)
        optSimple->setChecked(true);
    else
        optExp->setChecked(true);
}

void AveragesPage::captureSettings(WindowSettings& s) const
{
    s.average1 = spnAverage1->value();
    s.average2 = spnAverage2->value();
    s.crossing = spnCrossing->value();
    s.rising = chkRising->isChecked();
    s.falling = chkFalling->isChecked();
    s.recentCrossing = chkRecentCrossing->isChecked();
    s.simple = optSimple->isChecked();
}

} // namespace trendmill
