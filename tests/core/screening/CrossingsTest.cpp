/*
 * Checks which shares land in the Above and Below lists when a shorter average is compared with a
 * longer one, and the exponential averages themselves. whereListed turns one price series into a
 * store of its own, runs populateUpDownLists and reduces the answer to one value, so the case
 * tables need just prices and options. The exponential averages are checked with worked numbers,
 * then as a batch against the one-series function.
 */
#include "screening/Crossings.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

using testing::addMarket;
using testing::addShare;
using testing::calendarDays;

TEST(AveragePeriods, OrderedShorterFirst)
{
    // Equal periods would compare an average with itself, so 20, 20 becomes 1, 20: the price
    // against its average. 1, 1 has no shorter period to fall back on and stays as it is.
    struct Case {
        int first, second, a, b;
    } cases[] = {
        {27, 87, 27, 87}, {87, 27, 27, 87}, {50, 10, 10, 50}, {20, 20, 1, 20},
        {1, 5, 1, 5},     {5, 1, 1, 5},     {1, 1, 1, 1},     {2, 3, 2, 3},
    };
    for (const auto& c : cases) {
        AveragePeriods p = orderAveragePeriods(c.first, c.second);
        EXPECT_EQ(p.a, c.a) << c.first << ',' << c.second;
        EXPECT_EQ(p.b, c.b) << c.first << ',' << c.second;
    }
}

enum Where { Neither, Above, Below };

struct Options {
    int a = 2, b = 3;
    AverageKind kind = AverageKind::Simple;
    int within = 0; // 0: no crossing check
    bool rising = false, falling = false;
};

// The market's index goes in first, with as many prices as the share. It must not be listed
// itself, so at most one name may come back.
Where whereListed(const std::vector<float>& prices, const Options& o)
{
    MarketStore s;
    MarketSlot& m = addMarket(s, "M", calendarDays({2020, 1, 1}, int(prices.size())));
    addShare(m, "^M", std::vector<float>(prices.size(), 1.0f));
    addShare(m, "S", prices);
    CrossingSettings cs;
    cs.periods = {o.a, o.b};
    cs.kind = o.kind;
    cs.crossingCheck = o.within > 0;
    cs.crossingDays = o.within;
    cs.rising = o.rising;
    cs.falling = o.falling;
    CrossingLists r = populateUpDownLists(s, PriceFilter{}, cs);
    EXPECT_LE(r.above.items.size() + r.below.items.size(), 1u);
    return r.above.items.size() ? Above : r.below.items.size() ? Below : Neither;
}

TEST(CrossingLists, SimpleAverages)
{
    Options off;
    Options k1;
    k1.within = 1;
    Options rising;
    rising.rising = true;
    Options falling;
    falling.falling = true;
    Options k3 = k1;
    k3.within = 3;
    // With periods 2 and 3, {20, 10, 10, 12} ends at 11 over 10.67, but the longer average came
    // down from 13.33, so the rising check drops the share. A crossing check also needs
    // yesterday's averages, hence four prices where three do without it.
    struct Case {
        const char* what;
        std::vector<float> prices;
        Options o;
        Where where;
    } cases[] = {
        {"crossed yesterday: 11.5 over 11 after 10 and 10", {10, 10, 10, 13}, k1, Above},
        {"the same without the check", {10, 10, 10, 13}, off, Above},
        {"no change of relation since yesterday", {10, 11, 12, 13}, k1, Neither},
        {"equal averages count as below", {10, 10, 10}, off, Below},
        {"shorter than the longer period", {10, 13}, off, Neither},
        {"too short to look back a day", {10, 10, 13}, k1, Neither},
        {"too short to look back, check off", {10, 10, 13}, off, Above},
        {"crossed three days ago", {20, 20, 20, 10, 30, 31, 32}, k3, Above},
        {"carried-forward prices count with their magnitude", {10, 10, -10, 13}, k1, Above},
        {"longer average last moved down", {20, 10, 10, 12}, rising, Neither},
        {"rising check leaves Below alone", {20, 10, 10, 9}, rising, Below},
        {"falling check leaves Above alone", {20, 10, 10, 12}, falling, Above},
        {"both averages rose", {10, 10, 11, 12}, rising, Above},
        {"neither average rose", {12, 12, 11, 10}, falling, Below},
        {"constant over the whole series", {10, 10, 10, 10}, falling, Neither},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whereListed(c.prices, c.o), c.where) << c.what;
}

TEST(CrossingLists, ExponentialAverages)
{
    Options off;
    off.kind = AverageKind::Exponential;
    Options k1 = off;
    k1.within = 1;
    Options oneAverage = k1;
    oneAverage.a = 1;
    Options wholeSeries = oneAverage;
    wholeSeries.within = 99;
    Options rising = off;
    rising.rising = true;
    // In 10, 10, 10, 10, 8, 20 the averages are 8.67 and 9 after the 8, then 16.22 and 14.5 after
    // the 20: below, then above. With 12 in place of the 8 they are already 11.33 over 11, so
    // nothing crosses. Three prices are too few here, though enough for simple averages.
    struct Case {
        const char* what;
        std::vector<float> prices;
        Options o;
        Where where;
    } cases[] = {
        {"crossed yesterday", {10, 10, 10, 10, 8, 20}, k1, Above},
        {"the same without the check", {10, 10, 10, 10, 8, 20}, off, Above},
        {"above yesterday too", {10, 10, 10, 10, 12, 20}, k1, Neither},
        {"price crossed the average yesterday", {10, 10, 10, 10, 8, 20}, oneAverage, Above},
        {"no price where the longer window starts", {5, 0, 0, 6, 7}, off, Neither},
        {"not longer than the longer period", {10, 10, 13}, off, Neither},
        {"never crossed back to the series start", {1, 2, 3, 4, 5}, wholeSeries, Neither},
        {"equal averages count as below", {10, 10, 10, 10}, off, Below},
        {"both averages rose", {10, 10, 10, 11, 12}, rising, Above},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whereListed(c.prices, c.o), c.where) << c.what;
}

TEST(CurrentEmas, SeededBySimpleAveragesAtTheSeriesStart)
{
    std::vector<float> p = {1, 2, 3, 4};
    Emas e = currentEmas(p, {2, 3}, emaFactors(2), emaFactors(3));
    ASSERT_TRUE(e.ok);
    // Seeds 1.5 and 2; day 3 moves the shorter to 2.5; day 4 gives 3.5 and 3.
    EXPECT_FLOAT_EQ(e.a, 3.5f);
    EXPECT_FLOAT_EQ(e.b, 3.0f);

    // With period 1 the average is the last price itself, so it can be compared exactly.
    e = currentEmas(p, {1, 3}, emaFactors(1), emaFactors(3));
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.a, 4.0f);
    EXPECT_FLOAT_EQ(e.b, 3.0f);

    EXPECT_FALSE(currentEmas(std::vector<float>{1, 2, 3}, {2, 3}, emaFactors(2), emaFactors(3)).ok);
    // alpha is 2 / (n + 1), here 2 / 4, and beta is 1 - alpha, for period 2 1 - 2/3.
    EXPECT_FLOAT_EQ(emaFactors(3).alpha, 0.5f);
    EXPECT_FLOAT_EQ(emaFactors(2).beta, 1.0f / 3.0f);
}

TEST(CurrentEmas, ManySeriesAtOnceGiveTheSameAverages)
{
    // Series of many lengths, some too short, in numbers that leave a remainder.
    std::vector<PriceSeries> all;
    uint32_t state = 7;
    // The lengths run from 0 to 155, so each pair of periods meets series that are too short.
    for (size_t n = 0; n < 23; ++n) {
        std::vector<float> p(n * 7 + n % 3);
        for (auto& v : p) {
            state = state * 1664525u + 1013904223u;
            // The top 12 bits give a size from 0 to just under 64 and the lowest bit the sign, so
            // carried-forward prices are mixed in. The fixed start value repeats the same series
            // on every run.
            v = float(state >> 20) / 64.0f * ((state & 1) ? -1.0f : 1.0f);
        }
        all.push_back(p);
    }
    // The pointers are taken once all is complete, because a growing vector can move its elements.
    std::vector<const PriceSeries*> series;
    for (const auto& p : all)
        series.push_back(&p);
    for (AveragePeriods per : {AveragePeriods{2, 9}, AveragePeriods{1, 5}, AveragePeriods{12, 40}}) {
        const EmaFactors fa = emaFactors(per.a), fb = emaFactors(per.b);
        const std::vector<Emas> many = currentEmasOfMany(series, per, fa, fb);
        ASSERT_EQ(many.size(), all.size());
        for (size_t k = 0; k < all.size(); ++k) {
            // The averages must be equal to the last bit, so the batch cannot round differently
            // from the single calculation. Series that are too short have to agree in a and b as
            // well.
            const Emas one = currentEmas(all[k], per, fa, fb);
            EXPECT_EQ(many[k].ok, one.ok) << k;
            EXPECT_EQ(many[k].a, one.a) << k;
            EXPECT_EQ(many[k].b, one.b) << k;
        }
    }
}

TEST(CrossingLists, LiveSharesOnlyAndCaptions)
{
    MarketStore s;
    MarketSlot& m = addMarket(s, "M", calendarDays({2020, 1, 1}, 4));
    addShare(m, "^M", {10, 10, 10, 13});
    addShare(m, "OLD", {10, 10, 10, 0}); // delisted
    addShare(m, "b", {10, 10, 10, 13});
    addShare(m, "A", {10, 10, 10, 13});
    addShare(m, "Z", {13, 12, 11, 10});
    m.delisted = 1;
    CrossingSettings cs;
    cs.periods = {2, 3};
    CrossingLists r = populateUpDownLists(s, PriceFilter{}, cs);
    EXPECT_EQ(r.above.caption, "Above (2)");
    // The names are sorted rather than in store order, since b was added before A.
    EXPECT_EQ(r.above.items, (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(r.below.caption, "Below (1)");

    // Both averages are then the price itself, so no share is listed on either side.
    cs.periods = {1, 1};
    r = populateUpDownLists(s, PriceFilter{}, cs);
    EXPECT_EQ(r.above.caption, "Above (0)");
    EXPECT_EQ(r.below.caption, "Below (0)");
}

} // namespace
} // namespace trendmill
