/*
 * Drives the price grid, the Delisted page and the short-date parser with known input and compares
 * both the screen and the stored data. The editing tests fill the market CAL with a few
 * hand-written series, refresh the lists and click a share, then act through keys and buttons as a
 * user would. Answers to dialogs are queued before the key that opens them. An accepted change has
 * to reach the series, the market's modified mark and the Save button. The two layout tests use
 * the sample market instead, as they need more than a hundred days.
 */
#include "app/store/PriceGrid.h"

#include "AppTest.h"
#include "CraftedMarket.h"
#include "FormFixture.h"
#include "app/charting/GraphView.h"
#include "app/screening/HighLowPage.h"
#include "app/screening/MoversPage.h"
#include "app/screening/TTabListBox.h"
#include "app/shell/LayoutTable.h"
#include "app/shell/PageControl.h"
#include "app/store/DelistedPage.h"
#include "screening/HighsLows.h"
#include "screening/Selection.h"
#include "store/ShareEditing.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

using namespace trendmill;
using namespace trendmill::test;

namespace {

using Prices = std::vector<float>;

// The market CAL holds P1 (five prices) and P2 (the last two days) on the
// days 4, 6, 8, 10 and 12 March 2024; P1 is the current share.
struct GridFixture {
    // The order of the members matters: f is bound to the form that fx creates and cal is looked
    // up through fx, so fx has to be built first.
    FormFixture fx;
    TForm1& f;
    int cal;
    GridFixture() : f(fx.form()), cal(fx.slotOf("CAL"))
    {
        // P2 has two prices for five days. A shorter series is lined up with the latest days, so
        // 20 and 21 belong to 10 and 12 March.
        MarketSlot& m = craftMarket(f, cal, {2024, 3, 4}, 5, {{"P1", {10, 11, 12, 13, 14}}, {"P2", {20, 21}}});
        // Replaces the crafted days by 4, 6, 8, 10 and 12 March. The free days between them leave
        // room for inserting and changing dates.
        for (int i = 0; i < 5; ++i)
            m.days[size_t(i)] = encodeDayDate(4 + 2 * i, 3, 2024);
        // The list has to be rebuilt before P1 can be found and clicked in it.
        f.refreshLists();
        clickItem(f.lstAllShares, rowOf(f.lstAllShares, "P1"));
    }
    MarketSlot& market() { return f.store().slots[size_t(cal)]; }
    // Position 1 is P1 and 2 is P2. A series runs from its own first price, so P2 gives two values
    // and not five.
    Prices series(int position) { return market().series[size_t(position)].toVector(); }
    std::vector<std::string> dayTexts()
    {
        std::vector<std::string> out;
        for (DayDate d : market().days)
            out.push_back(formatDayDate(d));
        return out;
    }
};

// A date as the user types it in the locale's short form.
std::string typed(int year, int month, int day)
{
    // Uses the default locale, so the typed text suits whatever date format the test machine has.
    return QLocale().toString(QDate(year, month, day), QLocale::ShortFormat).toStdString();
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt then runs once
// for each row. The fixture is built inside the test itself, so a row does not see the changes of
// another.
class PriceGridTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void typedPriceIsStoredOnEnter_data();
    void typedPriceIsStoredOnEnter();
    void typedPriceRebuildsTheGraphAndThePriceLists();
    void insertDay_data();
    void insertDay();
    void editDateKeepsTheDaysInOrder();
    void deleteKeepsACarriedForwardShare();
    void combineFillsGapsFromTheLatestDayBackwards();
    void scrollingFillsTheColumnsInView();
    void wholeColumnsAtEverySize();
    void shortDatesWithTwoDigitYears();
};

void PriceGridTest::typedPriceIsStoredOnEnter_data()
{
    // The cell holds 12 before the typing, so the rows that expect 12 are those where the old
    // price must survive.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<float>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    QTest::newRow("half glyph") << QStringLiteral("12½") << int(Qt::Key_Return) << 12.5f << QStringLiteral("12½")
                                << false;
    QTest::newRow("decimals") << QStringLiteral("3.1") << int(Qt::Key_Enter) << 3.1f << QStringLiteral("3.10") << false;
    QTest::newRow("not a number") << QStringLiteral("abc") << int(Qt::Key_Return) << 12.0f << QStringLiteral("12")
                                  << true;
    // ½ is accepted as part of a number, but not with a letter after it.
    QTest::newRow("glyph alone") << QStringLiteral("½x") << int(Qt::Key_Return) << 12.0f << QStringLiteral("12")
                                 << true;
    // Escape drops the text without a message, unlike a price that cannot be read.
    QTest::newRow("escape") << QStringLiteral("99") << int(Qt::Key_Escape) << 12.0f << QStringLiteral("12") << false;
}

void PriceGridTest::typedPriceIsStoredOnEnter()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(float, stored);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    GridFixture g;
    QTableWidget* grid = g.f.grdPrice;
    QVERIFY(!g.f.btnSave->isEnabled());

    // Row 0 holds the dates and row 1 the prices; column 2 is 8 March, where P1 stands at 12.
    grid->setCurrentCell(1, 2);
    grid->editItem(grid->item(1, 2));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("12"));
    // keyClicks() adds to the text that is there, so the old price goes first.
    editor->clear();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key(key));

    QCOMPARE(g.series(1)[2], stored);
    QCOMPARE(grid->item(1, 2)->text(), shown);
    QCOMPARE(g.fx.prompts().errors.size(), size_t(refused ? 1 : 0));
    // Derived from the stored price, so the refused and escaped rows also demand an unmodified
    // market and a Save button that is off.
    const bool changed = stored != 12.0f;
    QCOMPARE(g.market().modified, changed);
    QCOMPARE(g.f.btnSave->isEnabled(), changed);
}

void PriceGridTest::typedPriceRebuildsTheGraphAndThePriceLists()
{
    GridFixture g;
    const HighLowPage& hl = g.f.page<HighLowPage>();
    const MoversPage& mv = g.f.page<MoversPage>();
    // Movers entries go through moversItemName() first, so that they can be compared with a bare
    // share name.
    auto names = [](const QListWidget* list) {
        QStringList out;
        for (const QString& item : itemsOf(list))
            out << QString::fromStdString(moversItemName(item.toStdString()));
        return out;
    };
    // Highs and lows of whole series: the window reads them in its one scan
    // of the prices for every page.
    hl.lstHighLowRange->setCurrentIndex(kHighLowRangeCount - 1);
    // P1 rose to its high on the last day.
    QVERIFY(itemsOf(hl.lstNearHigh).contains(QStringLiteral("P1")));
    QVERIFY(names(mv.lstRisers).contains(QStringLiteral("P1")));

    // The last price typed down to 5: a fall to a low, and the graph ends there.
    QTableWidget* grid = g.f.grdPrice;
    // Column 4 is the last of the five days. A 5 there is a fall from 13 and lies below the
    // earlier low of 10, so P1 has to change sides in both pairs of lists.
    grid->setCurrentCell(1, 4);
    grid->editItem(grid->item(1, 4));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("5"));
    QTest::keyClick(editor, Qt::Key_Return);

    QVERIFY(itemsOf(hl.lstNearLow).contains(QStringLiteral("P1")));
    QVERIFY(!itemsOf(hl.lstNearHigh).contains(QStringLiteral("P1")));
    QVERIFY(names(mv.lstFallers).contains(QStringLiteral("P1")));
    QVERIFY(!names(mv.lstRisers).contains(QStringLiteral("P1")));
    const GraphModel& m = g.f.Graph->model();
    QCOMPARE(m.window().last, 4);
    QCOMPARE(m.points()[4].price, 5.0f);
    QCOMPARE(grid->item(1, 4)->text(), QStringLiteral("5"));
}

void PriceGridTest::insertDay_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("newColumn"); // of P1, -1: nothing changes
    QTest::addColumn<Prices>("p1");
    QTest::addColumn<Prices>("p2");
    // An inserted day has the price 0, meaning none, in a series that reaches across it. P2 starts
    // on 10 March, so an earlier new day leaves it as it was.
    const Prices p1{10, 11, 12, 13, 14}, p2{20, 21};
    QTest::newRow("before every day") << QString::fromStdString(typed(2024, 3, 1)) << QString() << 0
                                      << Prices{0, 10, 11, 12, 13, 14} << p2;
    // 7 March falls between 6 March at index 1 and 8 March at index 2, so it takes index 2 and the
    // later days move up by one.
    QTest::newRow("between two days") << QString::fromStdString(typed(2024, 3, 7)) << QString() << 2
                                      << Prices{10, 11, 0, 12, 13, 14} << p2;
    // Both series run up to the last day, so both are extended: P1 to six values and P2 to three.
    QTest::newRow("after the last") << QString::fromStdString(typed(2024, 3, 13)) << QString() << 5
                                    << Prices{10, 11, 12, 13, 14, 0} << Prices{20, 21, 0};
    QTest::newRow("duplicate") << QString::fromStdString(typed(2024, 3, 6)) << "This date already exists." << -1 << p1
                               << p2;
    QTest::newRow("not a date") << "soon"
                                << "'soon' is not a valid date" << -1 << p1 << p2;
    // An empty answer ends the command without a message and without a change.
    QTest::newRow("empty") << "" << QString() << -1 << p1 << p2;
}

void PriceGridTest::insertDay()
{
    QFETCH(QString, answer);
    QFETCH(QString, error);
    QFETCH(int, newColumn);
    QFETCH(Prices, p1);
    QFETCH(Prices, p2);
    GridFixture g;
    const auto daysBefore = g.dayTexts();

    // The key handler opens the input dialog and takes its answer at once, so the answer is queued
    // before Ctrl+I.
    g.fx.prompts().inputs.push_back(answer.toStdString());
    g.f.grdPrice->setFocus();
    QTest::keyClick(g.f.grdPrice, Qt::Key_I, Qt::ControlModifier);

    QCOMPARE(g.fx.prompts().inputCaptions, std::vector<std::string>{"Insert price"});
    QCOMPARE(g.series(1), p1);
    QCOMPARE(g.series(2), p2);
    if (error.isEmpty())
        QVERIFY(g.fx.prompts().errors.empty());
    else
        QCOMPARE(g.fx.prompts().errors, std::vector<std::string>{error.toStdString()});
    // Refused and empty answers end here, with the same days as before and the market unmarked.
    if (newColumn < 0) {
        QCOMPARE(g.dayTexts(), daysBefore);
        QVERIFY(!g.market().modified);
        return;
    }
    QCOMPARE(g.market().days.size(), size_t(6));
    QVERIFY(std::is_sorted(g.market().days.begin(), g.market().days.end()));
    QVERIFY(g.market().modified);
    QVERIFY(g.f.btnSave->isEnabled());
    // The new day shows no price, ready to be typed in.
    QCOMPARE(g.f.grdPrice->columnCount(), 6);
    // Cells get their items when they come into view, so the new column is scrolled to before its
    // item is read; item() could give null otherwise.
    g.f.grdPrice->scrollTo(g.f.grdPrice->model()->index(1, newColumn));
    QCOMPARE(g.f.grdPrice->item(1, newColumn)->text(), QStringLiteral("-"));
    QCOMPARE(g.f.grdPrice->item(0, newColumn)->text().toStdString(), formatDayDate(g.market().days[size_t(newColumn)]));
}

void PriceGridTest::editDateKeepsTheDaysInOrder()
{
    GridFixture g;
    QTableWidget* grid = g.f.grdPrice;
    const auto before = g.dayTexts();

    // Column 1 is 6 March; 9 March would come after 8 March.
    grid->setCurrentCell(1, 1);
    g.fx.prompts().inputs.push_back(typed(2024, 3, 9));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(g.fx.prompts().inputCaptions, std::vector<std::string>{"Edit date"});
    QCOMPARE(g.fx.prompts().errors.size(), size_t(1));
    // The message has to name the two neighbours that bound the new date.
    QVERIFY(g.fx.prompts().errors[0].find("4-Mar-24") != std::string::npos);
    QVERIFY(g.fx.prompts().errors[0].find("8-Mar-24") != std::string::npos);
    QCOMPARE(g.dayTexts(), before);
    QVERIFY(!g.market().modified);

    grid->setCurrentCell(1, 1);
    // 7 March lies between the neighbours 4 and 8 March, so the date is changed in place and the
    // number of days stays five.
    g.fx.prompts().inputs.push_back(typed(2024, 3, 7));
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(g.dayTexts(), (std::vector<std::string>{"4-Mar-24", "7-Mar-24", "8-Mar-24", "10-Mar-24", "12-Mar-24"}));
    QVERIFY(g.market().modified);
    QVERIFY(g.f.btnSave->isEnabled());
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("7-Mar-24"));
}

void PriceGridTest::deleteKeepsACarriedForwardShare()
{
    FormFixture fx;
    TForm1& f = fx.form();
    const int cal = fx.slotOf("CAL");
    // The last argument makes the first two shares delisted. OLD1 has no price after the first
    // day. OLD2 ends in -6, the price 6 of the day before with its sign turned, and this is the
    // share that the deletion has to keep.
    craftMarket(f, cal, {2024, 3, 4}, 3, {{"OLD1", {5, 0, 0}}, {"OLD2", {5, 6, -6}}, {"NEW1", {1, 2, 3}}}, 2);
    f.refreshLists();
    DelistedPage& d = f.page<DelistedPage>();
    f.PageControl2->setCurrentPage(d.page);

    QTest::mouseClick(d.btnSelectAll, Qt::LeftButton);
    QCOMPARE(d.lstDelisted->selectedItems().size(), d.lstDelisted->count());
    QVERIFY(!d.btnSelectAll->isEnabled());
    QVERIFY(d.btnDelete->isEnabled());

    // A plain click replaces the selection of everything, and the click with Ctrl adds the second
    // share. Combine works from one old share, so it is off with two.
    clickItem(d.lstDelisted, rowOf(d.lstDelisted, "OLD1"));
    clickItem(d.lstDelisted, rowOf(d.lstDelisted, "OLD2"), Qt::ControlModifier);
    QCOMPARE(d.lstDelisted->selectedItems().size(), 2);
    QVERIFY(!d.btnCombine->isEnabled());

    QTest::mouseClick(d.btnDelete, Qt::LeftButton);
    QCOMPARE(rowOf(d.lstDelisted, "OLD1"), -1);
    QVERIFY(rowOf(d.lstDelisted, "OLD2") >= 0);
    QCOMPARE(rowOf(f.lstAllShares, "OLD1"), -1);
    const MarketSlot& m = f.store().slots[size_t(cal)];
    // One of two delisted shares is left. The count of 3 below includes the index series: four
    // series less OLD1.
    QCOMPARE(m.delisted, uint16_t(1));
    QCOMPARE(m.shareCount(), 3);
    QVERIFY(m.modified);
    QVERIFY(f.btnSave->isEnabled());
    QVERIFY(!d.btnDelete->isEnabled());
    QCOMPARE(d.lblDelisted->text(), QStringLiteral("Delisted? (%1)").arg(d.lstDelisted->count()));
}

void PriceGridTest::combineFillsGapsFromTheLatestDayBackwards()
{
    FormFixture fx;
    TForm1& f = fx.form();
    const int cal = fx.slotOf("CAL");
    // OLD1 has prices for the two days before NEW1 starts. NEW1 also has a gap at index 3, where
    // OLD1 has nothing to give, and no price on the last day.
    craftMarket(f, cal, {2024, 3, 4}, 6,
                {{"OLD1", {1, 2, 0, 0, 0, 0}}, {"OLD2", {4, 4, 4, 0, 0, 0}}, {"NEW1", {0, 0, 7, 0, 9, 0}}}, 2);
    f.refreshLists();
    DelistedPage& d = f.page<DelistedPage>();
    f.PageControl2->setCurrentPage(d.page);

    clickItem(d.lstDelisted, rowOf(d.lstDelisted, "OLD1"));
    QVERIFY(!d.btnCombine->isEnabled());
    // Not into an index series.
    clickItem(f.lstAllShares, rowOf(f.lstAllShares, "^CAL"));
    QVERIFY(!d.btnCombine->isEnabled());
    clickItem(f.lstAllShares, rowOf(f.lstAllShares, "NEW1"));
    QVERIFY(d.btnCombine->isEnabled());

    // From the last day backwards, index 5 has no later price and stays 0, 4 keeps 9, 3 takes the
    // 9 from 4, 2 keeps 7, and 1 and 0 take 2 and 1 from OLD1.
    QTest::mouseClick(d.btnCombine, Qt::LeftButton);
    const MarketSlot& m = f.store().slots[size_t(cal)];
    // Each gap takes the old share's price of that day, or else the next day's price.
    QCOMPARE(m.series[3].toVector(), (Prices{1, 2, 7, 9, 9, 0}));
    // The old share is just the source and keeps its own prices.
    QCOMPARE(m.series[1].toVector(), (Prices{1, 2, 0, 0, 0, 0}));
    QVERIFY(!d.btnCombine->isEnabled());
    QVERIFY(m.modified);
    QVERIFY(f.btnSave->isEnabled());
    QCOMPARE(f.grdPrice->item(1, 3)->text(), QStringLiteral("9"));
}

void PriceGridTest::scrollingFillsTheColumnsInView()
{
    FormFixture fx;
    TForm1& f = fx.form();
    QTableWidget* grid = f.grdPrice;
    const int columns = grid->columnCount();
    QVERIFY(columns > 100);
    // Counts the columns of the price row that have an item; item() is null for a cell that has
    // not been filled.
    auto filled = [&] {
        int n = 0;
        for (int c = 0; c < columns; ++c)
            n += grid->item(1, c) != nullptr;
        return n;
    };
    // The latest days are in view and only they hold texts.
    const int inView = filled();
    QVERIFY(inView > 0 && inView < 20);
    QVERIFY(grid->item(1, columns - 1));
    QVERIFY(!grid->item(1, 0));

    grid->horizontalScrollBar()->setValue(0);
    QVERIFY(grid->item(1, 0));
    QVERIFY(grid->item(0, 0));
    const ShareRef share{f.currentShare().slot, f.currentShare().position};
    QCOMPARE(grid->item(0, 0)->text().toStdString(), priceGridDateText(f.store(), share, 0));
    QCOMPARE(grid->item(1, 0)->text().toStdString(), priceGridPriceText(f.store(), share, 0));
    // The columns filled at the latest days may keep their texts, so two views of columns are
    // allowed, and one more. Filling the columns passed over on the way would exceed this.
    QVERIFY(filled() <= 2 * inView + 1);
}

void PriceGridTest::wholeColumnsAtEverySize()
{
    FormFixture fx;
    TForm1& f = fx.form();
    QTableWidget* grid = f.grdPrice;
    const int columns = grid->columnCount();
    QVERIFY(columns > 100);
    // Besides the starting size there are the smallest one, a large one and an uneven one, so the
    // column width cannot depend on a view that happens to divide evenly.
    for (const QSize size :
         {f.outerSize(), QSize(kMinimumOuterWidth, kMinimumOuterHeight), QSize(1400, 900), QSize(1017, 613)}) {
        f.setOuterSize(size);
        // Lets the resize reach the grid before it is measured.
        QApplication::processEvents();
        const int view = grid->viewport()->width();
        // At the latest day: the columns in view start at the grid's left
        // edge and end at its right edge, none cut.
        const int first = grid->columnAt(0);
        QCOMPARE(grid->columnViewportPosition(first), 0);
        // Position plus width is the right edge of the last column. Where it equals the width of
        // the view, there is neither a gap nor a cut column.
        QCOMPARE(grid->columnViewportPosition(columns - 1) + grid->columnWidth(columns - 1), view);
        // Columns may be stretched to fill the view, but not made narrower than a long date text.
        QVERIFY(grid->columnWidth(first) >= grid->fontMetrics().horizontalAdvance(QStringLiteral("22-Dec-22")));
        // Scrolled back a day, the first column in view is whole too.
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->value() - 1);
        QCOMPARE(grid->columnViewportPosition(grid->columnAt(0)), 0);
        // Brings the grid back to the latest day after the scroll, which is where the checks for
        // the next size begin.
        f.populatePriceGrid();
    }
}

void PriceGridTest::shortDatesWithTwoDigitYears()
{
    const QLocale us(QLocale::English, QLocale::UnitedStates); // M/d/yy
    const QLocale de(QLocale::German, QLocale::Germany);       // dd.MM.yy
    // A case without a date is a text that has to be refused.
    struct Case {
        QLocale locale;
        const char* text;
        std::optional<CivilDate> date;
    } cases[] = {
        {us, "3/7/24", CivilDate{2024, 3, 7}},
        {us, "3/7/1999", CivilDate{1999, 3, 7}},
        {us, "3/7/80", CivilDate{1980, 3, 7}},
        {us, "2/30/24", std::nullopt},
        {us, "soon", std::nullopt},
        {de, "07.03.24", CivilDate{2024, 3, 7}},
        {de, " 07.03.2024 ", CivilDate{2024, 3, 7}},
        {de, "3/7/24", std::nullopt},
    };
    for (const Case& c : cases) {
        // With 2026 given, 24 is read as 2024 and 80 as 1980, while 1999 is taken as written. The
        // separators have to fit the locale, so 3/7/24 passes for the United States and fails for
        // Germany; blanks around the text are ignored.
        const std::optional<CivilDate> got = parseShortDate(QString::fromLatin1(c.text), c.locale, 2026);
        // Two empty optionals compare equal, which covers the refused texts. On a failure the text
        // itself is printed, to show which case it was.
        QVERIFY2(got == c.date, c.text);
    }
}

TRENDMILL_APP_TEST(PriceGridTest)
#include "PriceGridTest.moc"
