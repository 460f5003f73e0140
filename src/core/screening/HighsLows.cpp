/*
 * Sorts shares into a highs and a lows list by how near their last price lies to the extremes of a
 * period. One pass collects the candidate shares, threads then mark each as high, low or neither,
 * and a final pass on the calling thread turns the marks into sorted, captioned lists.
 * Whole-series ranges are read from a price scan, while shorter periods are measured here on the
 * threads.
 */
#include "screening/HighsLows.h"

#include "common/Parallel.h"
#include "screening/Lanes.h"
#include "screening/PriceScan.h"
#include "screening/ShareLists.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace trendmill {

const char* const kHighLowRangeNames[kHighLowRangeCount] = {"1 month", "3 month", "6 month", "1 year",
                                                            "2 year",  "5 year",  "All year"};
const int kHighLowRangeDays[kHighLowRangeCount] = {21, 63, 126, 252, 504, 1260, 0};

HighLowLists updateHighLowLists(const MarketStore& store, const PriceFilter& filter, int closenessPercent,
                                int rangeIndex, const BulkOptions& bulk, const PriceScan* scan)
{
    // A fraction in single precision: 5 gives 0.05f.
    const float c = float(double(std::clamp(closenessPercent, 0, 99)) / 100.0);
    const size_t days = size_t(kHighLowRangeDays[std::clamp(rangeIndex, 0, kHighLowRangeCount - 1)]);
    // Whole series: the ranges come from the scan (leading zeros change no
    // range, so the whole series gives the stretch's).
    std::optional<PriceScan> own;
    if (days == 0)
        scan = &scanFor(scan, own, store, filter, highLowScanNeeds(rangeIndex), bulk);

    // The shares to look at; each share's stretch is found on the threads
    // (finding it reads the series' first and last prices, far apart in memory).
    struct Share {
        int slot;
        int position;
        const PriceSeries* series;
    };
    // Holds pointers into the store, so its series must stay in place until the threads finish.
    std::vector<Share> shares;
    size_t work = 0;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        for (int pos = 0; pos < s.shareCount(); ++pos) {
            const auto& p = s.series[size_t(pos)];
            // An empty series must drop out here for the shorter periods, as the threads read its
            // last price.
            if (days == 0 ? !scan->facts(slot, pos).passes : p.empty() || (filter.on && !passesPriceFilter(filter, p)))
                continue;
            shares.push_back({slot, pos, &p});
            work += std::max(kPricesPerShareVisit, days == 0 ? 0 : std::min(p.size(), days));
        }
    }

    // Where each share goes: 0 neither, 1 highs, 2 lows.
    enum : uint8_t { Neither, Highs, Lows };
    // Starts as all Neither, so a share skipped below joins no list. Each thread writes only its
    // own shares' bytes, which needs no lock.
    std::vector<uint8_t> where(shares.size());
    constexpr size_t kChunk = 256;
    // Rounded up to take in a partial chunk: 600 shares make 3 chunks, the last of 88.
    forEachOnThreads((shares.size() + kChunk - 1) / kChunk, threadsFor(bulk, work), [&](size_t chunk) {
        const size_t end = std::min(shares.size(), (chunk + 1) * kChunk);
        for (size_t k = chunk * kChunk; k < end; ++k) {
            constexpr size_t kAhead = 16;
            if (k + kAhead < end) {
                const PriceSeries& ahead = *shares[k + kAhead].series;
                __builtin_prefetch(ahead.data() + ahead.size() - 1);
                if (days != 0 && ahead.size() > days)
                    __builtin_prefetch(ahead.data() + ahead.size() - days);
            }
            const PriceSeries& p = *shares[k].series;
            const size_t len = p.size();
            // Besides leaving the share out, this guarantees that the search for a nonzero price
            // below stops within the series.
            if (p[len - 1] == 0.0f)
                continue;
            PriceRange r;
            if (days == 0) {
                r = scan->facts(shares[k].slot, shares[k].position).range;
            } else {
                // The stretch: from the first price of the period that is not 0 to the last.
                size_t i = len <= days ? 0 : len - days;
                while (p[i] == 0.0f)
                    ++i;
                r = priceRange(bulk.level, p.data() + i, len - i, PriceRange{});
            }
            const float last = std::fabs(p[len - 1]);
            // Rounded to float like c, so that a price exactly on the limit counts. Last 95, high
            // 100 and low 80 give 0.05 below the high and 0.1875 above the low: a high at 5
            // percent.
            const float belowHigh = float(1.0 - double(last) / double(r.high));
            const float aboveLow = float(double(last) / double(r.low) - 1.0);
            // If the low is within c but the high is nearer, the high is within c too, so the next
            // test catches it.
            if (aboveLow <= c && aboveLow <= belowHigh)
                where[k] = Lows;
            else if (belowHigh <= c)
                where[k] = Highs;
        }
    });

    std::vector<ShareRef> highs, lows;
    // Collected in slot and position order, whichever thread finished first.
    for (size_t k = 0; k < shares.size(); ++k)
        if (where[k] != Neither)
            (where[k] == Lows ? lows : highs).push_back({shares[k].slot, shares[k].position});
    HighLowLists lists;
    const ListNames names(store);
    lists.highs.items = sortedListNames(names, highs, bulk);
    lists.lows.items = sortedListNames(names, lows, bulk);
    lists.highs.caption = countCaption("Highs", lists.highs.items.size());
    lists.lows.caption = countCaption("Lows", lists.lows.items.size());
    return lists;
}

} // namespace trendmill
