#include "screening/HighsLows.h"

#include "common/Parallel.h"
#include "screening/Lanes.h"
#include "screening/ListCollation.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace trendmill {

const char* const kHighLowRangeNames[kHighLowRangeCount] = {"1 month", "3 month", "6 month", "1 year",
                                                            "2 year",  "5 year",  "All year"};
const int kHighLowRangeDays[kHighLowRangeCount] = {21, 63, 126, 252, 504, 1260, 0};

HighLowLists updateHighLowLists(const MarketStore& store, const PriceFilter& filter, int closenessPercent,
                                int rangeIndex, const BulkOptions& bulk)
{
    const float c = float(double(std::clamp(closenessPercent, 0, 99)) / 100.0);
    const size_t days = size_t(kHighLowRangeDays[std::clamp(rangeIndex, 0, kHighLowRangeCount - 1)]);

    // The shares to look at, and the stretch of each.
    struct Share {
        int slot;
        int position;
        const float* from; // the first price of the period that is not 0
        size_t count;      // up to the last price, which is not 0
    };
    std::vector<Share> shares;
    size_t work = 0;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        for (int pos = 0; pos < s.shareCount(); ++pos) {
            const auto& p = s.series[size_t(pos)];
            const size_t len = p.size();
            if (len == 0 || p[len - 1] == 0.0f || !passesPriceFilter(filter, p))
                continue;
            size_t i = days == 0 || len <= days ? 0 : len - days;
            while (p[i] == 0.0f)
                ++i;
            shares.push_back({slot, pos, p.data() + i, len - i});
            work += len - i;
        }
    }

    // Where each share goes: 0 neither, 1 highs, 2 lows.
    enum : uint8_t { Neither, Highs, Lows };
    std::vector<uint8_t> where(shares.size());
    constexpr size_t kChunk = 256;
    forEachOnThreads((shares.size() + kChunk - 1) / kChunk, threadsFor(bulk, work), [&](size_t chunk) {
        const size_t end = std::min(shares.size(), (chunk + 1) * kChunk);
        for (size_t k = chunk * kChunk; k < end; ++k) {
            const Share& sh = shares[k];
            const PriceRange r = priceRange(bulk.level, sh.from, sh.count, PriceRange{});
            const float last = std::fabs(sh.from[sh.count - 1]);
            const float belowHigh = float(1.0 - double(last) / double(r.high));
            const float aboveLow = float(double(last) / double(r.low) - 1.0);
            if (aboveLow <= c && aboveLow <= belowHigh)
                where[k] = Lows;
            else if (belowHigh <= c)
                where[k] = Highs;
        }
    });

    HighLowLists lists;
    const ListNames names(store);
    for (size_t k = 0; k < shares.size(); ++k) {
        if (where[k] == Neither)
            continue;
        const Share& sh = shares[k];
        (where[k] == Lows ? lists.lows : lists.highs).items.push_back(names(sh.slot, sh.position));
    }
    sortListTexts(lists.highs.items);
    sortListTexts(lists.lows.items);
    lists.highs.caption = countCaption("Highs", lists.highs.items.size());
    lists.lows.caption = countCaption("Lows", lists.lows.items.size());
    return lists;
}

} // namespace trendmill
