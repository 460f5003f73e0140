/*
 * Follows the graph's calculation from settings to result. The spin values give two ordered
 * periods; length, range and scroll position give the visible window; calculateGraph fills the
 * points; the vertical range and the crossover price come out of those. GraphModel joins these
 * steps, and after its setters a refresh has to run before results are read. Averages are compared
 * exactly, because rounding to single precision is part of what is checked.
 */
#include "charting/GraphModel.h"

#include "charting/Crossover.h"
#include "charting/GraphPoints.h"
#include "charting/GraphWindow.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace trendmill {
namespace {

TEST(ChangeSpinValues, OrdersPeriodsAndPicksLabels)
{
    // The smaller period becomes a, whichever control it came from. A period of 1 is the price
    // itself and gets no caption, so 1 and 200 show one average, in the first caption. Equal
    // periods turn into 1 and that period, with start disabled.
    struct Row {
        int spin1, spin2;
        int a, b;
        const char* avg1; // nullptr: hidden
        const char* avg2;
        bool start;
    } rows[] = {
        {20, 20, 1, 20, "20-day", nullptr, false}, // equal periods: one average
        {50, 10, 10, 50, "10-day", "50-day", true}, {10, 50, 10, 50, "10-day", "50-day", true},
        {1, 1, 1, 1, nullptr, nullptr, false},      {1, 200, 1, 200, "200-day", nullptr, true},
        {200, 1, 1, 200, "200-day", nullptr, true}, {2, 3, 2, 3, "2-day", "3-day", true},
    };
    for (const Row& r : rows) {
        SpinValues v = changeSpinValues(r.spin1, r.spin2, false);
        SCOPED_TRACE(std::to_string(r.spin1) + "," + std::to_string(r.spin2));
        EXPECT_EQ(v.settings.a, r.a);
        EXPECT_EQ(v.settings.b, r.b);
        EXPECT_EQ(v.settings.kind, AverageKind::Exponential);
        EXPECT_EQ(v.showAvg1, r.avg1 != nullptr);
        EXPECT_EQ(v.showAvg2, r.avg2 != nullptr);
        EXPECT_EQ(v.avg1Caption, r.avg1 ? r.avg1 : "");
        EXPECT_EQ(v.avg2Caption, r.avg2 ? r.avg2 : "");
        EXPECT_EQ(v.startEnabled, r.start);
    }
}

TEST(GraphWindow, RangeAndScrollPosition)
{
    // A year is 252 positions, so five years reach back 1260 from the last one: 3349 - 1260 =
    // 2089. The scroll value is the window's last position; 5 is raised to the minimum of 1260,
    // which starts the window at 0. Crossover is enabled when the window ends at the newest price.
    struct Row {
        int length, range;
        std::optional<int> scroll;
        int first, last;
        int min, max;
        bool crossover;
    } rows[] = {
        {10, 0, {}, 0, 9, 9, 9, true},               // "1 month" on 10 prices: whole series, bar fixed
        {3350, 5, {}, 2089, 3349, 1260, 3349, true}, // "5 years" at the right end
        {3350, 5, 3000, 1740, 3000, 1260, 3349, false},
        {3350, 5, 3349, 2089, 3349, 1260, 3349, true},
        {3350, 5, 5, 0, 1260, 1260, 3349, false}, // a scroll bar never goes below its minimum
        {3350, 7, {}, 0, 3349, 3349, 3349, true}, // "All years"
        {3350, 7, 10, 0, 3349, 3349, 3349, true},
        {1, 3, {}, 0, 0, 0, 0, true},
        {0, 5, {}, 0, -1, 0, 0, true}, // no prices: an empty window
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.length) + " range " + std::to_string(r.range));
        GraphSelection s =
            r.scroll ? scrollGraph(r.length, r.range, *r.scroll) : refreshGraphSelection(r.length, r.range);
        EXPECT_EQ(s.window.first, r.first);
        EXPECT_EQ(s.window.last, r.last);
        EXPECT_EQ(s.scroll.minimum, r.min);
        EXPECT_EQ(s.scroll.maximum, r.max);
        EXPECT_EQ(s.scroll.largeChange, r.min);
        EXPECT_EQ(s.scroll.visible, r.range != kAllYears);
        EXPECT_EQ(s.crossoverEnabled, r.crossover);
    }
    EXPECT_TRUE(refreshGraphSelection(0, 5).window.empty());
}

// One averaging case. Entry i of the expected values belongs to series position first + i.
struct AverageRow {
    AverageKind kind;
    int first;
    std::vector<float> expected; // positions first..4; NAN where no value
};

TEST(CalcAverage, PricesOneToFivePeriodThree)
{
    // The exponential average starts from the simple average of three prices and then moves by 2 /
    // (3 + 1), halfway to each new price: 2, (2 + 4) / 2 = 3, (3 + 5) / 2 = 4. On these prices
    // both kinds agree.
    const std::vector<float> series = {1, 2, 3, 4, 5};
    const float none = NAN;
    AverageRow rows[] = {
        {AverageKind::Simple, 0, {none, none, 2, 3, 4}},
        {AverageKind::Exponential, 0, {none, none, 2, 3, 4}},
        // Scrolled: the average starts afresh at F with the three prices that end there.
        {AverageKind::Simple, 3, {3, 4}},
        {AverageKind::Exponential, 3, {3, 4}},
    };
    for (const AverageRow& r : rows) {
        TGraphArray points;
        GraphWindow w{r.first, 4};
        calculateGraph(series, w, {1, 3, r.kind}, points);
        // Five points even when the window starts at 3: points are indexed by series position, not
        // by place in the window.
        ASSERT_EQ(points.size(), 5u);
        for (int j = r.first; j <= 4; ++j) {
            float want = r.expected[size_t(j - r.first)];
            if (!std::isnan(want)) {
                EXPECT_EQ(points[size_t(j)].avg1, want) << "position " << j;
            }
        }
        EXPECT_EQ(averageStart(3, w), std::max(r.first, 2));
    }
}

TEST(CalcAverage, RoundsToSinglePrecisionAfterEveryOperation)
{
    // 2^24 + 1 is not a float: the running sum loses the 1 at once, so the
    // second two-day average comes out 0 and not 1.
    const std::vector<float> series = {16777216.0f, 1, 1, 1};
    TGraphArray points;
    calculateGraph(series, {0, 3}, {1, 2, AverageKind::Simple}, points);
    EXPECT_EQ(points[1].avg1, 8388608.0f);
    // The new price is added before the oldest is taken off: 16777216 + 1 stays 16777216, and
    // minus 16777216 leaves 0. The other order would leave 1 and an average of 0.5. The lost 1
    // does not come back, so the next position is 0 too.
    EXPECT_EQ(points[2].avg1, 0.0f);
    EXPECT_EQ(points[3].avg1, 0.0f);

    // Two averages go to their own columns; carried-forward prices count with their magnitude.
    const std::vector<float> carried = {10, -10, 12, -12, 14};
    calculateGraph(carried, {0, 4}, {2, 3, AverageKind::Simple}, points);
    EXPECT_EQ(points[1].price, 10.0f);
    EXPECT_EQ(points[4].avg1, 13.0f);
    EXPECT_EQ(points[4].avg2, (12.0f + 12.0f + 14.0f) / 3.0f);
}

TEST(CalcAverage, BothAveragesAtOnceAgreeWithOneAfterTheOther)
{
    // A walk with carried-forward prices, no-price days and large values.
    std::vector<float> series(900);
    uint32_t state = 9;
    double price = 300;
    for (auto& v : series) {
        // Unsigned arithmetic wraps, so the sequence is repeatable. The upper 24 bits move the
        // price by up to 2.5% either way; the low bits make about one day in eight negative and
        // one in 64 zero.
        state = state * 1664525u + 1013904223u;
        price *= 1.0 + (double(state >> 8) / double(1u << 24) - 0.5) * 0.05;
        v = float(price) * ((state & 7) == 0 ? -1.0f : 1.0f);
        if ((state & 63) == 1)
            v = 0;
    }
    const GraphWindow windows[] = {{0, 899}, {0, 30}, {5, 40}, {400, 899}, {850, 899}, {0, 1}, {898, 899}, {10, 10}};
    // Some periods outlast the window or the series: on 900 prices, 899 first has a value at
    // position 898 and 950 never has one.
    const AveragingSettings settings[] = {{2, 3}, {27, 87}, {5, 200}, {150, 199}, {2, 899}, {40, 41}, {3, 950}};
    for (AverageKind kind : {AverageKind::Simple, AverageKind::Exponential})
        for (const GraphWindow& w : windows)
            for (AveragingSettings s : settings) {
                s.kind = kind;
                TGraphArray together, apart;
                calculateGraph(series, w, s, together);
                // The same points the long way: each average on its own.
                calculateGraph(series, w, {1, s.b, kind}, apart);
                calcAverage(apart, s.a, AverageColumn::First, w, kind);
                calcAverage(apart, s.b, AverageColumn::Second, w, kind);
                ASSERT_EQ(together.size(), apart.size());
                for (size_t j = 0; j < together.size(); ++j) {
                    const std::string at = std::to_string(s.a) + '/' + std::to_string(s.b) + " window " +
                                           std::to_string(w.first) + '-' + std::to_string(w.last) + " at " +
                                           std::to_string(j);
                    // Positions outside the window are compared as well, and the first difference
                    // ends the test.
                    ASSERT_EQ(std::bit_cast<uint32_t>(together[j].avg1), std::bit_cast<uint32_t>(apart[j].avg1)) << at;
                    ASSERT_EQ(std::bit_cast<uint32_t>(together[j].avg2), std::bit_cast<uint32_t>(apart[j].avg2)) << at;
                }
            }
}

TEST(VerticalRange, QuarterRules)
{
    // Each end is cut to a quarter and then moved one quarter outwards: 97.3 goes to 97.25 and
    // then 97, 104.6 to 104.5 and then 104.75. A price of 0 counts as the low and gives -0.25.
    struct Row {
        std::vector<float> prices;
        AveragingSettings settings;
        float low, high;
    } rows[] = {
        {{97.3f, 100, 104.6f, 101}, {1, 1}, 97.0f, 104.75f},
        {{0, 5, 12, 7}, {1, 1}, -0.25f, 12.25f},
        {{101, 105, 103}, {1, 1}, 100.75f, 105.25f}, // exactly 105 still gets the next quarter
        // A period longer than the data adds nothing.
        {{97.3f, 100, 104.6f, 101}, {1, 9}, 97.0f, 104.75f},
        // An average below every price widens the range.
        {{10, 2, 2, 2}, {1, 2}, 1.75f, 10.25f},
    };
    for (const Row& r : rows) {
        TGraphArray points;
        GraphWindow w{0, int(r.prices.size()) - 1};
        calculateGraph(r.prices, w, r.settings, points);
        auto range = verticalRange(points, w, r.settings);
        ASSERT_TRUE(range);
        EXPECT_EQ(range->low, r.low);
        EXPECT_EQ(range->high, r.high);
    }
    TGraphArray points;
    EXPECT_FALSE(verticalRange(points, GraphWindow{}, {}));
}

TEST(Crossover, EveryRowOfTheTable)
{
    // The threshold is the next price x at which two averages meet, or at which a single average
    // equals the price. For "simple two", (14 + x) / 2 = (12 + 14 + x) / 3 gives x = 10. For
    // "exponential one", (4 + x) / 2 = x gives 4. Without an average the result is a present 0,
    // which is not the same as no value.
    struct Row {
        const char* what;
        std::vector<float> prices;
        AveragingSettings settings;
        std::optional<float> price;
    } rows[] = {
        // avg1 = 13, avg2 = 12; with 10 next both become 12.
        {"simple two", {10, 12, 14}, {2, 3, AverageKind::Simple}, 10.0f},
        // avg = 12; with 13 next the average is 13.
        {"simple one", {10, 12, 14}, {1, 3, AverageKind::Simple}, 13.0f},
        // avg1 = 4.5, avg2 = 4; with 3 next both become 3.5.
        {"exponential two", {1, 2, 3, 4, 5}, {2, 3, AverageKind::Exponential}, 3.0f},
        {"exponential one", {1, 2, 3, 4, 5}, {1, 3, AverageKind::Exponential}, 4.0f},
        {"no average", {1, 2, 3}, {1, 1, AverageKind::Simple}, 0.0f},
        {"longer average without a value", {10, 12, 14}, {2, 5, AverageKind::Simple}, std::nullopt},
        {"single average without a value", {10, 12, 14}, {1, 4, AverageKind::Exponential}, std::nullopt},
        {"no prices", {}, {2, 3, AverageKind::Simple}, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        GraphModel model;
        model.setShare(r.prices, {});
        model.setRange(kAllYears);
        model.setAveraging(r.settings);
        model.refreshGraphSelection();
        EXPECT_EQ(model.crossoverPrice(), r.price);
        const std::string text = model.crossoverText();
        const char* opening =
            r.price ? "Price threshold for crossover the next day is " : "There is no crossover price";
        // rfind limited to position 0 tests whether the text starts with the opening; the rest
        // differs from row to row.
        EXPECT_EQ(text.rfind(opening, 0), 0u) << text;
    }
    GraphModel model;
    model.setShare(std::vector<float>{10, 12, 14}, {});
    model.setAveraging({2, 3, AverageKind::Simple});
    model.refreshGraphSelection();
    EXPECT_EQ(model.crossoverText(), "Price threshold for crossover the next day is 10");
    model.setAveraging({2, 5, AverageKind::Simple});
    // The window stays as it was, so refreshGraph is enough after a change of periods.
    model.refreshGraph();
    EXPECT_EQ(model.crossoverText(), "There is no crossover price: the 5-day average needs at least 5 prices.");
}

TEST(GraphModel, NewShareAlwaysRecomputesAndEmptyShareIsEmpty)
{
    GraphModel model;
    model.setAveraging({1, 2, AverageKind::Simple});
    model.setShare(std::vector<float>{1, 2, 3}, {});
    model.refreshGraphSelection();
    EXPECT_EQ(model.points()[2].price, 3.0f);
    // Same length, same scroll position: the graph must still follow the new share.
    model.setShare(std::vector<float>{7, 8, 9}, {});
    // The window comes out the same as before, so checking for a changed window alone would keep
    // the old points.
    model.refreshGraphSelection();
    EXPECT_EQ(model.points()[2].price, 9.0f);
    EXPECT_EQ(model.points()[2].avg1, 8.5f);

    model.setShare(std::vector<float>{}, {});
    model.refreshGraphSelection();
    EXPECT_TRUE(model.empty());
    EXPECT_TRUE(model.points().empty());
    EXPECT_FALSE(model.verticalRange());
    // Scrolling a model without prices must not bring back a window.
    model.scrollTo(3);
    EXPECT_TRUE(model.empty());
}

} // namespace
} // namespace trendmill
