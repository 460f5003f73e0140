/*
 * Checks the edits a user makes to stored share prices and days, and the texts a price grid shows
 * for them. Each case builds a small MarketStore in memory, calls one function on it and compares
 * the series, the days, the modified flag and any error text. The cases rest on series being
 * aligned to the last day: a series shorter than the list of days lacks the oldest ones, so column
 * 0 of a share need not be day 0 of its market. A refused edit has to leave the data and the
 * modified flag as they were.
 */
#include "store/ShareEditing.h"

#include "common/Text.h"
#include "core/screening/StoreFixture.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

using testing::addMarket;
using testing::addShare;
using testing::calendarDays;
using Prices = std::vector<float>;

// The percentage is the last price over the one before it, rounded to a whole number, less 100:
// 103 after 100 gives +3%. Signs are ignored, so -100 and -103 read the same as 100 and 103. With
// no earlier price, or an earlier price of 0, the change is 0%. A last price of 0 gives the
// delisted mark even outside the delisted block.
TEST(PriceGridTitle, ShowsTheChangeOnTheDayOrTheDelistedMark)
{
    struct Case {
        const char* name;
        Prices prices;
        bool delisted;
        const char* title;
    } cases[] = {
        {"XYZ", {100, 103}, false, "XYZ (+3% @ 103)"},   {"XYZ", {200, 198}, false, "XYZ (-1% @ 198)"},
        {"XYZ", {200, 199}, false, "XYZ (0% @ 199)"}, // 99.5 rounds to the even 100
        {"XYZ", {50}, false, "XYZ (0% @ 50)"},           {"XYZ", {0, 12.5f}, false, "XYZ (0% @ 12\xC2\xBD)"},
        {"XYZ", {200, 201}, false, "XYZ (0% @ 201)"},  // 100.5 rounds to 100
        {"XYZ", {200, 203}, false, "XYZ (+2% @ 203)"}, // 101.5 rounds to 102
        {"XYZ", {-100, -103}, false, "XYZ (+3% @ 103)"}, {"XYZ", {100, 0}, false, "XYZ (Delisted?)"},
        {"XYZ", {100, 103}, true, "XYZ (Delisted?)"},    {"A&B", {100, 103}, false, "A&&B (+3% @ 103)"},
    };
    for (const auto& c : cases) {
        MarketStore s;
        MarketSlot& m = addMarket(s, "M", calendarDays({2020, 1, 1}, 2));
        addShare(m, "^M", {1, 1});
        addShare(m, c.name, c.prices);
        // The index holds position 0 and the delisted block follows it, so a count of 1 puts the
        // tested share, at position 1, inside the block.
        m.delisted = c.delisted ? 1 : 0;
        EXPECT_EQ(priceGridTitle(s, {0, 1}, c.name), c.title) << c.name;
        // The plain title differs only in keeping a single ampersand, so the expected text is
        // derived from the same table: A&&B becomes A&B.
        EXPECT_EQ(priceGridPlainTitle(s, {0, 1}, c.name), replaceAll(c.title, "&&", "&")) << c.name;
    }
}

TEST(PriceGrid, CellTextsFollowTheRightAlignedSeries)
{
    MarketStore s;
    MarketSlot& m = addMarket(s, "M", calendarDays({2007, 3, 3}, 4));
    addShare(m, "^M", {1, 1, 1, 1});
    // Three prices against four days, 3 to 6 March: column 0 falls on the 4th, and column 3 lies
    // past the end and gives an empty date.
    addShare(m, "S", {0, -3, 12.3f});
    const ShareRef share{0, 1};
    EXPECT_EQ(priceGridColumnCount(s, share), 3);
    EXPECT_EQ(priceGridDateText(s, share, 0), "4-Mar-07");
    EXPECT_EQ(priceGridDateText(s, share, 2), "6-Mar-07");
    EXPECT_EQ(priceGridDateText(s, share, 3), "");
    EXPECT_EQ(priceGridPriceText(s, share, 0), "-");
    // A negative price shows as a dash, just like a 0.
    EXPECT_EQ(priceGridPriceText(s, share, 1), "-");
    EXPECT_EQ(priceGridPriceText(s, share, 2), "12.30");
    EXPECT_EQ(priceGridPriceText(s, share, 2, ','), "12,30");
}

TEST(PriceEditing, StoresATypedPriceOrRefusesIt)
{
    MarketStore s;
    MarketSlot& m = addMarket(s, "M", calendarDays({2020, 1, 1}, 2));
    addShare(m, "S", {1, 2});
    EditOutcome r = storeTypedPrice(s, {0, 0}, 1, "12\xC2\xBD");
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(s.slots[0].series[0], (Prices{1, 12.5f}));
    EXPECT_EQ(priceGridPriceText(s, {0, 0}, 1), "12\xC2\xBD");
    EXPECT_TRUE(s.slots[0].modified);

    // Cleared after the successful edit above, so that the check below can tell whether a refusal
    // sets it again.
    s.slots[0].modified = false;
    // The last text is a well-formed number but too large for a float, so it must be refused
    // rather than stored as infinity.
    for (const char* bad : {"abc", "", "12x", "1e999"}) {
        r = storeTypedPrice(s, {0, 0}, 0, bad);
        EXPECT_TRUE(r.refused()) << bad;
        EXPECT_FALSE(r.changed);
    }
    EXPECT_EQ(s.slots[0].series[0], (Prices{1, 12.5f}));
    EXPECT_FALSE(s.slots[0].modified);
}

// Days 2, 4 and 6 March 2007; a full series and one that starts on the 4th.
MarketStore threeDays()
{
    MarketStore s;
    MarketSlot& m =
        addMarket(s, "M", {encodeDayDate(2, 3, 2007), encodeDayDate(4, 3, 2007), encodeDayDate(6, 3, 2007)});
    // The free day between neighbouring dates leaves room to insert or move a day. NEWER has
    // prices on the 4th and 6th, LAST on the 6th alone.
    addShare(m, "FULL", {1, 2, 3});
    addShare(m, "NEWER", {5, 6});
    addShare(m, "LAST", {7});
    return s;
}

TEST(InsertDay, PutsTheDayInOrderWithNoPrice)
{
    struct Case {
        CivilDate date;
        std::vector<int> days; // days of March after the insert
        Prices full, newer, last;
    } cases[] = {
        // A series reaching back to the day after the new one gets a 0 too.
        {{2007, 3, 1}, {1, 2, 4, 6}, {0, 1, 2, 3}, {5, 6}, {7}},
        {{2007, 3, 3}, {2, 3, 4, 6}, {1, 0, 2, 3}, {0, 5, 6}, {7}},
        {{2007, 3, 5}, {2, 4, 5, 6}, {1, 2, 0, 3}, {5, 0, 6}, {0, 7}},
        {{2007, 3, 7}, {2, 4, 6, 7}, {1, 2, 3, 0}, {5, 6, 0}, {7, 0}},
    };
    // Inserting the 3rd leaves two days after it. FULL, with three prices, gets its 0 before the
    // last two; NEWER, with exactly two, gets it in front; LAST, with one, stays as it is, since
    // its price still belongs to the 6th. A day after all others adds a 0 to the end of every
    // series, or their prices would slide onto the new day.
    for (const auto& c : cases) {
        MarketStore s = threeDays();
        EditOutcome r = insertDay(s, 0, c.date);
        ASSERT_TRUE(r.changed) << c.date.day;
        std::vector<DayDate> days;
        for (int d : c.days)
            days.push_back(encodeDayDate(d, 3, 2007));
        EXPECT_EQ(s.slots[0].days, days);
        EXPECT_EQ(s.slots[0].series[0], c.full) << c.date.day;
        EXPECT_EQ(s.slots[0].series[1], c.newer) << c.date.day;
        EXPECT_EQ(s.slots[0].series[2], c.last) << c.date.day;
        EXPECT_TRUE(s.slots[0].modified);
    }

    MarketStore s = threeDays();
    EditOutcome r = insertDay(s, 0, {2007, 3, 4});
    EXPECT_EQ(r.error, "This date already exists.");
    // 2028 is past the last year that can be stored, 2027. This refusal and the duplicate above
    // share one store, and the checks below cover both.
    EXPECT_TRUE(insertDay(s, 0, {2028, 1, 1}).refused());
    EXPECT_EQ(s.slots[0].days.size(), 3u);
    EXPECT_FALSE(s.slots[0].modified);
}

// A date may move freely between its neighbours, and the first and last days are bounded on one
// side only, which the error text reflects. A neighbour's own date is reported as a duplicate, not
// as an order error, and a year out of range is reported as such even where the order would break
// too. Entering the same date again is neither a change nor an error.
TEST(EditDate, RefusesADateThatBreaksTheOrder)
{
    struct Case {
        int column; // of the share FULL
        CivilDate date;
        bool changed;
        const char* error;
    } cases[] = {
        {1, {2007, 3, 3}, true, ""},
        {1, {2007, 3, 5}, true, ""},
        {0, {2006, 1, 1}, true, ""},
        {2, {2007, 12, 31}, true, ""},
        {1, {2007, 3, 4}, false, ""},
        {1,
         {2007, 3, 7},
         false,
         "The new date must lie after 2-Mar-07 and before 6-Mar-07, so that the days stay in order."},
        {1,
         {2007, 3, 1},
         false,
         "The new date must lie after 2-Mar-07 and before 6-Mar-07, so that the days stay in order."},
        {0, {2007, 3, 5}, false, "The new date must lie before 4-Mar-07, so that the days stay in order."},
        {2, {2007, 3, 3}, false, "The new date must lie after 4-Mar-07, so that the days stay in order."},
        {1, {2007, 3, 6}, false, "This date already exists."},
        {1, {1899, 12, 31}, false, "Only dates from 1900 to 2027 can be stored."},
    };
    for (const auto& c : cases) {
        MarketStore s = threeDays();
        const auto before = s.slots[0].days;
        EditOutcome r = editDate(s, {0, 0}, c.column, c.date);
        EXPECT_EQ(r.changed, c.changed) << c.column << ' ' << c.date.day;
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(s.slots[0].modified, c.changed);
        if (c.changed)
            EXPECT_EQ(s.slots[0].days[size_t(c.column)], encodeDayDate(c.date));
        else
            EXPECT_EQ(s.slots[0].days, before);
    }
    // Column 0 of the shorter series is the second day.
    MarketStore s = threeDays();
    EXPECT_TRUE(editDate(s, {0, 1}, 0, {2007, 3, 3}).changed);
    EXPECT_EQ(s.slots[0].days[1], encodeDayDate(3, 3, 2007));
}

// A share goes only if it is in the delisted block and its last two prices are both 0. CARRY has
// negative prices there, LASTDAY has a price on the day before the last, and SINGLE has just one
// price to judge by, so these stay.
TEST(DeleteDelisted, RemovesOnlySharesWithoutAnyRecentPrice)
{
    MarketStore s;
    MarketSlot& m = addMarket(s, "M", calendarDays({2020, 1, 1}, 3));
    addShare(m, "^M", {1, 1, 1});
    addShare(m, "GONE", {5, 0, 0});
    addShare(m, "CARRY", {5, -5, -5});
    addShare(m, "LASTDAY", {5, 5, 0});
    addShare(m, "SINGLE", {0});
    addShare(m, "GONE2", {0, 0});
    addShare(m, "LIVE", {0, 0, 3});
    // Positions 1 to 5 form the block, which leaves LIVE, at position 6, outside it although it is
    // named in the request.
    m.delisted = 5;
    DeleteOutcome r = deleteDelistedShares(s, {"CARRY", "GONE", "GONE2", "LASTDAY", "LIVE", "NOPE", "SINGLE"});
    // Deleted names come back from the highest position down, GONE2 at 5 before GONE at 1. The
    // unknown name NOPE is passed over without an error.
    EXPECT_EQ(r.deleted, (std::vector<std::string>{"GONE2", "GONE"}));
    const MarketSlot& after = s.slots[0];
    // The block's count must drop by the two removed shares, or LIVE, now at position 4, would
    // count as delisted.
    EXPECT_EQ(after.delisted, 3);
    EXPECT_EQ(after.codes, padCode("^M") + padCode("CARRY") + padCode("LASTDAY") + padCode("SINGLE") + padCode("LIVE"));
    EXPECT_EQ(after.series.size(), 5u);
    EXPECT_EQ(after.series[4], (Prices{0, 0, 3}));
    EXPECT_TRUE(after.modified);
}

// A gap is a 0 in the current share. It takes the delisted share's price of the same day, and if
// that is 0 too, the result for the following day, so filling works from the last day back. In the
// first case day 3 is 0 in both and takes the 9 of day 4.
TEST(Combine, FillsGapsFromTheSameMarketDayThenTheFollowingDay)
{
    struct Case {
        const char* what;
        Prices current, delisted, result;
    } cases[] = {
        {"equal lengths", {0, 2, 0, 0, 9, 0}, {1, 0, 3, 0, 0, 8}, {1, 2, 3, 9, 9, 8}},
        {"the last day has no following day", {0, 2, 0}, {1, 0, 0}, {1, 2, 0}},
        {"a run of zeros takes the first price after it", {0, 0, 0, 4}, {0, 0, 0, 0}, {4, 4, 4, 4}},
        {"signs are copied as they are", {0, 0, 5}, {-3, 0, 1}, {-3, 5, 5}},
        // The current share starts two days later: element i pairs with i + 2.
        {"shorter current share", {0, 0, 7, 0}, {1, 2, 3, 4, 0, 6}, {3, 4, 7, 6}},
        // The delisted share starts three days later: nothing before it is read.
        {"shorter delisted share", {0, 0, 0, 0, 0, 0}, {10, 0, 30}, {10, 10, 10, 10, 30, 30}},
    };
    for (const auto& c : cases) {
        // The market needs as many days as the longer series; the shorter one then starts later.
        const size_t n = std::max(c.current.size(), c.delisted.size());
        MarketStore s;
        MarketSlot& m = addMarket(s, "M", calendarDays({2020, 1, 1}, int(n)));
        addShare(m, "^M", Prices(n, 1));
        addShare(m, "OLD", c.delisted);
        addShare(m, "NEW", c.current);
        m.delisted = 1;
        // The first share receives the prices and the second is only read, so OLD must come out
        // unchanged.
        EditOutcome r = combineShares(s, {0, 2}, {0, 1});
        EXPECT_EQ(s.slots[0].series[2], c.result) << c.what;
        EXPECT_EQ(s.slots[0].series[1], c.delisted) << c.what;
        EXPECT_EQ(r.changed, c.result != c.current) << c.what;
        EXPECT_EQ(s.slots[0].modified, r.changed) << c.what;
    }
}

TEST(Combine, PairsDaysByDateAcrossMarkets)
{
    MarketStore s;
    // The current market trades on the 1st to the 4th, the other on the 2nd, 4th and 5th.
    MarketSlot& a = addMarket(s, "A", calendarDays({2020, 1, 1}, 4));
    addShare(a, "^A", {1, 1, 1, 1});
    addShare(a, "NEW", {0, 0, 0, 0});
    MarketSlot& b =
        addMarket(s, "B", {encodeDayDate(2, 1, 2020), encodeDayDate(4, 1, 2020), encodeDayDate(5, 1, 2020)});
    addShare(b, "^B", {1, 1, 1});
    addShare(b, "OLD", {20, 40, 50});
    s.slots[1].delisted = 1;
    EXPECT_TRUE(combineShares(s, {0, 1}, {1, 1}).changed);
    // The 2nd and 4th take 20 and 40 from the same dates. The other market has no 1st or 3rd, so
    // those days take the following day's result. The 50 of the 5th has no day here and is not
    // used.
    EXPECT_EQ(s.slots[0].series[1], (Prices{20, 20, 40, 40}));
    // Only the market that received prices is marked for saving.
    EXPECT_FALSE(s.slots[1].modified);
}

} // namespace
} // namespace trendmill
