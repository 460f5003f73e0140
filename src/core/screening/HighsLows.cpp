#include "screening/HighsLows.h"

#include "screening/ListCollation.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trendmill {

const char* const kHighLowRangeNames[kHighLowRangeCount] = {"1 month", "3 month", "6 month", "1 year",
                                                            "2 year",  "5 year",  "All year"};
const int kHighLowRangeDays[kHighLowRangeCount] = {21, 63, 126, 252, 504, 1260, 0};

namespace {

struct PeriodRange {
    float high = 0.25f;
    float low = 999999.0f;
};

// The highest and lowest magnitudes above 0, starting from 0.25 and 999999.
// Eight running values side by side, which the compiler can keep in vector
// registers; highs and lows do not depend on the order prices are looked at.
PeriodRange periodRange(const float* p, size_t n)
{
    constexpr size_t kWays = 8;
    constexpr float kNone = std::numeric_limits<float>::infinity();
    float h[kWays], l[kWays];
    for (size_t k = 0; k < kWays; ++k) {
        h[k] = 0.25f;
        l[k] = 999999.0f;
    }
    size_t i = 0;
    for (; i + kWays <= n; i += kWays) {
        for (size_t k = 0; k < kWays; ++k) {
            const float v = std::fabs(p[i + k]);
            const float w = v > 0 ? v : kNone; // no price: never the low
            h[k] = v > h[k] ? v : h[k];
            l[k] = w < l[k] ? w : l[k];
        }
    }
    for (; i < n; ++i) {
        const float v = std::fabs(p[i]);
        const float w = v > 0 ? v : kNone;
        h[0] = v > h[0] ? v : h[0];
        l[0] = w < l[0] ? w : l[0];
    }
    PeriodRange r;
    for (size_t k = 0; k < kWays; ++k) {
        r.high = std::max(r.high, h[k]);
        r.low = std::min(r.low, l[k]);
    }
    return r;
}

} // namespace

HighLowLists updateHighLowLists(const MarketStore& store, const PriceFilter& filter, int closenessPercent,
                                int rangeIndex)
{
    const float c = float(double(std::clamp(closenessPercent, 0, 99)) / 100.0);
    const size_t days = size_t(kHighLowRangeDays[std::clamp(rangeIndex, 0, kHighLowRangeCount - 1)]);
    HighLowLists lists;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        const std::string affix = store.marketAffix(slot);
        for (int pos = 0; pos < s.shareCount(); ++pos) {
            const auto& p = s.series[size_t(pos)];
            const size_t len = p.size();
            if (len == 0 || p[len - 1] == 0.0f || !passesPriceFilter(filter, p))
                continue;
            size_t i = days == 0 || len <= days ? 0 : len - days;
            while (p[i] == 0.0f)
                ++i;
            const PeriodRange r = periodRange(p.data() + i, len - i);
            const float last = std::fabs(p[len - 1]);
            const float belowHigh = float(1.0 - double(last) / double(r.high));
            const float aboveLow = float(double(last) / double(r.low) - 1.0);
            if (aboveLow <= c && aboveLow <= belowHigh)
                lists.lows.items.push_back(store.displayName(s.codeAt(pos), affix));
            else if (belowHigh <= c)
                lists.highs.items.push_back(store.displayName(s.codeAt(pos), affix));
        }
    }
    sortListTexts(lists.highs.items);
    sortListTexts(lists.lows.items);
    lists.highs.caption = countCaption("Highs", lists.highs.items.size());
    lists.lows.caption = countCaption("Lows", lists.lows.items.size());
    return lists;
}

} // namespace trendmill
