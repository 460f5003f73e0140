#include "screening/HighsLows.h"

#include "screening/ListCollation.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <cmath>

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
// Four running values side by side, which keeps the processor busy; highs
// and lows do not depend on the order in which prices are looked at.
PeriodRange periodRange(const float* p, size_t n)
{
    float h[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    float l[4] = {999999.0f, 999999.0f, 999999.0f, 999999.0f};
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const float v = std::fabs(p[i + size_t(k)]);
            h[k] = v > h[k] ? v : h[k];
            l[k] = v > 0 && v < l[k] ? v : l[k];
        }
    }
    for (; i < n; ++i) {
        const float v = std::fabs(p[i]);
        h[0] = v > h[0] ? v : h[0];
        l[0] = v > 0 && v < l[0] ? v : l[0];
    }
    PeriodRange r;
    r.high = std::max(std::max(h[0], h[1]), std::max(h[2], h[3]));
    r.low = std::min(std::min(l[0], l[1]), std::min(l[2], l[3]));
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
