/*
 * Drives the price graph through the window's controls and compares its model, labels, scroll bar,
 * tip and output files with worked values. The helpers put a share or a made-up series into the
 * current share and refresh the graph, and scripted dialogs stand in for the print and colour
 * dialogs. A test selects its share first, because the window of days, the averages and the tip
 * are worked out from that series; the colour test needs none.
 */
#include "AppTest.h"
#include "FormFixture.h"
#include "app/backtest/BacktestPage.h"
#include "app/charting/GraphDialogs.h"
#include "app/charting/GraphView.h"
#include "app/screening/AveragesPage.h"
#include "app/shell/PageControl.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace trendmill;
using namespace trendmill::test;

namespace {

// Dialogs that answer from the test: the print dialog prints to a PDF file,
// the colour dialog picks a set colour.
struct ScriptedGraphDialogs : GraphDialogs {
    QString pdfPath;
    std::optional<QColor> colour;
    bool print(QPrinter& printer, QWidget*) override
    {
        // No path set plays the user cancelling the dialog.
        if (pdfPath.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    }
    std::optional<QColor> chooseColour(const QColor&, QWidget*) override { return colour; }
};

ScriptedGraphDialogs& scriptDialogs(TForm1& f)
{
    // The graph takes ownership, so the reference is taken before the move and holds for as long
    // as the graph keeps these dialogs.
    auto d = std::make_unique<ScriptedGraphDialogs>();
    ScriptedGraphDialogs& ref = *d;
    f.Graph->setDialogs(std::move(d));
    return ref;
}

// Makes share `position` of the first loaded market current, as selecting it does.
void selectShare(TForm1& f, int position = 0)
{
    // Needs at least one loaded market, since the search ends at the first slot in use.
    const MarketStore& store = f.store();
    int slot = 0;
    while (store.slots[size_t(slot)].isFree())
        ++slot;
    CurrentShare& c = f.currentShare();
    c.slot = slot;
    c.position = position;
    c.name = store.displayName(slot, position);
    c.selected = true;
    // Comes last, after all fields of the current share are set, so that the graph reads a
    // complete selection.
    f.Graph->refreshGraphSelection();
}

// A share whose series is replaced by these prices (right-aligned to its days).
void selectPrices(TForm1& f, std::vector<float> prices)
{
    // The share is selected first to learn its slot and position. The swap of prices goes straight
    // into the store, which the graph does not hear of, hence the second refresh.
    selectShare(f, 1);
    CurrentShare& c = f.currentShare();
    f.store().slots[size_t(c.slot)].series[size_t(c.position)] = std::move(prices);
    f.Graph->refreshGraphSelection();
}

// Finds the action by its object name and gives null when no action bears it, so the spelling has
// to match exactly.
QAction* action(TForm1& f, const char* name)
{
    return f.findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

class GraphTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void rangeAndScrollBarSetTheWindow();
    void averagesFollowTheControlsAndThePage();
    void tipShowsThePointUnderTheMouse();
    void savesAndCopiesThePicture();
    void printsToAPdfFile();
    void crossoverMessage();
    void colourMenu();
};

void GraphTest::rangeAndScrollBarSetTheWindow()
{
    FormFixture fx;
    TForm1& f = fx.form();
    selectShare(f);
    const GraphModel& m = f.Graph->model();
    const int L = m.seriesLength();
    // The longest limited range below goes back 2520 days from the last one, so a shorter series
    // would be cut and the expected first days would not hold.
    QVERIFY(L > 2600);
    QAction* crossover = action(f, "Nextdaycrossoverprice1");

    struct Row {
        int range;
        int first;
        bool scrollShown;
    };
    // Measured while the scroll bar is shown; without the bar the graph is expected to be 18
    // pixels higher.
    const int graphHeight = f.Graph->height();
    for (const Row& r :
         {Row{0, L - 1 - 21, true}, Row{6, L - 1 - 2520, true}, Row{7, 0, false}, Row{3, L - 1 - 252, true}}) {
        f.lstRange->setCurrentIndex(r.range);
        QCOMPARE(m.window().first, r.first);
        QCOMPARE(m.window().last, L - 1);
        QCOMPARE(f.graphScroll->isHidden(), !r.scrollShown);
        QCOMPARE(f.Graph->height(), graphHeight + (r.scrollShown ? 0 : 18));
        if (r.scrollShown) {
            // The bar's value is the index of the last day shown, and its minimum is the length of
            // the range, which puts the first day at 0. With L = 2700 and range 6 the window is
            // 179 to 2699 and the bar runs from 2520 to 2699.
            QCOMPARE(f.graphScroll->minimum(), L - 1 - r.first);
            QCOMPARE(f.graphScroll->maximum(), L - 1);
            QCOMPARE(f.graphScroll->value(), L - 1);
            QCOMPARE(f.graphScroll->pageStep(), L - 1 - r.first);
        }
        QVERIFY(crossover->isEnabled());
    }

    // "1 year": scrolling back moves the window and disables the crossover
    // price until the bar is back at its right end.
    f.graphScroll->setValue(L - 101);
    QCOMPARE(m.window().last, L - 101);
    QCOMPARE(m.window().first, L - 101 - 252);
    QVERIFY(!crossover->isEnabled());
    // One day short of the end is enough to keep the action disabled.
    f.graphScroll->setValue(L - 2);
    QVERIFY(!crossover->isEnabled());
    f.graphScroll->setValue(L - 1);
    QVERIFY(crossover->isEnabled());

    // Another share goes back to its right end.
    f.graphScroll->setValue(L - 101);
    // Position 0 holds the index series and the delisted block follows it, so this is the first
    // share after that block.
    selectShare(f, f.store().slots[size_t(f.currentShare().slot)].delisted + 1);
    QVERIFY(m.seriesLength() > 0);
    QCOMPARE(m.window().last, m.seriesLength() - 1);
    QCOMPARE(f.graphScroll->value(), m.seriesLength() - 1);
    QVERIFY(crossover->isEnabled());

    // A series shorter than the range shows all of it and cannot scroll.
    selectPrices(f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Ten prices end at index 9, and going back 21 days stops at 0. The bar's minimum and maximum
    // are then both 9, which leaves it nowhere to move.
    f.lstRange->setCurrentIndex(0);
    QCOMPARE(m.window().first, 0);
    QCOMPARE(m.window().last, 9);
    QCOMPARE(f.graphScroll->minimum(), 9);
    QCOMPARE(f.graphScroll->maximum(), 9);
}

void GraphTest::averagesFollowTheControlsAndThePage()
{
    FormFixture fx;
    TForm1& f = fx.form();
    selectShare(f);
    AveragesPage& av = f.page<AveragesPage>();
    BacktestPage& bt = f.page<BacktestPage>();

    struct Row {
        int spin1, spin2;
        int a, b;
        bool avg1Shown, avg2Shown;
        const char* caption1;
    };
    // The shorter period becomes a, whichever box it is in: 50 and 10 give a = 10, b = 50. Equal
    // periods leave a single average, so 20 and 20 give a = 1, b = 20, and the first label then
    // names the 20-day one. A period of 1 has no label, so 1 and 1 show none.
    for (const Row& r : {Row{50, 10, 10, 50, true, true, "10-day"}, Row{20, 20, 1, 20, true, false, "20-day"},
                         Row{1, 1, 1, 1, false, false, nullptr}}) {
        av.spnAverage1->setValue(r.spin1);
        av.spnAverage2->setValue(r.spin2);
        QCOMPARE(f.Graph->model().averaging().a, r.a);
        QCOMPARE(f.Graph->model().averaging().b, r.b);
        // isVisible is true only if the parents are shown too, which start() has seen to.
        QCOMPARE(f.lblAvg1->isVisible(), r.avg1Shown);
        QCOMPARE(f.lblAvg2->isVisible(), r.avg2Shown);
        if (r.caption1)
            QCOMPARE(f.lblAvg1->text(), QString::fromLatin1(r.caption1));
    }

    QTest::mouseClick(av.optExp, Qt::LeftButton);
    QCOMPARE(f.Graph->model().averaging().kind, AverageKind::Exponential);

    // The Backtest page's periods while it is open, the Averages page's after.
    bt.spnTestAv1->setValue(30);
    bt.spnTestAv2->setValue(30);
    // Both periods were set while the page was closed; opening it brings them in. The kind goes
    // back to Simple although the Averages page is still set to exponential, so the pages keep
    // separate settings.
    f.PageControl2->setCurrentPage(bt.page);
    QCOMPARE(f.Graph->model().averaging().b, 30);
    QCOMPARE(f.Graph->model().averaging().kind, AverageKind::Simple);
    QVERIFY(!bt.btnGetResults->isEnabled());
    f.PageControl2->setCurrentPage(av.page);
    // The 1 comes from the last row of the table above, still in the boxes of the Averages page.
    QCOMPARE(f.Graph->model().averaging().b, 1);
    QCOMPARE(f.Graph->model().averaging().kind, AverageKind::Exponential);
}

void GraphTest::tipShowsThePointUnderTheMouse()
{
    FormFixture fx;
    TForm1& f = fx.form();
    selectShare(f);
    f.page<AveragesPage>().spnAverage1->setValue(2);
    f.page<AveragesPage>().spnAverage2->setValue(3);
    f.lstRange->setCurrentIndex(0);
    GraphView* g = f.Graph;
    const GraphModel& m = g->model();
    // The series is right-aligned to the market's days, so its index is counted from the end. With
    // 3000 days, 2900 prices and a first index of 2878, 22 prices remain and the day is 3000 - 22
    // = 2978.
    const std::string firstDay = formatDayDate(m.days()[m.days().size() - size_t(m.seriesLength() - m.window().first)]);

    QTest::mousePress(g, Qt::LeftButton, {}, QPoint(48, 100));
    QCOMPARE(g->tipLines().size(), 2);
    QCOMPARE(g->tipLines()[0], QString::fromStdString(firstDay));
    // The press at (48, 100) puts the box 24 pixels below the pointer and 16 to its left.
    QCOMPARE(g->tipRect()->top, 124);
    QCOMPARE(g->tipRect()->left, 32);
    {
        // The tip is a box with a black border, filled, so that it reads over
        // the grid lines and the price line.
        const QImage shown = g->grab().toImage();
        const TipRect r = *g->tipRect();
        const QColor fill = g->palette().color(QPalette::ToolTipBase);
        for (const QPoint corner : {QPoint(r.left, r.top), QPoint(r.left + r.width - 1, r.top + r.height - 1)})
            QCOMPARE(QColor(shown.pixel(corner)), QColor(Qt::black));
        // Looks down the column just inside the left border, leaving out the top and bottom border
        // rows: a tip 30 pixels high has 28 filled ones.
        int filled = 0;
        for (int y = r.top + 1; y < r.top + r.height - 1; ++y)
            filled += QColor(shown.pixel(r.left + 1, y)) == fill;
        QCOMPARE(filled, r.height - 2);
    }

    // Ctrl adds the averages; near the bottom the tip goes above the pointer,
    // near the right edge it ends at the graph's edge.
    QMouseEvent move(QEvent::MouseMove, QPointF(g->width() - 20, g->height() - 20), g->mapToGlobal(QPointF(0, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    // Built by hand because QTest::mouseMove takes no modifiers; the event needs Ctrl and a left
    // button that is still held.
    QApplication::sendEvent(g, &move);
    QCOMPARE(g->tipLines().size(), 3);
    QVERIFY(g->tipLines()[2].startsWith(QLatin1Char('(')) && g->tipLines()[2].contains(QLatin1Char(',')));
    // On a graph 300 pixels high the pointer is at y = 280 and the tip starts at 240.
    QCOMPARE(g->tipRect()->top, g->height() - 20 - 42 + 2);
    QCOMPARE(g->tipRect()->left + g->tipRect()->width, g->width());

    QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(!g->tipRect());

    // In help-on-click mode a press shows the graph's topic and no tip.
    f.btnHint->setChecked(true);
    QTest::mousePress(g, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(shownTopic(f), QStringLiteral("ctx160.html"));
    QVERIFY(!g->tipRect());
    QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(100, 100));
}

void GraphTest::savesAndCopiesThePicture()
{
    FormFixture fx;
    TForm1& f = fx.form();
    selectShare(f);
    const QString dir = QString::fromStdString(fx.root().string());
    const QSize size = f.Graph->size();

    struct Row {
        const char* name;
        const char* format; // what the file decodes as; null: refused
    };
    // The extension decides in any letter case.
    for (const Row& r : {Row{"g.jpg", "jpeg"}, Row{"g.bmp", "bmp"}, Row{"g.png", nullptr}, Row{"h.JPG", "jpeg"},
                         Row{"h.Jpeg", "jpeg"}, Row{"h.jpeg", "jpeg"}, Row{"h.BMP", "bmp"}, Row{"g", nullptr}}) {
        const QString path = dir + QLatin1Char('/') + QString::fromLatin1(r.name);
        // Cleared for each row, so that the checks below see only the errors of this save.
        fx.prompts().errors.clear();
        // Queued before the action is triggered, as the save dialog takes its answer from here.
        fx.prompts().saveResults.push_back(path.toStdString());
        action(f, "Savegraphtofile1")->trigger();
        if (!r.format) {
            QCOMPARE(fx.prompts().errors,
                     std::vector<std::string>{"Could not save graph. Please use an extension of either bmp or jpg."});
            // A refused name must leave no file behind.
            QVERIFY(!QFile::exists(path));
            continue;
        }
        QVERIFY(fx.prompts().errors.empty());
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray(r.format));
        const QImage image = reader.read();
        QCOMPARE(image.size(), size);
        // The picture is the graph: white inside, the black edge line at the left.
        QVERIFY(qGray(image.pixel(size.width() / 2, 2)) > 240);
        QVERIFY(qGray(image.pixel(0, size.height() / 2)) < 40);
    }

    action(f, "Copygraphtoclipboard1")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->image().size(), size);
}

void GraphTest::printsToAPdfFile()
{
    FormFixture fx;
    TForm1& f = fx.form();
    selectShare(f);
    ScriptedGraphDialogs& dialogs = scriptDialogs(f);
    // A path makes the scripted print dialog accept and send the output to this file.
    dialogs.pdfPath = QString::fromStdString((fx.root() / "graph.pdf").string());
    action(f, "Printgraph1")->trigger();
    QVERIFY(fx.prompts().errors.empty());
    QFile pdf(dialogs.pdfPath);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.size() > 1000);
    // The signature that a PDF file starts with; the file must really be a PDF, whatever its name
    // says.
    QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
}

void GraphTest::crossoverMessage()
{
    FormFixture fx;
    TForm1& f = fx.form();
    AveragesPage& av = f.page<AveragesPage>();
    selectPrices(f, {10, 12, 14});
    av.spnAverage1->setValue(2);
    av.spnAverage2->setValue(3);
    QAction* crossover = action(f, "Nextdaycrossoverprice1");
    crossover->trigger();
    // The price x at which tomorrow's averages meet: (14 + x) / 2 = (12 + 14 + x) / 3, so 42 + 3x
    // = 52 + 2x and x = 10.
    QCOMPARE(fx.prompts().messages.back(), std::string("Price threshold for crossover the next day is 10"));

    // A longer average without a value says so.
    av.spnAverage2->setValue(5);
    // Three prices cannot fill a 5-day average, so a message gives the reason in place of a price.
    crossover->trigger();
    QCOMPARE(fx.prompts().messages.back(),
             std::string("There is no crossover price: the 5-day average needs at least 5 prices."));
}

void GraphTest::colourMenu()
{
    FormFixture fx;
    TForm1& f = fx.form();
    ScriptedGraphDialogs& dialogs = scriptDialogs(f);
    auto colourOf = [](QLabel* l) { return l->palette().color(QPalette::WindowText); };

    // The colour menu acts on the label it opened on.
    QTest::mouseClick(f.lblAvg2, Qt::RightButton, {}, QPoint(2, 2));
    QVERIFY(f.ColourMenu->isVisible());
    // The menu is closed before its action is triggered, so the label it opened on has to be
    // remembered beyond that.
    f.ColourMenu->hide();
    dialogs.colour = QColor(0, 128, 0);
    action(f, "Changecolour1")->trigger();
    QCOMPARE(colourOf(f.lblAvg2), QColor(0, 128, 0));
    // The line in the graph takes the colour of its label.
    QCOMPARE(f.Graph->style().avg2, QColor(0, 128, 0));

    // The label's own background colour is refused.
    dialogs.colour = f.lblAvg2->palette().color(f.lblAvg2->backgroundRole());
    // Text in the colour of its background could not be read, so the choice is dropped and the
    // earlier green stays.
    action(f, "Changecolour1")->trigger();
    QCOMPARE(colourOf(f.lblAvg2), QColor(0, 128, 0));

    action(f, "Returntodefaultcolour1")->trigger();
    QCOMPARE(colourOf(f.lblAvg2), QColor(Qt::blue));
}

TRENDMILL_APP_TEST(GraphTest)
#include "GraphTest.moc"
