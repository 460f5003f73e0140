/*
 * Checks how shares are sorted into the highs and lows lists by how close their last price is to
 * the highest or lowest price of a period. A helper builds a store with one share, runs the list
 * builder and reduces the result to one of three outcomes, so that short rows of prices can cover
 * the edge cases. A second test puts several shares in one market and looks at captions, item
 * order and the price filter.
 */
#include "screening/HighsLows.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

using testing::addMarket;
using testing::addShare;
using testing::calendarDays;

enum Where { Neither, Highs, Lows };

Where whereListed(const std::vector<float>& prices, int closeness, int range)
{
    MarketStore s;
    MarketSlot& m = addMarket(s, "M", calendarDays({2020, 1, 1}, int(prices.size())));
    addShare(m, "S", prices);
    HighLowLists r = updateHighLowLists(s, PriceFilter{}, closeness, range);
    // A share may be in one list at most, even when its last price is both the high and the low.
    EXPECT_LE(r.highs.items.size() + r.lows.items.size(), 1u);
    return r.highs.items.size() ? Highs : r.lows.items.size() ? Lows : Neither;
}

TEST(HighLowLists, SortByClosenessToThePeriodHighOrLow)
{
    const int twoYears = 4, oneMonth = 0, allYears = 6;
    std::vector<float> thirty(30, 100.0f);
    // The 50 is the oldest price. One month misses it and sees equal prices, a tie that goes to
    // Lows; all years sees a low of 50, so the last 100 is at the high.
    thirty[0] = 50;
    struct Case {
        const char* what;
        std::vector<float> prices;
        int closeness;
        int range;
        Where where;
    } cases[] = {
        {"at the low", {80, 100, 90, 80}, 0, twoYears, Lows},
        {"at the high", {80, 90, 100}, 0, twoYears, Highs},
        {"all equal: a tie goes to Lows", {50, 50, 50}, 0, twoYears, Lows},
        {"95 of 100, low 80, within 5%", {80, 100, 95}, 5, twoYears, Highs},
        {"90 of 100, low 80: nearer the high", {80, 100, 90}, 20, twoYears, Highs},
        {"90 of 100, low 75: 0.2 is not above 20%", {75, 100, 90}, 20, twoYears, Highs},
        {"88 over a low of 80 is exactly 10%", {100, 80, 88}, 10, twoYears, Lows},
        {"in the middle", {80, 100, 90}, 5, twoYears, Neither},
        {"carried-forward last price", {100, 80, -80}, 0, twoYears, Lows},
        {"zeros inside the period are ignored", {0, 0, 100, 0, 80, 0, 90}, 20, twoYears, Highs},
        {"no price on the last day", {80, 100, 0}, 99, twoYears, Neither},
        {"1 month on 10 prices uses them all", {50, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 0, oneMonth, Highs},
        {"1 month leaves out older prices", thirty, 0, oneMonth, Lows},
        {"All year looks at every price", thirty, 0, allYears, Highs},
        {"prices below a quarter", {0.1f, 0.2f, 0.1f}, 0, twoYears, Lows},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whereListed(c.prices, c.closeness, c.range), c.where) << c.what;
}

TEST(HighLowLists, CaptionsAndOrder)
{
    MarketStore s;
    MarketSlot& m = addMarket(s, "M", calendarDays({2020, 1, 1}, 3));
    addShare(m, "^M", {10, 20, 30});
    addShare(m, "b", {30, 20, 10});
    addShare(m, "A", {30, 20, 10});
    // At closeness 0 a last price of 15 between 10 and 20 belongs in neither list.
    addShare(m, "C", {10, 20, 15});
    HighLowLists r = updateHighLowLists(s, PriceFilter{}, 0, 4);
    EXPECT_EQ(r.highs.caption, "Highs (1)");
    EXPECT_EQ(r.highs.items, std::vector<std::string>{"^M"});
    EXPECT_EQ(r.lows.caption, "Lows (2)");
    EXPECT_EQ(r.lows.items, (std::vector<std::string>{"A", "b"}));
    // A and b end at exactly 10, which this filter does not let through.
    r = updateHighLowLists(s, PriceFilter{true, false, 10}, 0, 4);
    EXPECT_EQ(r.lows.caption, "Lows (0)");
}

} // namespace
} // namespace trendmill
