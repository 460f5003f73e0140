// The list builders' fast paths (many series side by side in vector lanes, on
// several threads) against the plain one-share-at-a-time path: the same lists
// to the last bit, at every vector level the processor runs.
#include "StoreFixture.h"
#include "screening/Crossings.h"
#include "screening/HighsLows.h"
#include "screening/Lanes.h"
#include "screening/PriceScan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>

namespace trendmill {
namespace {

using testing::awkwardStore;

// Used in failure messages. Whatever is not one of the three levels named here prints as avx512,
// so a further level needs a case of its own.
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
    // Scalar is left out because it is the reference the other levels are compared with. With two
    // vector levels runnable this gives four ways.
    std::vector<BulkOptions> ways;
    for (VectorLevel level : runnableVectorLevels())
        if (level != VectorLevel::Scalar)
            for (int threads : {1, 2})
                ways.push_back({threads, level});
    return ways;
}

// Runs all the series through the bulk call at once and compares each result with the same series
// averaged alone. Series of different lengths and oddities therefore share lanes, and a difficult
// one must not disturb its neighbours.
TEST(LanePaths, CurrentEmasOfManyAgreeWithOneByOne)
{
    // Short series (averages taken from their first prices) and long ones
    // (from their newest), with prices no bound holds on: a NaN or an
    // infinity early on, jumps of a billion times, prices below the normal
    // range, long runs of no price.
    const MarketStore store = awkwardStore(3, 2, 120, 400);
    const MarketStore longer = awkwardStore(23, 1, 50, 6000);
    std::vector<PriceSeries> odd;
    for (int kind = 0; kind < 6; ++kind) {
        std::vector<float> p(6000);
        // Quarters between 5 and 33, which a float holds exactly, in an order that repeats after
        // 113 prices: 5, 7.25, 9.5 and so on. The kinds below then spoil this plain series.
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = float(20 + (i * 7919 % 113)) / 4;
        if (kind == 0)
            p[30] = std::nanf("");
        if (kind == 1)
            p[2000] = INFINITY;
        // Every third price jumps: index 0 becomes a million, 3 a thousandth, 6 a million again,
        // with ordinary prices in between.
        if (kind == 2)
            for (size_t i = 0; i < p.size(); i += 3)
                p[i] = i % 2 ? 1e-3f : 1e6f;
        if (kind == 3)
            for (auto& v : p)
                v *= 1e-42f;
        if (kind == 4)
            for (size_t i = 3000; i < 5500; ++i)
                p[i] = 0;
        // The last ten prices dwarf the rest, so the newest steps of the average move it by many
        // orders of magnitude.
        if (kind == 5)
            for (size_t i = 5990; i < p.size(); ++i)
                p[i] = 1e30f;
        odd.push_back(std::move(p));
    }
    std::vector<const PriceSeries*> series;
    for (const MarketStore* st : {&store, &longer})
        for (const MarketSlot& s : st->slots)
            for (const auto& p : s.series)
                series.push_back(&p);
    // The pointers are taken once odd is complete, because growing the vector would move its
    // elements and leave earlier pointers dangling.
    for (const auto& p : odd)
        series.push_back(&p);
    // The pairs include a period of 1, two equal periods, and a short period beside a long one.
    for (AveragePeriods per :
         {AveragePeriods{27, 87}, AveragePeriods{1, 5}, AveragePeriods{2, 3}, AveragePeriods{12, 12},
          AveragePeriods{40, 399}, AveragePeriods{1, 200}, AveragePeriods{8, 16}}) {
        const EmaFactors fa = emaFactors(per.a), fb = emaFactors(per.b);
        for (const BulkOptions& way : fastWays()) {
            // With and without the whole series' ranges taken in on the way.
            std::vector<PriceRange> ranges;
            // The averages compared below come from this call, the ranges from the second one,
            // which steps over the same prices while also collecting highs and lows.
            const std::vector<Emas> many = currentEmasOfMany(series, per, fa, fb, way);
            ASSERT_EQ(currentEmasOfMany(series, per, fa, fb, way, &ranges).size(), series.size());
            ASSERT_EQ(many.size(), series.size());
            ASSERT_EQ(ranges.size(), series.size());
            for (size_t k = 0; k < series.size(); ++k) {
                const Emas one = currentEmas(*series[k], per, fa, fb);
                // The reference range is read one price at a time over the whole series, since the
                // ranges do not depend on the average periods.
                const PriceRange range =
                    priceRange(VectorLevel::Scalar, series[k]->data(), series[k]->size(), PriceRange{});
                // Bits are compared rather than values, so that a NaN matches itself and a zero of
                // the other sign counts as a difference.
                ASSERT_EQ(std::bit_cast<uint32_t>(ranges[k].high), std::bit_cast<uint32_t>(range.high))
                    << k << ' ' << levelName(way.level);
                ASSERT_EQ(std::bit_cast<uint32_t>(ranges[k].low), std::bit_cast<uint32_t>(range.low))
                    << k << ' ' << levelName(way.level);
                // Both averages are compared below even when ok is false, so the bulk call must
                // leave the same values as the single one for a series it cannot average.
                ASSERT_EQ(many[k].ok, one.ok) << k << ' ' << levelName(way.level);
                ASSERT_EQ(std::bit_cast<uint32_t>(many[k].a), std::bit_cast<uint32_t>(one.a))
                    << k << ' ' << levelName(way.level) << ' ' << per.a << '/' << per.b;
                ASSERT_EQ(std::bit_cast<uint32_t>(many[k].b), std::bit_cast<uint32_t>(one.b))
                    << k << ' ' << levelName(way.level) << ' ' << per.a << '/' << per.b;
            }
        }
    }
}

// The single-precision step of an exponential average, as a series takes it.
float emaStepOf(float ema, float price, double alpha)
{
    // The sign is dropped because a carried-forward price is stored as a negative number. The step
    // is worked out in double and rounded to float once, at the end; any other grouping could
    // change the last bit. From 10 with a price of 12 or -12 and alpha 0.5 it gives 11.
    return float((std::fabs(double(price)) - double(ema)) * alpha + double(ema));
}

// Gives each lane a price window and two bounds, then replays the window from the true starting
// average with emaStepOf. The lane job sees the bounds but not that start, so it can settle only
// where the window makes the start irrelevant.
TEST(LanePaths, AverageWindowsSettleOnlyOnTheSeriesOwnAverage)
{
    // Each lane starts from an average of its own between `lower` and
    // `upper` and takes in prices some of which no bound holds on; a lane
    // that says it settled must give the very average the prices give one by
    // one.
    for (VectorLevel level : runnableVectorLevels()) {
        if (level == VectorLevel::Scalar)
            continue;
        const int width = laneCount(level);
        const size_t lanes = size_t(width);
        for (int period : {2, 27, 87}) {
            const double alpha = double(emaFactors(period).alpha);
            // After 16 / alpha steps the starting average keeps a weight of at most e^-16, about
            // one part in nine million, so close bounds can meet in the same float. The length is
            // then rounded up to a whole number of lane blocks.
            const size_t n = (size_t(std::ceil(16 / alpha)) + kLaneBlock - 1) / kLaneBlock * kLaneBlock;
            // A fixed seed for each period makes a failure repeatable.
            uint32_t state = uint32_t(period);
            auto uniform = [&] {
                state = state * 1664525u + 1013904223u;
                // Unsigned arithmetic wraps at 32 bits by definition. The upper 24 bits of the
                // state, divided by 2^24, give a number from 0 up to but not including 1.
                return double(state >> 8) / double(1u << 24);
            };
            std::vector<std::vector<float>> prices(lanes, std::vector<float>(n));
            std::vector<double> lower(lanes), upper(lanes);
            std::vector<float> start(lanes);
            for (int j = 0; j < width; ++j) {
                std::vector<float>& p = prices[size_t(j)];
                // The lane number picks the kind of trouble. A level with fewer than ten lanes
                // meets just the first kinds; one with more starts over at 0.
                const int kind = j % 10;
                double price = 1 + uniform() * 100;
                for (auto& v : p) {
                    // An ordinary series is a random walk whose steps are factors between e^-0.05
                    // and e^0.05, about 5% down or up.
                    price *= std::exp((uniform() - 0.5) * 0.1);
                    v = float(price);
                }
                if (kind == 1) // jumps between a thousandth and a million
                    for (size_t i = 0; i < n; i += 2)
                        p[i] = i % 4 ? 1e-3f : 1e6f;
                // The replay below takes a 0 as a price of 0, so here the average decays towards
                // nothing for two thirds of the window.
                if (kind == 2) // a long run of no price
                    for (size_t i = n / 3; i < n; ++i)
                        p[i] = 0;
                if (kind == 3)
                    p[n / 2] = std::nanf("");
                if (kind == 4)
                    p[n - 3] = INFINITY;
                if (kind == 5) // below the normal range
                    for (auto& v : p)
                        v *= 1e-40f;
                if (kind == 6)                            // one price, unchanged: each bound stops short of
                    std::fill(p.begin(), p.end(), 12.5f); // it where a step rounds to nothing
                // The argument order matters for the NaN lane: std::max(high, NaN) keeps high,
                // while the reverse order would return the NaN and spoil the starting average.
                float high = 0;
                for (float v : p)
                    high = std::max(high, std::fabs(v));
                // The average before the window, and bounds on it: close,
                // from 0, exact, and wider above.
                const float e = kind == 7 ? 0.0f : float((0.2 + uniform()) * high);
                // Kept for the replay below; the job itself is not given this value.
                start[size_t(j)] = e;
                // For a starting average of 100 the close bounds are about 99.976 and 100.024, and
                // the wider upper one of kind 8 about 100.195. In kind 9 both equal the average,
                // and in kind 7 both are 0. The true start must lie between them, or a settled
                // lane would prove nothing.
                lower[size_t(j)] = kind == 7 ? 0.0 : kind == 9 ? double(e) : double(e) * (1 - 0x1p-12);
                upper[size_t(j)] = kind == 8   ? double(e) * (1 + 0x1p-9)
                                   : kind == 9 ? double(e)
                                               : double(e) * (1 + 0x1p-12);
            }
            std::vector<const float*> from(lanes);
            for (int j = 0; j < width; ++j)
                from[size_t(j)] = prices[size_t(j)].data();
            std::vector<float> out(lanes);
            std::vector<uint8_t> settled(lanes);
            // The job holds plain pointers into the vectors above, with one entry for each lane,
            // so those vectors must outlive the call and must not be resized before it.
            EmaWindowLaneJob job;
            job.from = from.data();
            job.length = n;
            job.alpha = alpha;
            job.lower = lower.data();
            job.upper = upper.data();
            job.out = out.data();
            job.settled = settled.data();
            emaWindowLanes(level, job);
            int ordinary = 0, ordinarySettled = 0;
            for (int j = 0; j < width; ++j) {
                float e = start[size_t(j)];
                for (float v : prices[size_t(j)])
                    e = emaStepOf(e, v, alpha);
                // The output of a lane that did not settle is not looked at; a settled one must
                // match the replay to the last bit.
                if (settled[size_t(j)]) {
                    EXPECT_EQ(std::bit_cast<uint32_t>(out[size_t(j)]), std::bit_cast<uint32_t>(e))
                        << levelName(level) << ' ' << period << " lane " << j;
                }
                // These lanes hold a NaN, prices below the normal range, or a start at 0. They
                // must report that they did not settle, so that a caller knows not to use their
                // output.
                if (j % 10 == 3 || j % 10 == 5 || j % 10 == 7) {
                    EXPECT_FALSE(settled[size_t(j)]) << levelName(level) << ' ' << period << " lane " << j;
                }
                // Ordinary prices with close, wider or exact bounds must settle. The kinds in
                // neither group (1, 2, 4 and 6) may go either way, provided a settled result is
                // right.
                if (j % 10 == 0 || j % 10 == 8 || j % 10 == 9) {
                    ++ordinary;
                    // Adds up the flags themselves, so the comparison below relies on a settled
                    // lane being marked with 1.
                    ordinarySettled += settled[size_t(j)];
                }
            }
            // Prices that move settle (nearly always; these do).
            EXPECT_EQ(ordinarySettled, ordinary) << levelName(level) << ' ' << period;
        }
    }
}

// For each setting the scalar path on one thread gives the expected lists. Each fast way must then
// repeat them twice: working from the store directly, and working from a prepared scan.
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
        // Guards against a comparison of empty lists, which would pass whatever the fast paths
        // did.
        ASSERT_GT(plain.above.items.size() + plain.below.items.size(), 0u);
        for (const BulkOptions& way : fastWays()) {
            const CrossingLists fast = populateUpDownLists(store, PriceFilter{}, cs, way);
            const std::string what = std::to_string(c.periods.a) + '/' + std::to_string(c.periods.b) + " within " +
                                     std::to_string(c.check ? c.days : 0) + ' ' + levelName(way.level) + " on " +
                                     std::to_string(way.threads);
            EXPECT_EQ(fast.above.items, plain.above.items) << what;
            EXPECT_EQ(fast.below.items, plain.below.items) << what;
            // From a scan made for the highs and lows as well, as a full rebuild makes it.
            PriceScanNeeds needs = crossingScanNeeds(cs);
            // The widened needs make the scan collect highs and lows beside the averages; this
            // must leave the crossing lists unchanged.
            needs.add(highLowScanNeeds(kHighLowRangeCount - 1));
            const PriceScan scan(store, PriceFilter{}, needs, way);
            const CrossingLists shared = populateUpDownLists(store, PriceFilter{}, cs, way, &scan);
            EXPECT_EQ(shared.above.items, plain.above.items) << what << " shared";
            EXPECT_EQ(shared.below.items, plain.below.items) << what << " shared";
        }
    }
}

// Compares two routines at each level with plain loops: the range of highs and lows, and the top
// price with its finite flag. Moving the start and the length shifts where full registers end and
// the leftover prices begin.
TEST(LanePaths, PriceRangesAgreeWithOnePriceAtATime)
{
    // Every length up to a few registers, every start, prices below 0.25 and above 999999, NaN.
    std::vector<float> p(300);
    uint32_t state = 5;
    for (auto& v : p) {
        state = state * 1664525u + 1013904223u;
        const uint32_t r = state >> 8;
        // Prices are sixteenths from 0 to 312.4375, negative when r divides by 3: r = 6 gives
        // -0.375 and r = 5 gives 0.3125. The later conditions overwrite this value, and the last
        // one that holds wins.
        v = r % 11 == 0 ? 0.0f : float(r % 5000) / 16.0f * (r % 3 == 0 ? -1.0f : 1.0f);
        if (r % 97 == 0)
            v = 2e6f;
        if (r % 89 == 0)
            v = 0.125f;
        if (r % 199 == 0)
            v = std::nanf("");
        if (r % 211 == 0)
            v = -INFINITY;
    }
    for (size_t from = 0; from < 40; ++from) {
        // Starts with an empty stretch, goes up one by one to 8, then widens its steps: 10, 12,
        // 14, 16, 19, 22. Later lengths are sampled to keep the test quick to run over 40 starts.
        for (size_t n = 0; from + n <= p.size(); n += 1 + n / 8) {
            const PriceRange plain = priceRange(VectorLevel::Scalar, p.data() + from, n, PriceRange{});
            // The expected top is worked out here by hand. A NaN leaves high as it was but clears
            // finite, and an empty stretch gives 0 and true.
            float high = 0;
            bool finite = true;
            for (size_t i = from; i < from + n; ++i) {
                high = std::max(high, std::fabs(p[i]));
                finite = finite && std::isfinite(p[i]);
            }
            for (VectorLevel level : runnableVectorLevels()) {
                // The top, with the range on the same pass and without.
                PriceRange withTop;
                const PriceTop top = priceTop(level, p.data() + from, n, &withTop);
                ASSERT_EQ(top.finite, finite) << levelName(level) << ' ' << from << ' ' << n;
                // Passing null for the range must not change the answer about finiteness.
                ASSERT_EQ(priceTop(level, p.data() + from, n, nullptr).finite, finite);
                // With a NaN or an infinity in the stretch the top is left open, so just the flag
                // is compared.
                if (finite) {
                    ASSERT_EQ(top.high, high) << levelName(level) << ' ' << from << ' ' << n;
                }
                ASSERT_EQ(std::bit_cast<uint32_t>(withTop.high), std::bit_cast<uint32_t>(plain.high));
                ASSERT_EQ(std::bit_cast<uint32_t>(withTop.low), std::bit_cast<uint32_t>(plain.low));
                const PriceRange fast = priceRange(level, p.data() + from, n, PriceRange{});
                ASSERT_EQ(std::bit_cast<uint32_t>(fast.high), std::bit_cast<uint32_t>(plain.high))
                    << levelName(level) << ' ' << from << ' ' << n;
                ASSERT_EQ(std::bit_cast<uint32_t>(fast.low), std::bit_cast<uint32_t>(plain.low))
                    << levelName(level) << ' ' << from << ' ' << n;
            }
        }
    }
}

// Tries each period with exact, narrow and wide closeness, as each puts the dividing line between
// listed and unlisted shares at other prices.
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

// Builds one scan for the crossing lists and the highs and lows together, then checks both against
// lists made without a scan on the scalar path.
TEST(LanePaths, OneScanForSeveralListsAgreesWithShareByShare)
{
    // Whole series' ranges taken in while the averages step over the prices
    // (the averages' candidates) or read alone (the others: index series,
    // delisted shares, series too short), with and without the price filter.
    const MarketStore store = awkwardStore(19);
    const int allYears = kHighLowRangeCount - 1;
    for (const PriceFilter& filter : {PriceFilter{}, PriceFilter{true, false, 10}, PriceFilter{true, true, 40}}) {
        for (AveragePeriods per : {AveragePeriods{27, 87}, AveragePeriods{1, 20}, AveragePeriods{5, 300}}) {
            CrossingSettings cs;
            cs.periods = per;
            cs.kind = AverageKind::Exponential;
            cs.crossingCheck = true;
            cs.crossingDays = 40;
            const BulkOptions plainWay{1, VectorLevel::Scalar};
            const CrossingLists plainCrossings = populateUpDownLists(store, filter, cs, plainWay);
            const HighLowLists plainHighsLows = updateHighLowLists(store, filter, 5, allYears, plainWay);
            // Only the highs and lows are required to hold something; with a filter on, a crossing
            // list may be empty.
            ASSERT_GT(plainHighsLows.highs.items.size() + plainHighsLows.lows.items.size(), 0u);
            PriceScanNeeds needs = crossingScanNeeds(cs);
            needs.add(highLowScanNeeds(allYears));
            for (BulkOptions way : fastWays()) {
                const std::string what = std::to_string(per.a) + '/' + std::to_string(per.b) + ' ' +
                                         std::to_string(filter.flags()) + ' ' + levelName(way.level) + " on " +
                                         std::to_string(way.threads);
                const PriceScan scan(store, filter, needs, way);
                // Coverage is asserted first for each list on its own, so that the comparisons
                // below exercise the scan rather than a path that passes it by.
                ASSERT_TRUE(scan.covers(store, filter, crossingScanNeeds(cs))) << what;
                ASSERT_TRUE(scan.covers(store, filter, highLowScanNeeds(allYears))) << what;
                const CrossingLists c = populateUpDownLists(store, filter, cs, way, &scan);
                const HighLowLists h = updateHighLowLists(store, filter, 5, allYears, way, &scan);
                EXPECT_EQ(c.above.items, plainCrossings.above.items) << what;
                EXPECT_EQ(c.below.items, plainCrossings.below.items) << what;
                EXPECT_EQ(h.highs.items, plainHighsLows.highs.items) << what;
                EXPECT_EQ(h.lows.items, plainHighsLows.lows.items) << what;
            }
        }
    }
    // A scan made for other settings is not used for these.
    const PriceScan scan(store, PriceFilter{}, highLowScanNeeds(allYears));
    // The scan was made without a price filter, so it cannot answer for a filtered list.
    EXPECT_FALSE(scan.covers(store, PriceFilter{true, false, 10}, highLowScanNeeds(allYears)));
    // Nor can a scan made for highs and lows alone supply averages.
    EXPECT_FALSE(scan.covers(store, PriceFilter{}, PriceScanNeeds{{27, 87}, false}));
    // A scan of all years also serves the shortest period, so needs are met by a scan that took in
    // more than was asked.
    EXPECT_TRUE(scan.covers(store, PriceFilter{}, highLowScanNeeds(0)));
}

} // namespace
} // namespace trendmill
