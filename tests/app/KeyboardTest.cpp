// The window from the keyboard: the Tab order, the price grid, the graph's
// shortcuts and changing pages.
#include "AppTest.h"
#include "FormFixture.h"
#include "app/charting/GraphView.h"
#include "app/screening/AveragesPage.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/LayoutTable.h"
#include "app/shell/PageControl.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using namespace trendmill;
using namespace trendmill::test;

namespace {

// The control that has the focus, as named in the layout (a spin box's inner
// edit counts as the spin box).
QWidget* focusedControl()
{
    QWidget* w = QApplication::focusWidget();
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    return w;
}

QString focusedName()
{
    QWidget* w = focusedControl();
    return w ? w->objectName() : QString();
}

void pressTab(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
}

// The window's controls by their layout names.
Controls controlsOf(TForm1& f)
{
    Controls c;
    for (const ControlSpec& s : layoutTable())
        if (auto* w = f.findChild<QWidget*>(QString::fromLatin1(s.name)))
            c.add(w);
    return c;
}

TForm1& activeForm(FormFixture& fx)
{
    TForm1& f = fx.form();
    f.activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&f);
    return f;
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void tabGoesInReadingOrderAndLeavesTheGrid();
    void theGridCursorStaysOnThePrices();
    void theGraphTakesTheFocusAndItsShortcuts();
    void ctrlTabChangesPages();
};

void KeyboardTest::tabGoesInReadingOrderAndLeavesTheGrid()
{
    FormFixture fx;
    TForm1& f = activeForm(fx);

    // From the search box: the shares list, the price grid (one Tab, not one
    // a day), the graph, and on below it.
    f.edtSearch->setFocus();
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        pressTab();
        visited << focusedName();
    }
    QCOMPARE(visited.mid(0, 3), (QStringList{"lstAllShares", "grdPrice", "Graph"}));
    QVERIFY(visited[3] == "graphScroll" || visited[3] == "lstRange");

    // Round the whole window: the visible, enabled controls in the order of
    // the layout's reading order, each once.
    QStringList expected;
    for (QWidget* w : keyboardOrder(controlsOf(f)))
        if (w->isVisibleTo(&f) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            expected << w->objectName();
    f.btnUpdate->setFocus();
    QStringList round{focusedName()};
    for (int i = 1; i < expected.size(); ++i) {
        pressTab();
        round << focusedName();
    }
    QCOMPARE(round, expected);
    pressTab();
    QCOMPARE(focusedName(), expected.front());
    // Shift+Tab goes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusedName(), expected.back());
}

void KeyboardTest::theGridCursorStaysOnThePrices()
{
    FormFixture fx;
    TForm1& f = activeForm(fx);
    QTableWidget* grid = f.grdPrice;
    grid->setFocus();
    const int last = grid->columnCount() - 1;
    QCOMPARE(grid->currentRow(), 1);
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(grid->currentRow(), 1);
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(grid->currentColumn(), last - 1);
    QCOMPARE(grid->currentRow(), 1);
    // A click on a date goes to its price.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, last)).center());
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->currentColumn(), last);
}

void KeyboardTest::theGraphTakesTheFocusAndItsShortcuts()
{
    FormFixture fx;
    TForm1& f = activeForm(fx);
    GraphView* g = f.Graph;
    f.lstAllShares->setFocus();
    QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(g->hasFocus());

    // Ctrl+C copies the graph, not the list's text.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->image().size(), g->size());
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    // Ctrl+N: the crossover price; Ctrl+F: the save dialog.
    QTest::keyClick(g, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(fx.prompts().messages.size(), size_t(1));
    QVERIFY(fx.prompts().messages[0].starts_with("Price threshold for crossover the next day is "));
    QTest::keyClick(g, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(fx.prompts().fileDialogs.size(), size_t(1));
    QCOMPARE(fx.prompts().fileDialogs[0].caption, std::string("Save graph to file"));
    // The arrows scroll it as its scroll bar does.
    const int at = f.graphScroll->value();
    QTest::keyClick(g, Qt::Key_Left);
    QCOMPARE(f.graphScroll->value(), at - 1);
    QTest::keyClick(g, Qt::Key_End);
    QCOMPARE(f.graphScroll->value(), at);

    // A saved picture never shows the focus.
    const QString path = QString::fromStdString((fx.root() / "g.bmp").string());
    fx.prompts().saveResults.push_back(path.toStdString());
    QTest::keyClick(g, Qt::Key_F, Qt::ControlModifier);
    const QImage saved(path);
    QCOMPARE(saved.size(), g->size());
    QCOMPARE(QColor(saved.pixel(2, g->height() / 2)), QColor(Qt::white));

    // Tab reaches it too.
    f.grdPrice->setFocus();
    pressTab();
    QVERIFY(g->hasFocus());
}

void KeyboardTest::ctrlTabChangesPages()
{
    FormFixture fx;
    TForm1& f = activeForm(fx);
    AveragesPage& averages = f.page<AveragesPage>();
    PageControl* pages = f.PageControl2;
    pages->setCurrentPage(averages.page);
    const int start = pages->currentIndex();
    QSpinBox* spin = averages.spnAverage1;
    spin->setFocus();
    const int value = spin->value();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), (start + 1) % pages->count());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(pages->currentIndex(), start);
    // Ctrl+Page Down and Up too, and a spin box does not take them as steps.
    spin->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), (start + 1) % pages->count());
    QCOMPARE(spin->value(), value);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), start);
    // Going round at the ends.
    pages->setCurrentIndex(0);
    f.edtSearch->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(pages->currentIndex(), pages->count() - 1);
}

TRENDMILL_APP_TEST(KeyboardTest)
#include "KeyboardTest.moc"
