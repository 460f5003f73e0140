#include "screening/HighsLows.h"

#include "screening/ListCollation.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <cmath>

namespace trendmill {

const char* const kHighLowRangeNames[kHighLowRangeCount] = {"1 month", "3 month", "6 month", "1 year",
                                                            "2 year",  "5 year",  "All year"};
const int kHighLowRangeDays[kHighLowRangeCount] = {21, 63, 126, 252, 504, 1260, 0};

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
            float high = 0.25f, low = 999999.0f;
            for (; i < len; ++i) {
                const float v = std::fabs(p[i]);
                if (v > 0) {
                    high = std::max(high, v);
                    low = std::min(low, v);
                }
            }
            const float last = std::fabs(p[len - 1]);
            const float belowHigh = float(1.0 - double(last) / double(high));
            const float aboveLow = float(double(last) / double(low) - 1.0);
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
