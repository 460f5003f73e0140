#include "screening/Crossings.h"

#include "screening/ListCollation.h"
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

// Whether the exponential variant looks at a share at all.
bool exponentialCandidate(const std::vector<float>& p, size_t b)
{
    return p.size() > b && p[p.size() - b] != 0.0f;
}

ShareVerdict exponentialVerdict(const std::vector<float>& p, const CrossingSettings& cs, const EmaFactors& fa,
                                const EmaFactors& fb, const Emas& today)
{
    const size_t a = size_t(cs.periods.a), len = p.size();
    if (!exponentialCandidate(p, size_t(cs.periods.b)) || !today.ok)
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

namespace {

// The averages as of the day before element b: seeded with the simple
// averages of the first a and b prices, the shorter one then carried on to b.
Emas seedEmas(const std::vector<float>& p, size_t a, size_t b, const EmaFactors& fa)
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
void runEmas(Emas& r, const std::vector<float>& p, size_t from, size_t to, bool twoAverages, const EmaFactors& fa,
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

void finishEmas(Emas& r, const std::vector<float>& p, bool twoAverages)
{
    if (!twoAverages)
        r.a = std::fabs(p.back());
    r.ok = true;
}

} // namespace

Emas currentEmas(const std::vector<float>& p, AveragePeriods periods, EmaFactors fa, EmaFactors fb)
{
    const size_t a = size_t(std::max(periods.a, 1)), b = size_t(std::max(periods.b, 1));
    if (b >= p.size() || a > b)
        return {};
    Emas r = seedEmas(p, a, b, fa);
    runEmas(r, p, b, p.size(), a > 1, fa, fb);
    finishEmas(r, p, a > 1);
    return r;
}

std::vector<Emas> currentEmasOfMany(const std::vector<const std::vector<float>*>& series, AveragePeriods periods,
                                    EmaFactors fa, EmaFactors fb)
{
    const size_t a = size_t(std::max(periods.a, 1)), b = size_t(std::max(periods.b, 1));
    const bool two = a > 1;
    std::vector<Emas> out(series.size());
    std::vector<size_t> todo; // the series long enough, four at a time
    for (size_t k = 0; k < series.size(); ++k)
        if (b < series[k]->size() && a <= b)
            todo.push_back(k);
    size_t n = 0;
    // Four series side by side: the steps of one series wait for each other,
    // those of different series do not. The arithmetic is the same as above.
    for (; n + 4 <= todo.size(); n += 4) {
        const std::vector<float>* p[4];
        Emas r[4];
        size_t common = SIZE_MAX;
        for (size_t j = 0; j < 4; ++j) {
            p[j] = series[todo[n + j]];
            r[j] = seedEmas(*p[j], a, b, fa);
            common = std::min(common, p[j]->size());
        }
        const float *p0 = p[0]->data(), *p1 = p[1]->data(), *p2 = p[2]->data(), *p3 = p[3]->data();
        float a0 = r[0].a, a1 = r[1].a, a2 = r[2].a, a3 = r[3].a;
        float b0 = r[0].b, b1 = r[1].b, b2 = r[2].b, b3 = r[3].b;
        if (two) {
            for (size_t i = b; i < common; ++i) {
                a0 = emaStep(a0, p0[i], fa);
                a1 = emaStep(a1, p1[i], fa);
                a2 = emaStep(a2, p2[i], fa);
                a3 = emaStep(a3, p3[i], fa);
                b0 = emaStep(b0, p0[i], fb);
                b1 = emaStep(b1, p1[i], fb);
                b2 = emaStep(b2, p2[i], fb);
                b3 = emaStep(b3, p3[i], fb);
            }
        } else {
            for (size_t i = b; i < common; ++i) {
                b0 = emaStep(b0, p0[i], fb);
                b1 = emaStep(b1, p1[i], fb);
                b2 = emaStep(b2, p2[i], fb);
                b3 = emaStep(b3, p3[i], fb);
            }
        }
        r[0] = {a0, b0, false};
        r[1] = {a1, b1, false};
        r[2] = {a2, b2, false};
        r[3] = {a3, b3, false};
        for (size_t j = 0; j < 4; ++j) {
            runEmas(r[j], *p[j], common, p[j]->size(), two, fa, fb);
            finishEmas(r[j], *p[j], two);
            out[todo[n + j]] = r[j];
        }
    }
    for (; n < todo.size(); ++n)
        out[todo[n]] = currentEmas(*series[todo[n]], periods, fa, fb);
    return out;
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
            auto list = [&](int pos, const ShareVerdict& v) {
                if (v.listed)
                    (v.below ? lists.below : lists.above).items.push_back(store.displayName(s.codeAt(pos), affix));
            };
            if (simple) {
                for (int pos = int(s.delisted) + 1; pos < s.shareCount(); ++pos) {
                    const auto& p = s.series[size_t(pos)];
                    if (passesPriceFilter(filter, p))
                        list(pos, simpleVerdict(p, settings));
                }
                continue;
            }
            // Today's exponential averages of all the market's candidates first,
            // several series at a time.
            std::vector<int> positions;
            std::vector<const std::vector<float>*> series;
            for (int pos = int(s.delisted) + 1; pos < s.shareCount(); ++pos) {
                const auto& p = s.series[size_t(pos)];
                if (passesPriceFilter(filter, p) && exponentialCandidate(p, size_t(per.b))) {
                    positions.push_back(pos);
                    series.push_back(&p);
                }
            }
            const std::vector<Emas> today = currentEmasOfMany(series, per, fa, fb);
            for (size_t n = 0; n < positions.size(); ++n)
                list(positions[n], exponentialVerdict(*series[n], settings, fa, fb, today[n]));
        }
        sortListTexts(lists.above.items);
        sortListTexts(lists.below.items);
    }
    lists.above.caption = countCaption("Above", lists.above.items.size());
    lists.below.caption = countCaption("Below", lists.below.items.size());
    return lists;
}

} // namespace trendmill
