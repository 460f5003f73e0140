// The list builders' fast paths (many series side by side in vector lanes, on
// several threads) against the plain one-share-at-a-time path: the same lists
// to the last bit, at every vector level the processor runs.
#include "StoreFixture.h"
#include "screening/Crossings.h"
#include "screening/HighsLows.h"
#include "screening/Lanes.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>

namespace trendmill {
namespace {

using testing::awkwardStore;

const char* levelName(VectorLevel level)
{
    switch (level) {
    case VectorLevel::Scalar:
        return "scalar";
    case VectorLevel::Generic:
        return "generic";
    case VectorLevel::Avx2:
        return "avx2";
    default:
        return "avx512";
    }
}

// Every runnable level, on one thread and on two.
std::vector<BulkOptions> fastWays()
{
    std::vector<BulkOptions> ways;
    for (VectorLevel level : runnableVectorLevels())
        if (level != VectorLevel::Scalar)
            for (int threads : {1, 2})
                ways.push_back({threads, level});
    return ways;
}

TEST(LanePaths, CurrentEmasOfManyAgreeWithOneByOne)
{
    const MarketStore store = awkwardStore(3, 2, 120, 400);
    std::vector<const std::vector<float>*> series;
    for (const MarketSlot& s : store.slots)
        for (const auto& p : s.series)
            series.push_back(&p);
    for (AveragePeriods per : {AveragePeriods{27, 87}, AveragePeriods{1, 5}, AveragePeriods{2, 3},
                               AveragePeriods{12, 12}, AveragePeriods{40, 399}}) {
        const EmaFactors fa = emaFactors(per.a), fb = emaFactors(per.b);
        for (const BulkOptions& way : fastWays()) {
            const std::vector<Emas> many = currentEmasOfMany(series, per, fa, fb, way);
            ASSERT_EQ(many.size(), series.size());
            for (size_t k = 0; k < series.size(); ++k) {
                const Emas one = currentEmas(*series[k], per, fa, fb);
                ASSERT_EQ(many[k].ok, one.ok) << k << ' ' << levelName(way.level);
                ASSERT_EQ(std::bit_cast<uint32_t>(many[k].a), std::bit_cast<uint32_t>(one.a))
                    << k << ' ' << levelName(way.level) << ' ' << per.a << '/' << per.b;
                ASSERT_EQ(std::bit_cast<uint32_t>(many[k].b), std::bit_cast<uint32_t>(one.b))
                    << k << ' ' << levelName(way.level) << ' ' << per.a << '/' << per.b;
            }
        }
    }
}

TEST(LanePaths, CrossingListsAgreeWithShareByShare)
{
    const MarketStore store = awkwardStore(11);
    struct Case {
        AveragePeriods periods;
        bool check;
        int days;
        bool rising, falling;
    } cases[] = {
        {{27, 87}, true, 99, true, true}, {{27, 87}, true, 1, false, false}, {{27, 87}, false, 1, true, false},
        {{1, 20}, true, 99, false, true}, {{1, 20}, true, 7, true, true},    {{2, 3}, true, 99, false, false},
        {{5, 300}, true, 50, true, true}, {{1, 2}, true, 99, true, true},    {{10, 90}, true, 650, false, false},
    };
    for (const Case& c : cases) {
        CrossingSettings cs;
        cs.periods = c.periods;
        cs.kind = AverageKind::Exponential;
        cs.crossingCheck = c.check;
        cs.crossingDays = c.days;
        cs.rising = c.rising;
        cs.falling = c.falling;
        const CrossingLists plain = populateUpDownLists(store, PriceFilter{}, cs, {1, VectorLevel::Scalar});
        ASSERT_GT(plain.above.items.size() + plain.below.items.size(), 0u);
        for (const BulkOptions& way : fastWays()) {
            const CrossingLists fast = populateUpDownLists(store, PriceFilter{}, cs, way);
            const std::string what = std::to_string(c.periods.a) + '/' + std::to_string(c.periods.b) + " within " +
                                     std::to_string(c.check ? c.days : 0) + ' ' + levelName(way.level) + " on " +
                                     std::to_string(way.threads);
            EXPECT_EQ(fast.above.items, plain.above.items) << what;
            EXPECT_EQ(fast.below.items, plain.below.items) << what;
        }
    }
}

TEST(LanePaths, PriceRangesAgreeWithOnePriceAtATime)
{
    // Every length up to a few registers, every start, prices below 0.25 and above 999999, NaN.
    std::vector<float> p(300);
    uint32_t state = 5;
    for (auto& v : p) {
        state = state * 1664525u + 1013904223u;
        const uint32_t r = state >> 8;
        v = r % 11 == 0 ? 0.0f : float(r % 5000) / 16.0f * (r % 3 == 0 ? -1.0f : 1.0f);
        if (r % 97 == 0)
            v = 2e6f;
        if (r % 89 == 0)
            v = 0.125f;
        if (r % 199 == 0)
            v = std::nanf("");
    }
    for (size_t from = 0; from < 40; ++from) {
        for (size_t n = 0; from + n <= p.size(); n += 1 + n / 8) {
            const PriceRange plain = priceRange(VectorLevel::Scalar, p.data() + from, n, PriceRange{});
            for (VectorLevel level : runnableVectorLevels()) {
                const PriceRange fast = priceRange(level, p.data() + from, n, PriceRange{});
                ASSERT_EQ(std::bit_cast<uint32_t>(fast.high), std::bit_cast<uint32_t>(plain.high))
                    << levelName(level) << ' ' << from << ' ' << n;
                ASSERT_EQ(std::bit_cast<uint32_t>(fast.low), std::bit_cast<uint32_t>(plain.low))
                    << levelName(level) << ' ' << from << ' ' << n;
            }
        }
    }
}

TEST(LanePaths, HighLowListsAgreeWithShareByShare)
{
    const MarketStore store = awkwardStore(17);
    for (int range = 0; range < kHighLowRangeCount; ++range) {
        for (int closeness : {0, 5, 30}) {
            const HighLowLists plain =
                updateHighLowLists(store, PriceFilter{}, closeness, range, {1, VectorLevel::Scalar});
            ASSERT_GT(plain.highs.items.size() + plain.lows.items.size(), 0u);
            for (const BulkOptions& way : fastWays()) {
                const HighLowLists fast = updateHighLowLists(store, PriceFilter{}, closeness, range, way);
                EXPECT_EQ(fast.highs.items, plain.highs.items) << range << ' ' << closeness << levelName(way.level);
                EXPECT_EQ(fast.lows.items, plain.lows.items) << range << ' ' << closeness << levelName(way.level);
            }
        }
    }
}

} // namespace
} // namespace trendmill
