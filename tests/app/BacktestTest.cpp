/*
 * Drives the backtest page with simulated input and checks its memo, result map, period boxes and
 * Start button. Each test builds its own FormFixture, so no window state carries over between
 * tests or data rows; all but two then pick a sample share through openWithShare(). An
 * optimisation goes on after the click that starts it, so tests wait on optimiserWorking() before
 * they read the map or the matrix. Expected values come from a direct engine run, from the page's
 * result matrix, or from fixed texts, sizes and pixel positions.
 */
#include "AppTest.h"
#include "FormFixture.h"
#include "app/backtest/BacktestPage.h"
#include "app/shell/LayoutTable.h"
#include "app/shell/PageControl.h"
#include "backtest/BacktestEngine.h"
#include "backtest/Optimiser.h"
#include "backtest/ReportText.h"
#include "backtest/ResultMatrix.h"
#include "charting/GraphModel.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using namespace trendmill;
using namespace trendmill::test;

namespace {

// Makes a live share of the first sample market with at least `minLength`
// prices current, as a click in the share lists does, and opens the page.
void openWithShare(FormFixture& fx, int minLength = 1400)
{
    TForm1& f = fx.form();
    const int slot = fx.slotOf("ALD");
    QVERIFY(slot >= 0);
    const MarketSlot& s = f.store().slots[size_t(slot)];
    // Positions up to and including `delisted` are passed over, and the first series that is long
    // enough wins, so the same sample data gives the same share each time.
    for (int pos = s.delisted + 1; pos < s.shareCount(); ++pos) {
        if (int(s.series[size_t(pos)].size()) >= minLength) {
            CurrentShare& cur = f.currentShare();
            cur.slot = slot;
            cur.position = pos;
            cur.name = f.store().displayName(slot, pos);
            cur.selected = true;
            f.PageControl2->setCurrentPage(f.page<BacktestPage>().page);
            return;
        }
    }
    QFAIL("no sample share long enough");
}

QStringList memoLines(const BacktestPage& bt)
{
    return bt.Memo1->toPlainText().split(QLatin1Char('\n'));
}

// The memo's lines for a text of CR LF lines.
QStringList linesOf(const std::string& text)
{
    // A text that ends in CR LF splits into one empty piece too many: "a", "b" and "" for two
    // lines. Only that last piece is dropped; blank lines inside the text stay and are compared.
    QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button)
{
    // Qt tells the button that caused an event from the buttons held during it. A press has both,
    // a release has a cause but nothing held any more, and a move has no cause but keeps `button`
    // held, which makes it a drag. A move sent with Qt::NoButton is a plain hover.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    // sendEvent() delivers before it returns, so callers can check the page on the next line.
    QApplication::sendEvent(w, &e);
}

// Starts an optimisation and waits until the window has its results.
void optimise(BacktestPage& bt)
{
    bt.chkOptimize->setChecked(true);
    QTest::mouseClick(bt.btnGetResults, Qt::LeftButton);
    // The caption turns to Cancel within the click itself. Checking it here shows that a search
    // did start; otherwise the wait below would pass at once with no results.
    QCOMPARE(bt.btnGetResults->text(), QStringLiteral("&Cancel"));
    // The wait keeps the event loop turning and ends as soon as the page reports that the
    // optimiser is idle; the 60 seconds are only an upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(!bt.optimiserWorking(), 60000);
}

} // namespace

class BacktestTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void startWithNoShareDoesNothing();
    void startDisabledForEqualPeriods();
    void backtestReportInTheMemo();
    void minimumBetWarnings_data();
    void minimumBetWarnings();
    void completeOptimisationShowsTheMap();
    void memoWrapsAtSpacesOnly();
    void cancelLeavesTheMapUnchanged_data();
    void cancelLeavesTheMapUnchanged();
    void mapGauge();
};

void BacktestTest::startWithNoShareDoesNothing()
{
    FormFixture fx;
    TForm1& f = fx.form();
    BacktestPage& bt = f.page<BacktestPage>();
    f.currentShare() = CurrentShare{};
    f.PageControl2->setCurrentPage(bt.page);
    // Both kinds of run must be refused without a share: the caption stays at Start, the memo
    // stays empty, and neither an optimiser nor a map appears.
    for (bool optimise : {false, true}) {
        bt.chkOptimize->setChecked(optimise);
        QTest::mouseClick(bt.btnGetResults, Qt::LeftButton);
        QCOMPARE(bt.btnGetResults->text(), QStringLiteral("&Start"));
        QVERIFY(bt.Memo1->toPlainText().isEmpty());
        QVERIFY(!bt.optimiserWorking() && bt.Image1->isHidden());
    }
}

void BacktestTest::startDisabledForEqualPeriods()
{
    FormFixture fx;
    TForm1& f = fx.form();
    BacktestPage& bt = f.page<BacktestPage>();
    openWithShare(fx);
    bt.spnTestAv1->setValue(50);
    bt.spnTestAv2->setValue(50);
    QVERIFY(!bt.btnGetResults->isEnabled());
    QCOMPARE(f.averaging().a, 1); // equal periods give one average
    QCOMPARE(f.averaging().b, 50);
    bt.spnTestAv2->setValue(20);
    QVERIFY(bt.btnGetResults->isEnabled());
    // The boxes now hold 50 and 20, yet the smaller period comes first in the averaging, whichever
    // box it was typed in.
    QCOMPARE(f.averaging().a, 20);
    QCOMPARE(f.averaging().b, 50);
}

void BacktestTest::backtestReportInTheMemo()
{
    FormFixture fx;
    TForm1& f = fx.form();
    BacktestPage& bt = f.page<BacktestPage>();
    openWithShare(fx);
    // Entered with the longer period first, while the direct run below is given 10 and 40. Equal
    // reports therefore also show that the order of the boxes does not matter.
    bt.spnTestAv1->setValue(40);
    bt.spnTestAv2->setValue(10);
    QTest::mouseClick(bt.optTestExp, Qt::LeftButton);
    bt.lstTradeType->setCurrentIndex(2);
    bt.chkListTrades->setChecked(true);

    // The same backtest straight from the engine over the graph's window.
    const CurrentShare& cur = f.currentShare();
    const MarketSlot& s = f.store().slots[size_t(cur.slot)];
    GraphModel g;
    g.setShare(s.series[size_t(cur.position)], s.days);
    g.setRange(f.lstRange->currentIndex());
    // The periods go through the same kind of settings the window uses, and the selection is
    // refreshed only after share, range and averaging are set, since the points and window read
    // below depend on all three.
    g.setAveraging(changeSpinValues(10, 40, false).settings);
    g.refreshGraphSelection();
    ReportSubject subject{cur.name, g.days(), g.seriesLength(), '.'};
    BacktestSetup setup;
    setup.tradeType = TradeType::LongAndShort;
    setup.listTrades = true;
    // The direct run gets prompts of its own, so the last check of this test sees only warnings
    // raised through the window.
    ScriptedPrompts quiet;
    const BacktestResult expected = getResults(g.points(), g.window(), g.averaging(), setup, &subject, quiet);
    // With no more than one trade the comparison would say little about the list of trades.
    QVERIFY(expected.outcome.trades > 1);

    QTest::mouseClick(bt.btnGetResults, Qt::LeftButton);
    const QStringList once = linesOf(expected.memoText);
    QCOMPARE(memoLines(bt), once);
    QVERIFY(once.front().startsWith(QStringLiteral("Trading \"%1\" from ").arg(QString::fromStdString(cur.name))));
    QVERIFY(once.front().endsWith(
        QStringLiteral("going both long and short, using 10-day and 40-day exponential moving averages.")));
    QCOMPARE(once.back(), QString::fromLatin1(kReportSeparator));

    // A second Start appends; with "Clear results" the memo starts afresh.
    QTest::mouseClick(bt.btnGetResults, Qt::LeftButton);
    // Nothing was changed between the two clicks, so the second report must repeat the first line
    // for line.
    QCOMPARE(memoLines(bt), once + once);
    QTest::mouseClick(bt.chkClearResults, Qt::LeftButton);
    QTest::mouseClick(bt.btnGetResults, Qt::LeftButton);
    QCOMPARE(memoLines(bt), once);
    QVERIFY(fx.prompts().warnings.empty());
}

void BacktestTest::minimumBetWarnings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("warning");
    QTest::newRow("not a number") << "abc"
                                  << "1"
                                  << "Invalid minimum bet specified. Defaulting to 1.";
    // The maximum is 20 here, so 30 is cut to 20, while text that is no number falls back to 1.
    QTest::newRow("above the maximum") << "30"
                                       << "20"
                                       << "Minimum bet more than maximum. Defaulting to same as maximum.";
}

void BacktestTest::minimumBetWarnings()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, warning);
    FormFixture fx;
    TForm1& f = fx.form();
    BacktestPage& bt = f.page<BacktestPage>();
    openWithShare(fx);
    bt.spnTestAv2->setValue(30);
    QTest::mouseClick(bt.chkSpreadBet, Qt::LeftButton);
    // Ticking spread betting is what makes these fields available, so this is checked before the
    // bet is typed.
    QVERIFY(bt.txtMinBet->isEnabled() && bt.spnSpread->isEnabled() && bt.lblMargin->isEnabled());
    bt.txtMinBet->setText(typed);
    // The single backtest and the optimisation must each correct the bet and warn. The warnings
    // are cleared at the start of each pass so that exactly one is expected both times.
    for (bool optimise : {false, true}) {
        fx.prompts().warnings.clear();
        bt.chkOptimize->setChecked(optimise);
        QTest::mouseClick(bt.btnGetResults, Qt::LeftButton);
        // Passes at once for the single backtest; the optimisation has to finish before its texts
        // are compared and before the fixture goes away.
        QTRY_VERIFY_WITH_TIMEOUT(!bt.optimiserWorking(), 60000);
        // The correction is written back, so the warning comes once.
        QCOMPARE(bt.txtMinBet->text(), shown);
        QCOMPARE(fx.prompts().warnings, std::vector<std::string>{warning.toStdString()});
        // The run replaced the typed text with the corrected one, so the wrong value is put back
        // for the next pass.
        bt.txtMinBet->setText(typed);
    }
    // Reports are appended here, so the first line still belongs to the single backtest of the
    // first pass.
    QVERIFY(memoLines(bt).first().startsWith(QStringLiteral("Spread betting \"")));
}

void BacktestTest::completeOptimisationShowsTheMap()
{
    FormFixture fx;
    TForm1& f = fx.form();
    BacktestPage& bt = f.page<BacktestPage>();
    f.setOuterSize(QSize(900, 800)); // tall enough for the memo above the map
    openWithShare(fx);
    // Height of the memo while no map is shown. The map takes another 248 pixels from it, as 443 -
    // 195 = 248.
    QCOMPARE(bt.Memo1->height(), f.PageControl2->pageHeight() - 195);
    bt.chkClearResults->setChecked(true);
    optimise(bt);

    QCOMPARE(bt.btnGetResults->text(), QStringLiteral("&Start"));
    QVERIFY(bt.btnGetResults->isEnabled());
    // The map is shown below the shortened memo.
    QVERIFY(bt.Image1->isVisible());
    const QImage map = bt.Image1->pixmap().toImage();
    QCOMPARE(map.size(), QSize(241, 241));
    // By the mapping checked further down, x = 25 + longer period and y = 203 - shorter period,
    // these two black points are the top left and bottom right corners of an area 200 periods wide
    // and high.
    QCOMPARE(map.pixel(25, 3), qRgb(0, 0, 0));
    QCOMPARE(map.pixel(225, 203), qRgb(0, 0, 0));
    const int h = f.PageControl2->pageHeight();
    QCOMPARE(bt.Memo1->height(), h - 443);
    // The map's position is relative to the scrolled sheet, so the scroll area's own offset is
    // added. With h = 700 the memo is 257 high and the map starts at 455; being 241 high, it ends
    // at 696, four pixels above the page's end.
    QCOMPARE(bt.backtestScroll->y() + bt.Image1->y(), h - 443 + 198);

    // The best pair is in the period boxes, the best of every pair tried,
    // white on the map, and reported in full.
    const int a = bt.spnTestAv1->value();
    const int b = bt.spnTestAv2->value();
    QVERIFY(1 <= a && a < b && b <= 199);
    const ResultMatrix& m = bt.resultMatrix();
    // Only pairs with the shorter period first are looked at, 198 + 197 + ... + 1 = 19701 of them.
    // Ties are allowed: no pair may beat the chosen one, but another may equal it.
    for (int i = 1; i <= 198; ++i)
        for (int j = i + 1; j <= 199; ++j)
            QVERIFY(m.at(i, j) <= m.at(a, b));
    // The vertical axis runs upwards, so the shorter period is subtracted: the pair 10 and 30
    // would be at x = 55, y = 193.
    QCOMPARE(map.pixel(25 + b, 203 - a), qRgb(255, 255, 255));
    QCOMPARE(f.averaging().a, a);
    QCOMPARE(f.averaging().b, b);
    const QStringList memo = memoLines(bt);
    QCOMPARE(memo.at(0), QStringLiteral("Best results from optimization backtest:"));
    // A 1-day average is the price itself, so a pair that starts with 1 is reported as a single
    // average of the longer period.
    const QString using_ = a > 1 ? QStringLiteral("using %1-day and %2-day simple moving averages.").arg(a).arg(b)
                                 : QStringLiteral("using a single %1-day simple moving average.").arg(b);
    QVERIFY2(memo.at(1).endsWith(using_), qPrintable(memo.at(1)));
    QVERIFY(memo.contains(QStringLiteral("Total profit: ") + QString::fromStdString(percentText(m.at(a, b)))));

    // At every size the map lies below the memo and clear of every control,
    // the report keeps a few lines, and a short page scrolls.
    for (const QSize size :
         {QSize(kMinimumOuterWidth, kMinimumOuterHeight), QSize(1003, 611), QSize(1400, 1000), QSize(900, 800)}) {
        // The loop ends on 900 by 800, the size at which h was measured; the last check of this
        // test compares the memo's height with that h.
        f.setOuterSize(size);
        // Lets pending layout and resize events run before any geometry is read.
        QApplication::processEvents();
        QWidget* sheet = bt.Memo1->parentWidget();
        const QRect mapAt = bt.Image1->geometry();
        QVERIFY(bt.Memo1->height() >= 88);
        QVERIFY(sheet->rect().contains(mapAt));
        // Only direct children share the sheet's coordinates with mapAt, so only their rectangles
        // can be compared with it. The map itself and hidden controls are left out.
        for (QWidget* w : sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == bt.Image1 || w->isHidden())
                continue;
            QVERIFY2(!w->geometry().intersects(mapAt), qPrintable(w->objectName()));
            // right() is the last column inside a widget, so it must be less than the width for
            // the control to fit without scrolling sideways.
            QVERIFY2(w->geometry().right() < bt.backtestScroll->viewport()->width(), qPrintable(w->objectName()));
        }
        // The controls above stay where they are: a click where Start is reaches Start.
        QCOMPARE(bt.page->childAt(bt.btnGetResults->geometry().center()), bt.btnGetResults);
        QVERIFY(bt.backtestScroll->y() >= bt.chkClearResults->geometry().bottom());
        // The bar must be there exactly when the sheet is taller than its view, neither missing on
        // a short page nor left over on a tall one.
        QCOMPARE(bt.backtestScroll->verticalScrollBar()->isVisibleTo(bt.backtestScroll),
                 sheet->height() > bt.backtestScroll->height());
    }
    QVERIFY(bt.Memo1->parentWidget()->height() > 0);

    // A single backtest hides the map and gives the memo its height back.
    bt.chkOptimize->setChecked(false);
    QTest::mouseClick(bt.btnGetResults, Qt::LeftButton);
    QVERIFY(bt.Image1->isHidden());
    QCOMPARE(bt.Memo1->height(), h - 195);
}

void BacktestTest::memoWrapsAtSpacesOnly()
{
    FormFixture fx;
    TForm1& f = fx.form();
    BacktestPage& bt = f.page<BacktestPage>();
    f.PageControl2->setCurrentPage(bt.page);
    QString line;
    // Every piece ends in a space, and the pieces have spaces inside them too, so there is always
    // a place to wrap; a dash or a bracket must not be used as one.
    for (int i = 0; i < 6; ++i)
        line += QStringLiteral("Bought 11-Dec-26 at 101.25, sold 12-Jan-27 at 99.75 (-1.48%); ");
    for (const QSize size : {f.outerSize(), QSize(kMinimumOuterWidth, kMinimumOuterHeight)}) {
        f.setOuterSize(size);
        bt.Memo1->clear();
        bt.Memo1->appendPlainText(line);
        QApplication::processEvents();
        const QTextLayout* layout = bt.Memo1->document()->firstBlock().layout();
        // Without several wrapped lines the loop below would have next to nothing to check.
        QVERIFY(layout->lineCount() > 3);
        // The last line is left out because it ends where the text ends, not at a wrap.
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine l = layout->lineAt(i);
            // Start plus length minus one is the last character of the wrapped line: a line from 0
            // with 60 characters is checked at 59.
            QCOMPARE(line.at(l.textStart() + l.textLength() - 1), QLatin1Char(' '));
            QVERIFY(l.naturalTextWidth() <= bt.Memo1->viewport()->width());
        }
    }
    // Wrapping is for display only and must put no line breaks into the text.
    QCOMPARE(bt.Memo1->toPlainText(), line);
}

void BacktestTest::cancelLeavesTheMapUnchanged_data()
{
    // The number picks a branch of the switch in the test; each row cancels a running search by a
    // different action.
    QTest::addColumn<int>("way");
    QTest::newRow("start button") << 0;
    QTest::newRow("any gated click") << 1;
    QTest::newRow("trade type") << 2;
    QTest::newRow("graph range") << 3;
    QTest::newRow("page control") << 4;
}

void BacktestTest::cancelLeavesTheMapUnchanged()
{
    QFETCH(int, way);
    FormFixture fx;
    TForm1& f = fx.form();
    BacktestPage& bt = f.page<BacktestPage>();
    openWithShare(fx);
    optimise(bt);
    // The finished first search supplies the picture that the cancelled second one must leave
    // alone.
    const QImage before = bt.Image1->pixmap().toImage();

    bt.spnTestAv1->setValue(5);
    bt.lstTradeType->setCurrentIndex(1); // not running: no cancel, a different search
    QTest::mouseClick(bt.btnGetResults, Qt::LeftButton);
    QCOMPARE(bt.btnGetResults->text(), QStringLiteral("&Cancel"));
    // The box was set to 5 above, so reading 1 here shows that starting the search has already set
    // the periods back.
    QCOMPARE(bt.spnTestAv1->value(), 1);
    switch (way) {
    case 0:
        QTest::mouseClick(bt.btnGetResults, Qt::LeftButton);
        break;
    case 1:
        QTest::mouseClick(bt.chkListTrades, Qt::LeftButton);
        // The click only cancels the search and does not reach the check box, which stays
        // unticked.
        QVERIFY(!bt.chkListTrades->isChecked()); // the click was taken
        break;
    case 2:
        bt.lstTradeType->setCurrentIndex(2);
        break;
    case 3:
        f.lstRange->setCurrentIndex(4);
        break;
    case 4: {
        QTest::mouseClick(f.PageControl2, Qt::LeftButton, {}, f.PageControl2->tabRect(0).center());
        // The click on the other tab is used up by the cancel as well, so the backtest page stays
        // in front.
        QCOMPARE(f.PageControl2->currentPage(), bt.page);
        break;
    }
    }
    // The caption is back at Start as soon as the action returns, though the optimiser may still
    // be winding down. That is why the wait follows and the periods are checked both before and
    // after it: a late result must not change them.
    QCOMPARE(bt.btnGetResults->text(), QStringLiteral("&Start"));
    QCOMPARE(f.averaging().a, 1);
    QCOMPARE(f.averaging().b, 2);
    QTRY_VERIFY_WITH_TIMEOUT(!bt.optimiserWorking(), 60000);
    QCOMPARE(memoLines(bt).back(), QStringLiteral("Backtest cancelled."));
    // The second search used another trade type, so a map drawn from it could show up as a
    // difference here.
    QCOMPARE(bt.Image1->pixmap().toImage(), before);
    QVERIFY(bt.Image1->isVisible());
    QCOMPARE(f.averaging().a, 1);
    QCOMPARE(f.averaging().b, 2);
}

void BacktestTest::mapGauge()
{
    FormFixture fx;
    TForm1& f = fx.form();
    BacktestPage& bt = f.page<BacktestPage>();
    openWithShare(fx);
    optimise(bt);
    QLabel* tip = bt.lblContourTip;
    const ResultMatrix& m = bt.resultMatrix();

    // A right-button press does nothing.
    const int a0 = bt.spnTestAv1->value();
    const int b0 = bt.spnTestAv2->value();
    // The point stands for the periods 125 - 25 = 100 and 203 - 103 = 100. The left press below
    // uses the same point, so the button alone makes the difference.
    sendMouse(bt.Image1, QEvent::MouseButtonPress, QPoint(125, 103), Qt::RightButton);
    QVERIFY(tip->isHidden());
    QCOMPARE(bt.spnTestAv1->value(), a0);
    QCOMPARE(bt.spnTestAv2->value(), b0);
    sendMouse(bt.Image1, QEvent::MouseButtonRelease, QPoint(125, 103), Qt::RightButton);

    // The untested diagonal reads 0; equal periods disable Start.
    sendMouse(bt.Image1, QEvent::MouseButtonPress, QPoint(125, 103), Qt::LeftButton);
    QVERIFY(tip->isVisible());
    // The search pairs only different periods, so 100 with 100 has no result of its own.
    QCOMPARE(tip->text(), QStringLiteral("0.00%\n(100,100)"));
    QCOMPARE(bt.spnTestAv1->value(), 100);
    QCOMPARE(bt.spnTestAv2->value(), 100);
    QVERIFY(!bt.btnGetResults->isEnabled());
    // One pixel of slack allows for the halved width being rounded down.
    QVERIFY(qAbs(tip->x() + tip->width() / 2 - (bt.Image1->x() + 125)) <= 1);
    QCOMPARE(tip->y(), bt.Image1->y() + 103 - 35);

    // Dragging follows the pointer; leaving the hot area hides the tip.
    sendMouse(bt.Image1, QEvent::MouseMove, QPoint(25 + 30, 203 - 10), Qt::LeftButton);
    QCOMPARE(tip->text(), QString::fromStdString(percentText(m.at(10, 30))) + QStringLiteral("\n(30,10)"));
    QCOMPARE(bt.spnTestAv1->value(), 10);
    QCOMPARE(bt.spnTestAv2->value(), 30);
    QCOMPARE(f.averaging().a, 10);
    QCOMPARE(f.averaging().b, 30);
    QVERIFY(bt.btnGetResults->isEnabled());
    // x = 10 lies left of the origin at 25, so it stands for no period. The button is still held,
    // and the next move shows that the drag goes on when the pointer comes back.
    sendMouse(bt.Image1, QEvent::MouseMove, QPoint(10, 100), Qt::LeftButton);
    QVERIFY(tip->isHidden());
    sendMouse(bt.Image1, QEvent::MouseMove, QPoint(30, 20), Qt::LeftButton);
    QVERIFY(tip->isVisible());
    // Placed 35 pixels above the pointer as before, the tip would start at 20 - 35 = -15, above
    // the map's upper edge.
    QCOMPARE(tip->y(), bt.Image1->y() + 20 + 10); // near the top the tip goes below the pointer
    sendMouse(bt.Image1, QEvent::MouseButtonRelease, QPoint(30, 20), Qt::LeftButton);
    QVERIFY(tip->isHidden());
    // Without the button held a move shows nothing.
    sendMouse(bt.Image1, QEvent::MouseMove, QPoint(100, 100), Qt::NoButton);
    QVERIFY(tip->isHidden());
}

// Runs during static initialisation, so the class is in the list before main() goes through it.
TRENDMILL_APP_TEST(BacktestTest)
#include "BacktestTest.moc"
