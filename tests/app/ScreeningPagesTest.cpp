/*
 * Tests the movers, high/low and averages pages against the main form on fixed sample data.
 * Selection is checked both ways: a click in a page's list changes the form's current share, and a
 * new current share changes the selection in the page's lists. For list contents, the tests call
 * the same screening functions with the form's store and price filter and compare the results with
 * what the page shows. They therefore check that the controls reach those functions with the right
 * settings, not the calculations themselves. The fixture's clock fixes today, on which the
 * expected dates depend.
 */
#include "AppTest.h"
#include "CraftedMarket.h"
#include "FormFixture.h"
#include "app/screening/AveragesPage.h"
#include "app/screening/HighLowPage.h"
#include "app/screening/MoversPage.h"
#include "app/screening/TTabListBox.h"
#include "app/shell/PageControl.h"
#include "screening/Crossings.h"
#include "screening/HighsLows.h"
#include "screening/Movers.h"
#include "screening/Selection.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

using namespace trendmill;
using namespace trendmill::test;

namespace {

// The window on the sample folder on the sample's last day.
FormFixture::Options lastSampleDay()
{
    FormFixture::Options o;
    // The dates expected in moversDates are counted from this day, so changing it means changing
    // them too.
    o.today = {2026, 12, 11};
    return o;
}

// Makes a share current by clicking it in the all-shares list.
void makeCurrent(TForm1& f, const QString& name)
{
    const int row = rowOf(f.lstAllShares, name);
    // On failure this returns only from the helper; the calling test goes on with the previous
    // current share.
    QVERIFY2(row >= 0, qPrintable(name));
    clickItem(f.lstAllShares, row);
}

// A name of the all-shares list that is in neither of two lists.
QString inNeither(TForm1& f, const QListWidget* a, const QListWidget* b)
{
    // Gives an empty string when each share is in one of the lists, so callers check the result
    // before using it.
    for (int i = 0; i < f.lstAllShares->count(); ++i) {
        const QString name = f.lstAllShares->item(i)->text();
        if (rowOf(a, name) < 0 && rowOf(b, name) < 0)
            return name;
    }
    return {};
}

} // namespace

class ScreeningPagesTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void clickingARiserMakesItCurrent();
    void highsAndLowsFollowTheCurrentShare();
    void averagesPageControls();
    void moversDates();
};

void ScreeningPagesTest::clickingARiserMakesItCurrent()
{
    FormFixture fx(lastSampleDay());
    TForm1& f = fx.form();
    MoversPage& mv = f.page<MoversPage>();
    f.PageControl2->setCurrentPage(mv.page);
    // More than three items are needed because the test uses row 3 of the risers and row 1 of the
    // fallers.
    QVERIFY(mv.lstRisers->count() > 3 && mv.lstFallers->count() > 3);
    QCOMPARE(mv.lblRisers->text(), QStringLiteral("Risers (%1)").arg(mv.lstRisers->count()));

    // An item holds more than the share's name, with a tab between the parts. The name has to be
    // taken out with moversItemName before it can be compared with the all-shares list.
    const std::string item = mv.lstRisers->item(3)->text().toStdString();
    QVERIFY(item.find('\t') != std::string::npos);
    const std::string name = moversItemName(item);
    // Selects a faller first, so that the later check for a cleared fallers list has something to
    // prove.
    clickItem(mv.lstFallers, 0);
    clickItem(mv.lstRisers, 3);
    QCOMPARE(f.currentShare().name, name);
    QCOMPARE(selectedItemText(f.lstAllShares).toStdString(), name);
    QVERIFY(f.lblGraphTitle->text().startsWith(QString::fromStdString(name + " (")));
    QCOMPARE(mv.lstFallers->selectedItems().size(), 0); // its partner is cleared
    QCOMPARE(mv.lstRisers->currentRow(), 3);

    // "Copy to Clipboard" by its shortcut copies the name of the focused list's item.
    mv.lstRisers->setFocus();
    QTest::keyClick(mv.lstRisers, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), clipboardTextOfMoversItem(item));

    // Selecting a faller in the all-shares list selects it in the fallers list.
    const std::string faller = moversItemName(mv.lstFallers->item(1)->text().toStdString());
    makeCurrent(f, QString::fromStdString(faller));
    QCOMPARE(moversItemName(selectedItemText(mv.lstFallers).toStdString()), faller);
    QCOMPARE(mv.lstRisers->selectedItems().size(), 0);
}

void ScreeningPagesTest::highsAndLowsFollowTheCurrentShare()
{
    FormFixture fx(lastSampleDay());
    TForm1& f = fx.form();
    HighLowPage& hl = f.page<HighLowPage>();
    QVERIFY(hl.lstNearHigh->count() > 0 && hl.lstNearLow->count() > 0);
    const QString high = hl.lstNearHigh->item(0)->text();
    const QString low = hl.lstNearLow->item(0)->text();
    const QString neither = inNeither(f, hl.lstNearHigh, hl.lstNearLow);
    QVERIFY(!neither.isEmpty());

    // Chosen while another page is open: re-selected when the page is shown.
    makeCurrent(f, high);
    // While another page is open the list is left without a selection; showing the page then
    // brings it up to date.
    QCOMPARE(hl.lstNearHigh->selectedItems().size(), 0);
    f.PageControl2->setCurrentPage(hl.page);
    QCOMPARE(selectedItemText(hl.lstNearHigh), high);

    makeCurrent(f, low);
    QCOMPARE(selectedItemText(hl.lstNearLow), low);
    QCOMPARE(hl.lstNearHigh->selectedItems().size(), 0);

    makeCurrent(f, neither);
    QCOMPARE(hl.lstNearHigh->selectedItems().size(), 0);
    QCOMPARE(hl.lstNearLow->selectedItems().size(), 0);

    // A click in a list makes its share current and clears the other list.
    clickItem(hl.lstNearLow, 0);
    // The click before this one left a selection in the low list, which this one has to clear.
    clickItem(hl.lstNearHigh, 0);
    QCOMPARE(f.currentShare().name, high.toStdString());
    QCOMPARE(hl.lstNearLow->selectedItems().size(), 0);

    // Closeness and period rebuild the lists with their counts.
    hl.spnHighLow->setValue(5);
    hl.lstHighLowRange->setCurrentIndex(1);
    // The arguments 5 and 1 repeat the two controls set above: the closeness value and the index
    // of the chosen period.
    const HighLowLists expected = updateHighLowLists(f.store(), f.priceFilter(), 5, 1);
    QCOMPARE(itemsOf(hl.lstNearHigh), qtexts(expected.highs.items));
    QCOMPARE(itemsOf(hl.lstNearLow), qtexts(expected.lows.items));
    QCOMPARE(hl.lblHighs->text(), QString::fromStdString(expected.highs.caption));
    QCOMPARE(hl.lblLows->text(), QString::fromStdString(expected.lows.caption));
    QCOMPARE(selectedItemText(hl.lstNearHigh), high); // still selected if still listed
}

void ScreeningPagesTest::averagesPageControls()
{
    FormFixture fx(lastSampleDay());
    TForm1& f = fx.form();
    AveragesPage& av = f.page<AveragesPage>();
    f.PageControl2->setCurrentPage(av.page);
    // The two average periods are read from the page at each call, while the other three settings
    // come from the test. A control whose change does not reach the lists therefore shows up as a
    // difference.
    auto expected = [&](bool check, int days, bool rising) {
        CrossingSettings s;
        s.periods = orderAveragePeriods(av.spnAverage1->value(), av.spnAverage2->value());
        s.crossingCheck = check;
        s.crossingDays = days;
        s.rising = rising;
        return populateUpDownLists(f.store(), f.priceFilter(), s);
    };
    // Returns a bool instead of using QCOMPARE inside, so that the QVERIFY around it ends the test
    // itself on a failure.
    auto shows = [&](const CrossingLists& lists) {
        return itemsOf(av.lstMovingUp) == qtexts(lists.above.items) &&
               itemsOf(av.lstMovingDown) == qtexts(lists.below.items) &&
               av.lblMovingUp->text() == QString::fromStdString(lists.above.caption) &&
               av.lblMovingDown->text() == QString::fromStdString(lists.below.caption);
    };
    QVERIFY(av.chkRecentCrossing->isChecked());
    QVERIFY(shows(expected(true, 1, false)));
    QCOMPARE(av.lblCrossing->text(), QStringLiteral("day"));

    av.spnCrossing->setValue(5);
    QCOMPARE(av.lblCrossing->text(), QStringLiteral("days"));
    QVERIFY(shows(expected(true, 5, false)));

    QTest::mouseClick(av.chkRecentCrossing, Qt::LeftButton);
    QVERIFY(shows(expected(false, 5, false)));
    QVERIFY(av.lstMovingUp->count() > 0 && av.lstMovingDown->count() > 0);

    // With the check off a new number changes only the label.
    av.spnCrossing->setValue(1);
    QCOMPARE(av.lblCrossing->text(), QStringLiteral("day"));
    // The box shows 1, but the lists are still those built with 5. The new number is used at the
    // next rebuild, which the click on Rising below causes.
    QVERIFY(shows(expected(false, 5, false)));

    QTest::mouseClick(av.chkRising, Qt::LeftButton);
    QVERIFY(shows(expected(false, 1, true)));

    // A click on Above makes the share current and clears Below.
    clickItem(av.lstMovingDown, 0);
    // Below was clicked just before, so it has a selection for this click to clear.
    clickItem(av.lstMovingUp, 0);
    QCOMPARE(QString::fromStdString(f.currentShare().name), av.lstMovingUp->item(0)->text());
    QCOMPARE(av.lstMovingDown->selectedItems().size(), 0);
    const QString below = av.lstMovingDown->item(0)->text();
    makeCurrent(f, below);
    QCOMPARE(selectedItemText(av.lstMovingDown), below);
    QCOMPARE(av.lstMovingUp->selectedItems().size(), 0);
}

void ScreeningPagesTest::moversDates()
{
    FormFixture fx(lastSampleDay());
    TForm1& f = fx.form();
    MoversPage& mv = f.page<MoversPage>();
    // Compares the lists with the page's own choice(), so it shows only that the two agree. The
    // dates are checked separately for that reason.
    auto shows = [&] {
        const MoversLists lists = updateMoversLists(f.store(), f.priceFilter(), mv.choice());
        return itemsOf(mv.lstRisers) == qtexts(lists.risers.items) &&
               itemsOf(mv.lstFallers) == qtexts(lists.fallers.items);
    };
    QCOMPARE(mv.pickerTo->date(), QDate(2026, 12, 11));
    QCOMPARE(mv.pickerFrom->date(), QDate(2026, 12, 10));
    QVERIFY(shows());

    mv.comboPeriod->setCurrentIndex(kPeriodWeek);
    // One week back from 11 December is 4 December.
    QCOMPARE(mv.pickerFrom->date(), QDate(2026, 12, 4));
    QVERIFY(shows());

    // A from date on or after the to date moves to the day before it.
    mv.pickerFrom->setDate(QDate(2026, 12, 11));
    // Called directly in place of closing the calendar by hand. Both dates are 11 December at this
    // point, so the from date goes back to the 10th and the period changes to kPeriodAsAbove.
    mv.pickerFromCloseUp();
    QCOMPARE(mv.pickerFrom->date(), QDate(2026, 12, 10));
    QCOMPARE(mv.comboPeriod->currentIndex(), int(kPeriodAsAbove));
    QVERIFY(shows());

    // The to date is never after today; closing its calendar applies the period.
    QVERIFY(!mv.pickerTo->calendarWidget()->window()->isVisible());
    mv.comboPeriod->setCurrentIndex(kPeriodMonth);
    // Moves today back, so the to date of 11 December now lies in the future. Closing the calendar
    // has to bring it to 30 November, count the month from there to 30 October, and lower the
    // picker's maximum as well.
    fx.clock().set({2026, 11, 30});
    // The calendar is shown first because hiding a window that is not visible sends no hide event,
    // and nothing would be applied.
    mv.pickerTo->calendarWidget()->window()->show();
    mv.pickerTo->calendarWidget()->window()->hide();
    QCOMPARE(mv.pickerTo->date(), QDate(2026, 11, 30));
    QCOMPARE(mv.pickerFrom->date(), QDate(2026, 10, 30));
    QCOMPARE(mv.pickerTo->maximumDate(), QDate(2026, 11, 30));
    QVERIFY(shows());
}

TRENDMILL_APP_TEST(ScreeningPagesTest)
#include "ScreeningPagesTest.moc"
