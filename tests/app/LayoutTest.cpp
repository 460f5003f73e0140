/*
 * Checks the form's geometry against the layout table and the resize rules at several window
 * sizes. The tests resize a real form and read the controls' positions back, comparing them with
 * fixed numbers, with formulas in the outer width and height, or with general conditions such as
 * no overlap. shownControls picks the controls to look at and layoutFaults turns broken conditions
 * into text, so a failing comparison names the controls at fault.
 */
#include "AppTest.h"
#include "FormFixture.h"
#include "app/backtest/BacktestPage.h"
#include "app/charting/GraphView.h"
#include "app/screening/AveragesPage.h"
#include "app/screening/MoversPage.h"
#include "app/screening/TTabListBox.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/LayoutTable.h"
#include "app/shell/ListBox.h"
#include "app/shell/PageControl.h"
#include "app/shell/ResizeRules.h"
#include "app/store/IndicesPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace trendmill;
using namespace trendmill::test;

namespace {

// The controls of the layout table that are on screen, by parent.
std::vector<QWidget*> shownControls(TForm1& f)
{
    std::vector<QWidget*> result;
    for (const ControlSpec& c : layoutTable()) {
        if (c.kind == ControlKind::Page)
            continue;
        auto* w = f.findChild<QWidget*>(QString::fromLatin1(c.name));
        // isHidden is true only for a control that was hidden itself, so controls on pages behind
        // the current one still count. isVisible would drop them.
        if (w && !w->isHidden())
            result.push_back(w);
    }
    return result;
}

// Every shown control lies inside its parent, and no two siblings overlap.
QString layoutFaults(TForm1& f)
{
    QStringList faults;
    const auto controls = shownControls(f);
    for (QWidget* w : controls) {
        // The parent's rect and the child's geometry are both in the parent's coordinates and can
        // be compared directly.
        const QRect area = w->parentWidget()->rect();
        if (!area.contains(w->geometry()))
            faults << QStringLiteral("%1 outside its parent").arg(w->objectName());
    }
    // Only siblings are compared, since geometries under different parents have different origins.
    // Starting j at i + 1 takes each pair once. Controls that merely touch do not intersect: one
    // covering x 0 to 9 and the next starting at 10 pass.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (controls[i]->parentWidget() == controls[j]->parentWidget() &&
                controls[i]->geometry().intersects(controls[j]->geometry()))
                faults << QStringLiteral("%1 overlaps %2").arg(controls[i]->objectName(), controls[j]->objectName());
    return faults.join(QStringLiteral("; "));
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void everyControlHasItsNameAndHelpContext();
    void minimumSizeGraphWidth();
    void resizeRules();
    void nothingOverlapsOrLeavesTheWindow();
    void listBoxesShowWholeRows();
    void captionsFit();
};

void LayoutTest::everyControlHasItsNameAndHelpContext()
{
    FormFixture fx;
    TForm1& f = fx.form();
    for (const ControlSpec& c : layoutTable()) {
        auto* w = f.findChild<QWidget*>(QString::fromLatin1(c.name));
        QVERIFY2(w, c.name);
        QCOMPARE(helpContextOf(w), c.helpContext);
    }
    QCOMPARE(f.btnSave->text(), QStringLiteral("&Save"));
    QCOMPARE(f.btnSave->property("hint").toString(), QStringLiteral("Saves prices and portfolio"));
    QCOMPARE(f.btnSave->geometry(), QRect(75, 16, 60, 25));
    QCOMPARE(f.PageControl2->count(), 7);
    // The doubled ampersand is how a caption holds a plain one; a single one would mark a shortcut
    // letter.
    QCOMPARE(f.PageControl2->caption(1), QStringLiteral("Risers && Fallers"));
    QCOMPARE(f.page<MoversPage>().lstRisers->geometry().topLeft(), QPoint(44, 88));
    QCOMPARE(f.page<MoversPage>().lstRisers->tabStop(), 58);
    QVERIFY(f.PopupMenu1 && f.popupGraph && f.popupEditPrice && f.ColourMenu && f.popupPortfolio);
    QCOMPARE(f.AddtoPortfolio->text(), QStringLiteral("Add to Portfolio"));
}

void LayoutTest::minimumSizeGraphWidth()
{
    FormFixture fx;
    TForm1& f = fx.form();
    f.setOuterSize(QSize(500, 300)); // refused below the minimum
    QCOMPARE(f.outerSize(), QSize(kMinimumOuterWidth, kMinimumOuterHeight));
    QCOMPARE(f.Graph->width(), 327);
    QCOMPARE(f.Graph->x(), 384);

    // The window keeps its size here, so FormResize is called by hand to move the graph. Its right
    // edge stays put: 384 + 327 and 480 + 231 both give 711.
    f.PageControl2->resize(kWidePageControlWidth, f.PageControl2->height());
    f.FormResize();
    QCOMPARE(f.Graph->width(), 231);
    QCOMPARE(f.Graph->x(), 480);
    QCOMPARE(f.grdPrice->geometry().left(), 480);
    QCOMPARE(f.graphScroll->x(), 481);
}

void LayoutTest::resizeRules()
{
    FormFixture fx;
    TForm1& f = fx.form();
    f.setOuterSize(QSize(1000, 700));
    const int W = 1000, H = 700;
    const int h = f.PageControl2->pageHeight();
    QCOMPARE(f.PageControl2->height(), H - 86);
    // At 1000 by 700 the graph is 601 by 520 and ends just above y 618; the scroll bar starts at
    // 619. The controls below are placed from half the graph's width, rounded down: 601 / 2 gives
    // 300, so lblRange is at x 520.
    QCOMPARE(f.Graph->geometry(), QRect(384, 98, W - 399, H - 180));
    QCOMPARE(f.lblRange->pos(), QPoint((W - 399) / 2 + 220, H - 55));
    QCOMPARE(f.lstRange->pos(), QPoint((W - 399) / 2 + 268, H - 59));
    QCOMPARE(f.chkShowGrid->pos(), QPoint((W - 399) / 2 + 376, H - 56));
    QCOMPARE(f.lblAvg2->pos(), QPoint((W - 399) / 2 + 498, H - 55));
    QCOMPARE(f.graphScroll->geometry(), QRect(385, H - 81, W - 400, 16));
    QCOMPARE(f.lstAllShares->height(), H - 150);
    QCOMPARE(f.page<IndicesPage>().lstMarkets->height(), H - 284);
    QCOMPARE(f.page<IndicesPage>().lstScope->y(), H - 156);
    QCOMPARE(f.page<AveragesPage>().chkRising->y(), h - 126 + 107);
    QCOMPARE(f.page<MoversPage>().lstFallers->y(), (h - 114) / 2 + 111);
    QCOMPARE(f.page<BacktestPage>().Memo1->height(), h - 195);

    // "All years" hides the scroll bar and gives the graph its room.
    f.lstRange->setCurrentIndex(7);
    QVERIFY(f.graphScroll->isHidden());
    // The graph gains 18 pixels, from 520 to 538, and loses them again when the scroll bar
    // returns.
    QCOMPARE(f.Graph->height(), H - 162);
    f.lstRange->setCurrentIndex(0);
    QCOMPARE(f.Graph->height(), H - 180);

    // The result map shortens the memo and sits below it.
    f.page<BacktestPage>().Image1->show();
    // Showing the map does not change the window's size, so the layout is applied by hand.
    f.FormResize();
    const BacktestPageLayout b = backtestPageLayout(h, true);
    QCOMPARE(f.page<BacktestPage>().Memo1->height(), b.memoHeight);
    // (The map lies on the scrolled sheet below the controls.)
    QCOMPARE(f.page<BacktestPage>().backtestScroll->y() + f.page<BacktestPage>().Image1->y(), b.memoHeight + 198);
    QVERIFY(b.memoHeight >= 88 && b.contentHeight >= h && b.contentHeight >= b.resultMapTop + 241);
    // The memo never gets shorter than 88: a page height of 531 gives exactly that, and lower
    // pages keep it. Above that it is 248 pixels shorter than without the map.
    QCOMPARE(std::max(88, h - 443), b.memoHeight);
}

void LayoutTest::nothingOverlapsOrLeavesTheWindow()
{
    FormFixture fx;
    TForm1& f = fx.form();
    QCOMPARE(layoutFaults(f), QString());
    // The smallest size is where controls crowd each other, the large one where the rules that
    // follow the width and height could drift apart.
    f.setOuterSize(QSize(kMinimumOuterWidth, kMinimumOuterHeight));
    QCOMPARE(layoutFaults(f), QString());
    f.setOuterSize(QSize(1600, 1000));
    QCOMPARE(layoutFaults(f), QString());
}

void LayoutTest::listBoxesShowWholeRows()
{
    FormFixture fx;
    TForm1& f = fx.form();
    const QList<ListBox*> lists = f.findChildren<ListBox*>();
    // Guards against a search that finds too few lists, which would let the loops below pass
    // without checking much.
    QVERIFY(lists.size() >= 10);
    for (const QSize size :
         {f.outerSize(), QSize(kMinimumOuterWidth, kMinimumOuterHeight), QSize(1400, 900), QSize(1003, 611)}) {
        f.setOuterSize(size);
        for (int page = 0; page < f.PageControl2->count(); ++page) {
            f.PageControl2->setCurrentIndex(page);
            // Lets pending resize and layout events run before the lists are measured.
            QApplication::processEvents();
            for (ListBox* list : lists) {
                if (!list->isVisible())
                    continue;
                // Whole rows fill the list's view; the box keeps the size of the layout rules.
                const int row = list->rowHeight();
                QVERIFY2(list->viewport()->height() % row == 0 && list->visibleRows() >= 1,
                         qPrintable(list->objectName()));
                // The space left over must be less than a row. With rows of 13 and 98 pixels
                // inside the frame, the view is 91 high, 7 rows, and 7 pixels stay unused.
                QVERIFY(list->height() - 2 * list->frameWidth() - list->viewport()->height() < row);
            }
        }
    }
    // Relies on 1003 by 611 being the last size in the list above.
    QCOMPARE(f.lstAllShares->height(), 611 - 150);
}

void LayoutTest::captionsFit()
{
    FormFixture fx;
    TForm1& f = fx.form();
    QStringList clipped;
    for (QWidget* w : shownControls(f)) {
        // Push and tool buttons are measured by their text. Check boxes are abstract buttons too,
        // but match neither cast and go on to the size hint test, which allows for the box beside
        // the text.
        if (auto* b =
                qobject_cast<QPushButton*>(w) ? static_cast<QAbstractButton*>(w) : qobject_cast<QToolButton*>(w)) {
            const int text = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
            // Asks for 8 pixels beyond the text, so a button 60 wide has room for 52. The shortcut
            // ampersand is removed first because it is not drawn.
            if (text + 8 > b->width())
                clipped << b->objectName();
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)) {
            if (w->sizeHint().width() > w->width())
                clipped
                    << QStringLiteral("%1 (%2 > %3)").arg(w->objectName()).arg(w->sizeHint().width()).arg(w->width());
        }
    }
    QCOMPARE(clipped.join(QStringLiteral(", ")), QString());
}

TRENDMILL_APP_TEST(LayoutTest)
#include "LayoutTest.moc"
