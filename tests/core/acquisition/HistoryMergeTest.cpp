#include "acquisition/HistoryMerge.h"

#include "store/MarketStore.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trendmill {
namespace {

DayDate mar(int day)
{
    return encodeDayDate(day, 3, 2008);
}

// A history answer: the header, then (day of March 2008, Adj Close) newest first.
std::string history(const std::vector<std::pair<int, float>>& newestFirst)
{
    std::string s = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    for (auto [day, price] : newestFirst) {
        char line[96];
        std::snprintf(line, sizeof line, "2008-03-%02d,1.00,2.00,0.50,%.2f,100,%g\n", day, double(price) + 1,
                      double(price));
        s += line;
    }
    return s;
}

// Five old days (3-7 March) and five new ones (10-14 March, the 14th the quote day).
struct MergeFixture : testing::Test {
    std::vector<DayDate> days{mar(3), mar(4), mar(5), mar(6), mar(7), mar(10), mar(11), mar(12), mar(13), mar(14)};
    const int d0 = 5;
    NewDaysTable table{2};

    std::vector<float> merge(std::vector<float> series, int oldLength, bool quoted, const std::string& answer,
                             PriceColumn column = PriceColumn::AdjClose)
    {
        PriceSeries merged(series);
        const ShareMergePlan plan = planShareMerge(merged, oldLength, quoted, d0);
        mergeShareHistory(merged, answer, days, d0, plan, column, 1, table);
        return merged.toVector();
    }
};

using V = std::vector<float>;

TEST_F(MergeFixture, AnswerCoveringEveryNewDayGivesOneElementPerDayEndingWithTheQuote)
{
    // Closing price set: the quote day's price came from the pages, the history ends the day before.
    EXPECT_EQ(merge({10, 10, 10, 10, 10, 20}, 5, true, history({{13, 13}, {12, 12}, {11, 11}, {10, 10.5f}})),
              (V{10, 10, 10, 10, 10, 10.5f, 11, 12, 13, 20}));
    // The Close column is the fifth field.
    EXPECT_EQ(merge({10, 10, 10, 10, 10, 20}, 5, true, history({{13, 13}, {12, 12}, {11, 11}, {10, 10.5f}}),
                    PriceColumn::Close),
              (V{10, 10, 10, 10, 10, 11.5f, 12, 13, 14, 20}));
}

TEST_F(MergeFixture, DaysWithoutRecordsRepeatBetweenRecordsAndCarryForwardAfterTheLast)
{
    EXPECT_EQ(merge({10, 10, 10, 10, -10}, 5, false, history({{12, 12}, {10, 10.5f}})),
              (V{10, 10, 10, 10, -10, 10.5f, 10.5f, 12, -12, -12}));
}

TEST_F(MergeFixture, EverySeriesStaysAlignedWhatEverTheAnswerHolds)
{
    struct Case {
        const char* name;
        V series;
        int oldLength;
        bool quoted;
        std::string answer;
        V expected;
    };
    const Case cases[] = {
        // Not traded on the first new day: the old prices stay where they are.
        {"late first record",
         {10, 10, 10, 10, 10},
         5,
         false,
         history({{13, 13}, {12, 12}}),
         {10, 10, 10, 10, 10, -10, -10, 12, 13, -13}},
        {"header only", {10, 10, 10, 10, 10}, 5, false, history({}), {10, 10, 10, 10, 10, -10, -10, -10, -10, -10}},
        {"failed request, quoted", {1, 2, 3, 10, 20}, 4, true, "", {1, 2, 3, 10, -10, -10, -10, -10, 20}},
        {"truncated answer",
         {10, 10, 10, 10, 10},
         5,
         false,
         "Date,Open\n2008-03-10,1,2,3,4,5,6",
         {10, 10, 10, 10, 10, -10, -10, -10, -10, -10}},
        // The pages gave no quote day price: the quote day is carried forward.
        {"unquoted with a closing price",
         {10, 10, 10, 10, 10},
         5,
         false,
         history({{13, 13}, {12, 12}, {11, 11}, {10, 10.5f}}),
         {10, 10, 10, 10, 10, 10.5f, 11, 12, 13, -13}},
        // A quote day record (the closing flag was withdrawn after the pages) replaces the page's price.
        {"quote day record",
         {10, 10, 10, 10, 10, 20},
         5,
         true,
         history({{14, 19}, {13, 13}, {12, 12}, {11, 11}, {10, 10.5f}}),
         {10, 10, 10, 10, 10, 10.5f, 11, 12, 13, 19}},
        // Asked from the day after its last positive price: the carried days are replaced.
        {"resumes",
         {10, 10, 10, -10, -10},
         5,
         false,
         history({{12, 12}, {11, 11}, {6, 9}}),
         {10, 10, 10, 9, 9, 9, 11, 12, -12, -12}},
        // Old days without a price stay so; the new ones carry the last price forward.
        {"old empty days", {10, 0, 0, 0, 0}, 5, false, history({}), {10, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"old empty days, later price",
         {10, 0, 0, 0, 0},
         5,
         false,
         history({{11, 11}}),
         {10, 0, 0, 0, 0, 0, 11, -11, -11, -11}},
        // A share that never had a price stays at 0 until its first one.
        {"never priced", {0, 0}, 2, false, history({{12, 12}}), {0, 0, 0, 0, 12, -12, -12}},
        // A new share starts on its first record's day.
        {"new share", {20}, 0, true, history({{13, 13}, {12, 12}, {11, 11}}), {11, 12, 13, 20}},
        {"new share without records", {20}, 0, true, history({}), {20}},
        // Unreadable dates and records after the last day are passed over.
        {"bad records",
         {10, 10, 10, 10, 10},
         5,
         false,
         "Date\n2009-01-01,1,2,3,4,5,99\n2008-03-11,1,2,3,4,5,11\nN/A,1,2,3,4,5,6\n",
         {10, 10, 10, 10, 10, -10, 11, -11, -11, -11}},
    };
    for (const Case& c : cases) {
        const V got = merge(c.series, c.oldLength, c.quoted, c.answer);
        EXPECT_EQ(got, c.expected) << c.name;
        // Right-aligned: an existing share has one element per day added.
        if (c.oldLength > 0) {
            EXPECT_EQ(got.size(), size_t(c.oldLength) + days.size() - size_t(d0)) << c.name;
        }
    }
}

TEST_F(MergeFixture, AShareWithoutAPriceOnItsLastDayIsAskedFromTheDayAfterItsLastPositivePrice)
{
    EXPECT_EQ(planShareMerge(std::vector<float>{10, 10, 10, -10, -10}, 5, false, d0).fromDay, 3);
    EXPECT_EQ(planShareMerge(std::vector<float>{10, 0}, 2, false, d0).fromDay, 4);
    EXPECT_EQ(planShareMerge(std::vector<float>{0, -1, 0}, 3, false, d0).fromDay, d0);   // no positive price at all
    EXPECT_EQ(planShareMerge(std::vector<float>{10, -10, 12}, 2, true, d0).fromDay, d0); // quoted again
    EXPECT_EQ(planShareMerge(std::vector<float>{10, 10, 10, 10, 10}, 5, false, d0).fromDay, d0);
}

TEST_F(MergeFixture, RecordsOnDaysTheMarketLacksGoToTheNewDaysTable)
{
    // Saturday 8 March is not a market day.
    merge({10, 10, 10, 10, 10}, 5, false, history({{11, 11}, {10, 10}, {8, 9}}));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.day(0), mar(8));
    EXPECT_EQ(table.value(0, 1), 9.0f);
}

TEST(SpikeFilters, CompareMagnitudesAndCarryThePreviousPriceForward)
{
    V index{10, 0, 10, 3, 10, 30, 10, -10, 4, 10, 10};
    indexSpikeFilter(index, 1, 9);
    EXPECT_EQ(index, (V{10, -10, 10, -10, 10, -10, 10, -10, -10, 10, 10}));

    V share{10, 0, 10, 3, 10, 30, 10, -10, 4, 10, 11};
    shareSpikeFilter(share, 1, 9);
    EXPECT_EQ(share, (V{10, -10, 10, -10, 10, -10, 10, -10, -10, 10, 11}));

    // Halving or doubling within the bounds is kept; a replaced value is the next one's previous.
    V steady{10, 6, 10, 19, 10};
    shareSpikeFilter(steady, 1, 3);
    EXPECT_EQ(steady, (V{10, 6, 10, 19, 10}));
}

TEST(MajorityDays, ADayIsInsertedWhenMoreThanHalfTheSharesHaveAPrice)
{
    for (int n : {9, 10}) {
        for (int priced : {n / 2, n / 2 + 1}) {
            MarketSlot m;
            m.days = {mar(3), mar(4), mar(6)};
            for (int j = 0; j < n; ++j) {
                m.codes += padCode("S" + std::to_string(j));
                m.series.push_back({1, 2, 3});
            }
            NewDaysTable t(n);
            for (int j = 1; j <= priced; ++j)
                t.put(mar(5), j, 50);
            insertMajorityDays(m, t, n);
            const bool inserted = priced > n / 2;
            EXPECT_EQ(m.days.size(), inserted ? 4u : 3u) << n << " shares, " << priced << " priced";
            if (inserted) {
                EXPECT_EQ(m.days[2], mar(5));
                EXPECT_EQ(m.series[1], (V{1, 2, 50, 3}));
                EXPECT_EQ(m.series[0], (V{1, 2, -2, 3})); // the index has no table price
            }
        }
    }
}

TEST(MajorityDays, InsertsInDateOrderIntoEverySeriesThatReachesBack)
{
    MarketSlot m;
    m.days = {mar(3), mar(5), mar(7)};
    m.codes = padCode("^X") + padCode("A") + padCode("B") + padCode("C") + padCode("D");
    m.series = {{100, 101, 102}, {-4, 5}, {7}, {-2, -2, 3}, {8, 9, 10}};
    NewDaysTable t(5);
    // 6 March is met first, then 4 March; three of five shares priced on each.
    t.put(mar(6), 1, 6);
    t.put(mar(6), 2, 8);
    t.put(mar(6), 3, 9);
    t.put(mar(4), 1, 4);
    t.put(mar(4), 2, 1);
    t.put(mar(4), 4, 1);
    insertMajorityDays(m, t, 5);
    EXPECT_EQ(m.days, (std::vector<DayDate>{mar(3), mar(4), mar(5), mar(6), mar(7)}));
    EXPECT_EQ(m.series[0], (V{100, -100, 101, -101, 102}));
    EXPECT_EQ(m.series[1], (V{-4, 6, 5})); // does not reach back to 4 March
    EXPECT_EQ(m.series[2], (V{7}));
    // Without a table price the element carries the one before it forward, a
    // carried price staying a carried price.
    EXPECT_EQ(m.series[3], (V{-2, -2, -2, 9, 3}));
    EXPECT_EQ(m.series[4], (V{8, 1, 9, -9, 10}));
}

} // namespace
} // namespace trendmill
