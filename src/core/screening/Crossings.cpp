#include "screening/Crossings.h"

#include "screening/ListCollation.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <cmath>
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
std::optional<bool> simpleAverageRose(const std::vector<float>& p, size_t n)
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
std::optional<bool> exponentialAverageRose(const std::vector<float>& p, float today, const EmaFactors& f)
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

ShareVerdict simpleVerdict(const std::vector<float>& p, const CrossingSettings& cs)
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

ShareVerdict exponentialVerdict(const std::vector<float>& p, const CrossingSettings& cs, const EmaFactors& fa,
                                const EmaFactors& fb)
{
    const size_t a = size_t(cs.periods.a), b = size_t(cs.periods.b), len = p.size();
    if (len <= b || p[len - b] == 0.0f)
        return {};
    const Emas today = currentEmas(p, cs.periods, fa, fb);
    if (!today.ok)
        return {};
    const bool below = today.a <= today.b;

    if ((!below && cs.rising) || (below && cs.falling)) {
        auto roseA = [&]() -> std::optional<bool> {
            if (a > 1)
                return exponentialAverageRose(p, today.a, fa);
            // The shorter "average" is the price itself.
            return simpleAverageRose(p, 1);
        };
        auto roseB = [&]() -> std::optional<bool> { return exponentialAverageRose(p, today.b, fb); };
        std::optional<bool> r = roseA();
        if (!r || *r == below)
            return {};
        r = roseB();
        if (!r || *r == below)
            return {};
    }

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

Emas currentEmas(const std::vector<float>& p, AveragePeriods periods, EmaFactors fa, EmaFactors fb)
{
    const size_t a = size_t(std::max(periods.a, 1)), b = size_t(std::max(periods.b, 1)), len = p.size();
    Emas r;
    if (b >= len || a > b)
        return r;
    if (a > 1) {
        float sa = 0;
        for (size_t i = 0; i < a; ++i)
            sa += std::fabs(p[i]);
        float sb = sa;
        for (size_t i = a; i < b; ++i)
            sb += std::fabs(p[i]);
        float ea = float(double(sa) / double(a));
        float eb = float(double(sb) / double(b));
        for (size_t i = a; i < b; ++i)
            ea = emaStep(ea, p[i], fa);
        for (size_t i = b; i < len; ++i) {
            ea = emaStep(ea, p[i], fa);
            eb = emaStep(eb, p[i], fb);
        }
        r.a = ea;
        r.b = eb;
    } else {
        float sb = 0;
        for (size_t i = 0; i < b; ++i)
            sb += std::fabs(p[i]);
        float eb = float(double(sb) / double(b));
        for (size_t i = b; i < len; ++i)
            eb = emaStep(eb, p[i], fb);
        r.a = std::fabs(p[len - 1]);
        r.b = eb;
    }
    r.ok = true;
    return r;
}

CrossingLists populateUpDownLists(const MarketStore& store, const PriceFilter& filter, const CrossingSettings& settings)
{
    CrossingLists lists;
    const AveragePeriods& per = settings.periods;
    if (per.a >= 1 && per.a < per.b) {
        const bool simple = settings.kind == AverageKind::Simple;
        const EmaFactors fa = emaFactors(per.a), fb = emaFactors(per.b);
        for (int slot = 0; slot < store.slotCount(); ++slot) {
            if (!store.marketTicked(slot))
                continue;
            const MarketSlot& s = store.slots[size_t(slot)];
            const std::string affix = store.marketAffix(slot);
            for (int pos = int(s.delisted) + 1; pos < s.shareCount(); ++pos) {
                const auto& p = s.series[size_t(pos)];
                if (!passesPriceFilter(filter, p))
                    continue;
                const ShareVerdict v = simple ? simpleVerdict(p, settings) : exponentialVerdict(p, settings, fa, fb);
                if (v.listed)
                    (v.below ? lists.below : lists.above).items.push_back(store.displayName(s.codeAt(pos), affix));
            }
        }
        sortListTexts(lists.above.items);
        sortListTexts(lists.below.items);
    }
    lists.above.caption = countCaption("Above", lists.above.items.size());
    lists.below.caption = countCaption("Below", lists.below.items.size());
    return lists;
}

} // namespace trendmill
