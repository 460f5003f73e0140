#include "screening/Crossings.h"

#include "common/Parallel.h"
#include "screening/Lanes.h"
#include "screening/PriceScan.h"
#include "screening/ShareLists.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace trendmill {

AveragePeriods orderAveragePeriods(int first, int second)
{
    int a = std::max(first, 1);
    int b = std::max(second, 1);
    if (a > b)
        std::swap(a, b);
    if (1 < a && a < b)
        return {a, b};
    if (b > 1)
        return {1, b};
    return {1, 1};
}

EmaFactors emaFactors(int period)
{
    EmaFactors f;
    f.alpha = float(2.0 / double(period + 1));
    f.beta = float(1.0 - double(f.alpha));
    return f;
}

namespace {

inline double mag(float v)
{
    return std::fabs(double(v));
}

// One exponential smoothing step, evaluated at once and stored in single precision.
inline float emaStep(float ema, float price, const EmaFactors& f)
{
    return float((mag(price) - double(ema)) * double(f.alpha) + double(ema));
}

// The inverse step: the average before the day whose price it took in.
inline float emaStepBack(float ema, float price, const EmaFactors& f)
{
    return float((double(ema) - mag(price) * double(f.alpha)) / double(f.beta));
}

// Whether a simple average of period n last rose: on the newest day whose
// entering price differs from the leaving one. Nothing when no such day lies
// within the series.
std::optional<bool> simpleAverageRose(std::span<const float> p, size_t n)
{
    for (size_t e = p.size(); e-- > n;) {
        const double in = mag(p[e]), out = mag(p[e - n]);
        if (in != out)
            return in > out;
    }
    return std::nullopt;
}

// Whether an exponential average last rose: stepped back a day at a time
// from today's value until it changes.
std::optional<bool> exponentialAverageRose(std::span<const float> p, float today, const EmaFactors& f)
{
    float later = today;
    for (size_t e = p.size(); e-- > 0;) {
        const float earlier = emaStepBack(later, p[e], f);
        if (earlier != later)
            return later > earlier;
        later = earlier;
    }
    return std::nullopt;
}

struct ShareVerdict {
    bool listed = false;
    bool below = false;
};

ShareVerdict simpleVerdict(std::span<const float> p, const CrossingSettings& cs)
{
    const size_t a = size_t(cs.periods.a), b = size_t(cs.periods.b), len = p.size();
    if (len < b)
        return {};
    float sumA = 0;
    for (size_t i = 1; i <= a; ++i)
        sumA += std::fabs(p[len - i]);
    float sumB = sumA;
    for (size_t i = a + 1; i <= b; ++i)
        sumB += std::fabs(p[len - i]);
    const double da = double(a), db = double(b);
    auto relationBelow = [&](float sa, float sb) { return double(sb) / db >= double(sa) / da; };
    const bool below = relationBelow(sumA, sumB);

    if ((!below && cs.rising) || (below && cs.falling)) {
        // Above: both averages rose; Below: neither did. The longer one is
        // looked at only when the shorter passed.
        std::optional<bool> r = simpleAverageRose(p, a);
        if (!r || *r == below)
            return {};
        r = simpleAverageRose(p, b);
        if (!r || *r == below)
            return {};
    }

    if (cs.crossingCheck) {
        const long k = std::clamp<long>(cs.crossingDays, 1, long(len));
        const long lim = long(len) - k;
        long e = long(len);
        float sa = sumA, sb = sumB;
        while (e > lim) {
            if (relationBelow(sa, sb) != below)
                break;
            // Moving the windows back needs the price before the longer window.
            if (e - 1 - long(b) < 0)
                return {};
            const double leaving = mag(p[size_t(e - 1)]);
            sa = float(double(sa) + mag(p[size_t(e - 1) - a]) - leaving);
            sb = float(double(sb) + mag(p[size_t(e - 1) - b]) - leaving);
            --e;
        }
        if (relationBelow(sa, sb) == below)
            return {};
    }
    return {true, below};
}

// The trend check of the exponential variant: Above only when both averages
// rose, Below only when neither did (while the check is asked for). The
// longer one is looked at only when the shorter passed.
bool exponentialTrendPasses(std::span<const float> p, const CrossingSettings& cs, const EmaFactors& fa,
                            const EmaFactors& fb, const Emas& today, bool below)
{
    if (!((!below && cs.rising) || (below && cs.falling)))
        return true;
    auto roseA = [&]() -> std::optional<bool> {
        if (cs.periods.a > 1)
            return exponentialAverageRose(p, today.a, fa);
        // The shorter "average" is the price itself.
        return simpleAverageRose(p, 1);
    };
    auto roseB = [&]() -> std::optional<bool> { return exponentialAverageRose(p, today.b, fb); };
    std::optional<bool> r = roseA();
    if (!r || *r == below)
        return false;
    r = roseB();
    return r && *r != below;
}

} // namespace

bool exponentialCandidate(std::span<const float> p, size_t b)
{
    return p.size() > b && p[p.size() - b] != 0.0f;
}

namespace {

ShareVerdict exponentialVerdict(std::span<const float> p, const CrossingSettings& cs, const EmaFactors& fa,
                                const EmaFactors& fb, const Emas& today)
{
    const size_t a = size_t(cs.periods.a), len = p.size();
    if (!exponentialCandidate(p, size_t(cs.periods.b)) || !today.ok)
        return {};
    const bool below = today.a <= today.b;
    if (!exponentialTrendPasses(p, cs, fa, fb, today, below))
        return {};

    if (cs.crossingCheck) {
        const long k = std::clamp<long>(cs.crossingDays, 1, long(len));
        const long lim = long(len) - k;
        float ea = today.a, eb = today.b;
        for (long e = long(len) - 1;;) {
            if (a > 1) {
                ea = emaStepBack(ea, p[size_t(e)], fa);
            } else {
                // The price of the day before; none before the series start.
                if (e < 1)
                    return {};
                ea = std::fabs(p[size_t(e - 1)]);
            }
            eb = emaStepBack(eb, p[size_t(e)], fb);
            --e;
            if (e < lim || (ea <= eb) != below)
                break;
        }
        if ((ea <= eb) == below)
            return {};
    }
    return {true, below};
}

} // namespace

namespace {

// The averages as of the day before element b: seeded with the simple
// averages of the first a and b prices, the shorter one then carried on to b.
Emas seedEmas(std::span<const float> p, size_t a, size_t b, const EmaFactors& fa)
{
    Emas r;
    float sa = 0;
    for (size_t i = 0; i < a; ++i)
        sa += std::fabs(p[i]);
    float sb = sa;
    for (size_t i = a; i < b; ++i)
        sb += std::fabs(p[i]);
    r.b = float(double(sb) / double(b));
    if (a > 1) {
        r.a = float(double(sa) / double(a));
        for (size_t i = a; i < b; ++i)
            r.a = emaStep(r.a, p[i], fa);
    }
    return r;
}

// Carries the averages over elements from..to-1 (the shorter one only when it
// is an average, not the price itself).
void runEmas(Emas& r, std::span<const float> p, size_t from, size_t to, bool twoAverages, const EmaFactors& fa,
             const EmaFactors& fb)
{
    float ea = r.a, eb = r.b;
    if (twoAverages) {
        for (size_t i = from; i < to; ++i) {
            ea = emaStep(ea, p[i], fa);
            eb = emaStep(eb, p[i], fb);
        }
    } else {
        for (size_t i = from; i < to; ++i)
            eb = emaStep(eb, p[i], fb);
    }
    r.a = ea;
    r.b = eb;
}

void finishEmas(Emas& r, std::span<const float> p, bool twoAverages)
{
    if (!twoAverages)
        r.a = std::fabs(p.back());
    r.ok = true;
}

} // namespace

Emas currentEmas(std::span<const float> p, AveragePeriods periods, EmaFactors fa, EmaFactors fb)
{
    const size_t a = size_t(std::max(periods.a, 1)), b = size_t(std::max(periods.b, 1));
    if (b >= p.size() || a > b)
        return {};
    Emas r = seedEmas(p, a, b, fa);
    runEmas(r, p, b, p.size(), a > 1, fa, fb);
    finishEmas(r, p, a > 1);
    return r;
}

namespace {

using SeriesList = std::vector<const PriceSeries*>;

// The series to work on in lanes, longest first (in their order among equals),
// so that the series of a group of lanes are of like length.
std::vector<size_t> longestFirst(const SeriesList& series, std::vector<size_t> todo)
{
    std::stable_sort(todo.begin(), todo.end(),
                     [&](size_t x, size_t y) { return series[x]->size() > series[y]->size(); });
    return todo;
}

size_t totalLength(const SeriesList& series, const std::vector<size_t>& todo)
{
    size_t n = 0;
    for (size_t k : todo)
        n += series[k]->size();
    return n;
}

// Today's averages of up to laneCount(level) series side by side: the lanes
// as far as the shortest series goes in whole blocks, each series on alone
// from there. Every series is longer than b. With `ranges`, each series'
// highest and lowest price are taken in on the same pass.
void emasOfGroup(VectorLevel level, const SeriesList& series, const size_t* members, size_t count,
                 AveragePeriods periods, const EmaFactors& fa, const EmaFactors& fb, Emas* out, PriceRange* ranges)
{
    const size_t a = size_t(periods.a), b = size_t(periods.b);
    const bool two = a > 1;
    const float* lanes[kMaxLanes];
    size_t shortest = SIZE_MAX;
    for (size_t j = 0; j < count; ++j) {
        lanes[j] = series[members[j]]->data();
        shortest = std::min(shortest, series[members[j]]->size());
    }
    const size_t width = size_t(laneCount(level));
    for (size_t j = count; j < width; ++j)
        lanes[j] = lanes[0]; // idle lanes repeat the first series
    const size_t end = shortest / kLaneBlock * kLaneBlock;
    if (end <= b || count < 2) {
        for (size_t j = 0; j < count; ++j) {
            const PriceSeries& p = *series[members[j]];
            out[j] = currentEmas(p, periods, fa, fb);
            if (ranges)
                ranges[j] = priceRange(level, p.data(), p.size(), PriceRange{});
        }
        return;
    }
    float emaA[kMaxLanes], emaB[kMaxLanes];
    PriceRange laneRanges[kMaxLanes];
    EmaLaneJob job;
    job.series = lanes;
    job.end = end;
    job.a = periods.a;
    job.b = periods.b;
    job.alphaA = double(fa.alpha);
    job.alphaB = double(fb.alpha);
    job.outA = emaA;
    job.outB = emaB;
    job.range = ranges ? laneRanges : nullptr;
    emaLanes(level, job);
    for (size_t j = 0; j < count; ++j) {
        const PriceSeries& p = *series[members[j]];
        Emas r{emaA[j], emaB[j], false};
        runEmas(r, p, end, p.size(), two, fa, fb);
        finishEmas(r, p, two);
        out[j] = r;
        // The prices past the lanes' end, still in the cache.
        if (ranges)
            ranges[j] = priceRange(level, p.data() + end, p.size() - end, laneRanges[j]);
    }
}

// Today's averages of long series from their newest prices (a window), in
// two parts. Over the first (`bracket` prices) two bounds close in on the
// average from 0 and from above every price of the series: each step keeps and
// takes a little more, or less, than the average's exact step, and more so
// than a step stored in single precision moves from its exact value (2^-23.9
// of it, or 2^-150 below the normal range). Carried in exact arithmetic,
// they are sums of the bracket's prices weighted by the factors' powers. Over
// the rest (`settle` prices) the lanes let them meet (see emaWindowLanes).
// After the first 12 / alpha prices, nearly every series' bounds meet within
// 13 / alpha more (in the large sample all but one in a thousand); one that
// takes longer is taken from its first prices.
constexpr double kBoundWidening = 0x1p-22;
constexpr double kBoundFloor = 0x1p-140;
// Room for the rounding of the weights and of their sums (under 2^-36).
constexpr double kSumRoom = 0x1p-30;

struct EmaWindow {
    double alpha = 1;
    size_t bracket = 0, settle = 0;
    std::vector<double> lowWeights, highWeights; // per bracket price
    double keepHigh = 0;                         // the part of the upper bound's start kept over the bracket
    double floor = 0;                            // at least the bounds' floors together
    size_t length() const { return bracket + settle; }
};

EmaWindow emaWindow(const EmaFactors& f)
{
    const double alpha = double(f.alpha);
    auto blocks = [&](double perAlpha) {
        const size_t n = size_t(std::ceil(perAlpha / alpha));
        return (n + kLaneBlock - 1) / kLaneBlock * kLaneBlock;
    };
    EmaWindow w;
    w.alpha = alpha;
    w.bracket = blocks(12);
    w.settle = blocks(13);
    const double lowKeep = (1 - alpha) * (1 - kBoundWidening), lowTake = alpha * (1 - kBoundWidening);
    const double highKeep = (1 - alpha) * (1 + kBoundWidening), highTake = alpha * (1 + kBoundWidening);
    w.lowWeights.resize(w.bracket);
    w.highWeights.resize(w.bracket);
    double low = 1, high = 1;
    for (size_t i = w.bracket; i-- > 0;) {
        w.lowWeights[i] = lowTake * low * (1 - kSumRoom);
        w.highWeights[i] = highTake * high * (1 + kSumRoom);
        low *= lowKeep;
        high *= highKeep;
    }
    w.keepHigh = high * (1 + kSumRoom);
    w.floor = double(w.bracket) * kBoundFloor;
    return w;
}

// Periods up to this one seed an average within 2^-10 of the prices' range
// (the single-precision sum of the first prices rounds at most 2^-24 a step);
// from period 2 on, a smoothing factor is at most 2/3.
constexpr size_t kLongestWindowPeriod = 8192;

// Today's averages of up to laneCount(level) series from their newest prices,
// each series at least `b` longer than both windows; with `ranges`, each
// series' range too. Series not settled so are marked in `unsettled`.
void emasOfWindows(VectorLevel level, const SeriesList& series, const size_t* members, size_t count,
                   AveragePeriods periods, const EmaWindow& wa, const EmaWindow& wb, Emas* out, PriceRange* ranges,
                   uint8_t* unsettled)
{
    const bool two = periods.a > 1;
    const size_t width = size_t(laneCount(level));
    const float* lanes[kMaxLanes];
    double lower[2][kMaxLanes], upper[2][kMaxLanes];
    size_t lane[kMaxLanes];
    size_t used = 0;
    for (size_t j = 0; j < count; ++j) {
        const PriceSeries& p = *series[members[j]];
        PriceRange r;
        const PriceTop top = priceTop(level, p.data(), p.size(), ranges ? &r : nullptr);
        if (ranges)
            ranges[j] = r;
        if (!top.finite) {
            unsettled[j] = 1;
            continue;
        }
        // Every average lies within the prices' range, the seeds within 2^-10 of it.
        const double high = double(top.high) * (1 + 0x1p-10);
        auto bounds = [&](const EmaWindow& w, int x) {
            const WeightedSums sums = weightedSums(level, p.data() + p.size() - w.length(), w.lowWeights.data(),
                                                   w.highWeights.data(), w.bracket);
            lower[x][used] = sums.first * (1 - kSumRoom) - w.floor;
            upper[x][used] = (w.keepHigh * high + sums.second * (1 + kSumRoom) + w.floor) * (1 + kSumRoom);
        };
        bounds(wb, 1);
        if (two)
            bounds(wa, 0);
        lane[used++] = j;
    }
    if (used == 0)
        return;
    for (size_t j = used; j < width; ++j) {
        for (int x = 0; x < 2; ++x) {
            lower[x][j] = lower[x][0];
            upper[x][j] = upper[x][0];
        }
        lane[j] = lane[0];
    }
    float ema[2][kMaxLanes];
    uint8_t settled[2][kMaxLanes];
    auto run = [&](const EmaWindow& w, int x) {
        for (size_t j = 0; j < width; ++j) {
            const PriceSeries& p = *series[members[lane[j]]];
            lanes[j] = p.data() + p.size() - w.settle;
        }
        EmaWindowLaneJob job;
        job.from = lanes;
        job.length = w.settle;
        job.alpha = w.alpha;
        job.lower = lower[x];
        job.upper = upper[x];
        job.out = ema[x];
        job.settled = settled[x];
        emaWindowLanes(level, job);
    };
    run(wb, 1);
    if (two)
        run(wa, 0);
    for (size_t j = 0; j < used; ++j) {
        const size_t m = lane[j];
        if (!settled[1][j] || (two && !settled[0][j])) {
            unsettled[m] = 1;
            continue;
        }
        const PriceSeries& p = *series[members[m]];
        out[m] = Emas{two ? ema[0][j] : std::fabs(p.back()), ema[1][j], true};
    }
}

} // namespace

std::vector<Emas> currentEmasOfMany(const SeriesList& series, AveragePeriods periods, EmaFactors fa, EmaFactors fb,
                                    const BulkOptions& bulk, std::vector<PriceRange>* ranges)
{
    const size_t a = size_t(std::max(periods.a, 1)), b = size_t(std::max(periods.b, 1));
    std::vector<Emas> out(series.size());
    if (ranges)
        ranges->assign(series.size(), PriceRange{});
    std::vector<size_t> todo; // the series long enough
    for (size_t k = 0; k < series.size(); ++k) {
        if (b < series[k]->size() && a <= b)
            todo.push_back(k);
        else if (ranges)
            (*ranges)[k] = priceRange(bulk.level, series[k]->data(), series[k]->size(), PriceRange{});
    }
    if (bulk.level == VectorLevel::Scalar) {
        for (size_t k : todo) {
            out[k] = currentEmas(*series[k], periods, fa, fb);
            if (ranges)
                (*ranges)[k] = priceRange(bulk.level, series[k]->data(), series[k]->size(), PriceRange{});
        }
        return out;
    }
    const AveragePeriods per{int(a), int(b)};
    const size_t width = size_t(laneCount(bulk.level));

    // Series one and a half windows long or more: today's averages from the newest
    // prices; the others, and any not settled so, from their first prices.
    std::vector<size_t> windowed, whole;
    const EmaWindow wa = a > 1 ? emaWindow(fa) : EmaWindow{}, wb = emaWindow(fb);
    const size_t window = std::max(wa.length(), wb.length());
    for (size_t k : todo)
        (b >= 2 && b <= kLongestWindowPeriod && series[k]->size() >= b + window + window / 2 ? windowed : whole)
            .push_back(k);
    // Each group of `width` members on the threads: fn(first, count, today,
    // range) fills the group's averages (and ranges), filed under their series.
    auto byGroups = [&](const std::vector<size_t>& members, auto fn) {
        forEachOnThreads((members.size() + width - 1) / width, threadsFor(bulk, totalLength(series, members)),
                         [&](size_t g) {
                             const size_t first = g * width, count = std::min(width, members.size() - first);
                             Emas today[kMaxLanes];
                             PriceRange range[kMaxLanes];
                             fn(first, count, today, ranges ? range : nullptr);
                             for (size_t j = 0; j < count; ++j) {
                                 out[members[first + j]] = today[j];
                                 if (ranges)
                                     (*ranges)[members[first + j]] = range[j];
                             }
                         });
    };
    std::vector<uint8_t> unsettled(windowed.size());
    byGroups(windowed, [&](size_t first, size_t count, Emas* today, PriceRange* range) {
        emasOfWindows(bulk.level, series, &windowed[first], count, per, wa, wb, today, range, &unsettled[first]);
    });
    for (size_t n = 0; n < windowed.size(); ++n)
        if (unsettled[n])
            whole.push_back(windowed[n]);

    const std::vector<size_t> order = longestFirst(series, std::move(whole));
    byGroups(order, [&](size_t first, size_t count, Emas* today, PriceRange* range) {
        emasOfGroup(bulk.level, series, &order[first], count, per, fa, fb, today, range);
    });
    return out;
}

namespace {

// The exponential variant's verdicts on many shares (every one a candidate)
// with today's averages, the same as exponentialVerdict gives one by one: the
// crossing walk-back in lanes, the trend checks (a step or two back) alone.
std::vector<ShareVerdict> exponentialVerdictsOfMany(const SeriesList& series, const std::vector<Emas>& todays,
                                                    const CrossingSettings& cs, const EmaFactors& fa,
                                                    const EmaFactors& fb, const BulkOptions& bulk)
{
    std::vector<ShareVerdict> verdicts(series.size());
    if (bulk.level == VectorLevel::Scalar) {
        for (size_t k = 0; k < series.size(); ++k)
            verdicts[k] = exponentialVerdict(*series[k], cs, fa, fb, todays[k]);
        return verdicts;
    }
    const size_t width = size_t(laneCount(bulk.level));
    const size_t groups = (series.size() + width - 1) / width;
    const size_t days = size_t(std::max(cs.crossingDays, 1));
    // A step back costs a few price reads.
    constexpr size_t kReadsPerStep = 4;
    constexpr size_t kFloatsPerLine = 64 / sizeof(float);
    forEachOnThreads(groups, threadsFor(bulk, series.size() * days * kReadsPerStep), [&](size_t g) {
        const size_t first = g * width, count = std::min(width, series.size() - first);
        const Emas* today = &todays[first];
        // The newest prices of the group's series (up to a few hundred),
        // which the scan read long ago: fetched all at once, not one miss
        // after another.
        constexpr size_t kFetchedBack = 256;
        for (size_t j = first; j < first + count; ++j) {
            const PriceSeries& p = *series[j];
            const size_t back = std::min({p.size(), days + 2, kFetchedBack});
            for (size_t i = 0; i < back; i += kFloatsPerLine)
                __builtin_prefetch(p.data() + p.size() - 1 - i);
        }

        // Shares whose walk-back takes the whole number of days go into lanes;
        // the others are judged alone.
        const float* last[kMaxLanes];
        size_t length[kMaxLanes];
        float emaA[kMaxLanes], emaB[kMaxLanes];
        uint8_t below[kMaxLanes], crossed[kMaxLanes];
        size_t walker[kMaxLanes];
        size_t walkers = 0;
        for (size_t j = 0; j < count; ++j) {
            const PriceSeries& p = *series[first + j];
            ShareVerdict& v = verdicts[first + j];
            if (!cs.crossingCheck || !today[j].ok || p.size() < days + 1) {
                v = exponentialVerdict(p, cs, fa, fb, today[j]);
                continue;
            }
            const bool isBelow = today[j].a <= today[j].b;
            if (!exponentialTrendPasses(p, cs, fa, fb, today[j], isBelow))
                continue;
            v.below = isBelow;
            last[walkers] = p.data() + p.size() - 1;
            length[walkers] = p.size();
            emaA[walkers] = today[j].a;
            emaB[walkers] = today[j].b;
            below[walkers] = isBelow;
            walker[walkers++] = first + j;
        }
        if (walkers == 0)
            return;
        for (size_t j = walkers; j < width; ++j) {
            last[j] = last[0];
            length[j] = length[0];
            emaA[j] = emaA[0];
            emaB[j] = emaB[0];
            below[j] = below[0];
        }
        WalkBackLaneJob job;
        job.last = last;
        job.length = length;
        job.steps = int(days);
        job.shorterIsPrice = cs.periods.a <= 1;
        job.alphaA = double(fa.alpha);
        job.betaA = double(fa.beta);
        job.alphaB = double(fb.alpha);
        job.betaB = double(fb.beta);
        job.emaA = emaA;
        job.emaB = emaB;
        job.below = below;
        job.crossed = crossed;
        walkBackLanes(bulk.level, job);
        for (size_t j = 0; j < walkers; ++j)
            verdicts[walker[j]].listed = crossed[j] != 0;
    });
    return verdicts;
}

} // namespace

CrossingLists populateUpDownLists(const MarketStore& store, const PriceFilter& filter, const CrossingSettings& settings,
                                  const BulkOptions& bulk, const PriceScan* scan)
{
    CrossingLists lists;
    const AveragePeriods& per = settings.periods;
    if (per.a >= 1 && per.a < per.b) {
        const bool simple = settings.kind == AverageKind::Simple;
        const EmaFactors fa = emaFactors(per.a), fb = emaFactors(per.b);
        std::vector<ShareRef> above, below;
        auto list = [&](int slot, int pos, const ShareVerdict& v) {
            if (v.listed)
                (v.below ? below : above).push_back({slot, pos});
        };
        if (simple) {
            for (int slot = 0; slot < store.slotCount(); ++slot) {
                if (!store.marketTicked(slot))
                    continue;
                const MarketSlot& s = store.slots[size_t(slot)];
                for (int pos = int(s.delisted) + 1; pos < s.shareCount(); ++pos) {
                    const auto& p = s.series[size_t(pos)];
                    if (passesPriceFilter(filter, p))
                        list(slot, pos, simpleVerdict(p, settings));
                }
            }
        } else {
            // The exponential variant's candidates of every market, judged
            // together, with today's averages from the scan.
            std::optional<PriceScan> own;
            scan = &scanFor(scan, own, store, filter, crossingScanNeeds(settings), bulk);
            struct Candidate {
                int slot;
                int position;
            };
            std::vector<Candidate> candidates;
            SeriesList series;
            std::vector<Emas> todays;
            for (int slot = 0; slot < store.slotCount(); ++slot) {
                if (!store.marketTicked(slot))
                    continue;
                const MarketSlot& s = store.slots[size_t(slot)];
                for (int pos = int(s.delisted) + 1; pos < s.shareCount(); ++pos) {
                    const PriceScan::Facts& f = scan->facts(slot, pos);
                    if (!f.emaCandidate)
                        continue;
                    candidates.push_back({slot, pos});
                    series.push_back(&s.series[size_t(pos)]);
                    todays.push_back(f.emas);
                }
            }
            const std::vector<ShareVerdict> verdicts =
                exponentialVerdictsOfMany(series, todays, settings, fa, fb, bulk);
            for (size_t n = 0; n < candidates.size(); ++n)
                list(candidates[n].slot, candidates[n].position, verdicts[n]);
        }
        const ListNames names(store);
        lists.above.items = sortedListNames(names, above, bulk);
        lists.below.items = sortedListNames(names, below, bulk);
    }
    lists.above.caption = countCaption("Above", lists.above.items.size());
    lists.below.caption = countCaption("Below", lists.below.items.size());
    return lists;
}

} // namespace trendmill
