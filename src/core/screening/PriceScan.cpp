/*
 * Scans the price series of every ticked market and keeps, share by share, what the list builders
 * ask for. Wishes are gathered in a PriceScanNeeds, and the PriceScan constructor then lays all
 * shares in one flat row, marks in parallel which of them pass the filter, and fills in averages
 * and price ranges for those that need them. After construction the scan is only read. A list goes
 * through scanFor, which reuses a given scan when covers accepts it and otherwise builds one for
 * that list.
 */
#include "screening/PriceScan.h"

#include "common/Parallel.h"
#include "screening/HighsLows.h"
#include "store/MarketStore.h"

#include <algorithm>

namespace trendmill {

// A scan holds a single pair of periods, so a valid pair in `other` replaces the present one. A
// list whose pair was replaced gets false from covers and scans for itself.
void PriceScanNeeds::add(const PriceScanNeeds& other)
{
    if (other.wantsEmas())
        emaPeriods = other.emaPeriods;
    wholeRange = wholeRange || other.wholeRange;
}

PriceScanNeeds crossingScanNeeds(const CrossingSettings& settings)
{
    PriceScanNeeds needs;
    // For other kinds the periods stay {1, 1}, which wantsEmas rejects because a must be below b.
    if (settings.kind == AverageKind::Exponential)
        needs.emaPeriods = settings.periods;
    return needs;
}

PriceScanNeeds highLowScanNeeds(int rangeIndex)
{
    PriceScanNeeds needs;
    // A table entry of 0 days stands for the whole series. The clamp makes an index outside the
    // table use its first or last entry.
    needs.wholeRange = kHighLowRangeDays[std::clamp(rangeIndex, 0, kHighLowRangeCount - 1)] == 0;
    return needs;
}

namespace {

bool sameFilter(const PriceFilter& x, const PriceFilter& y)
{
    // With both filters off, the leftover direction and threshold make no difference, so they are
    // not compared.
    return x.on == y.on && (!x.on || (x.excludeAbove == y.excludeAbove && x.threshold == y.threshold));
}

} // namespace

PriceScan::PriceScan(const MarketStore& store, const PriceFilter& filter, const PriceScanNeeds& needs,
                     const BulkOptions& bulk)
    : m_store(&store), m_filter(filter), m_needs(needs)
{
    const bool emas = needs.wantsEmas();
    const size_t b = size_t(needs.emaPeriods.b);
    m_slotStart.assign(size_t(store.slotCount()), 0);
    size_t total = 0;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        // An unticked slot takes no room and shares its start with the next slot: 3 shares, an
        // unticked market and 2 shares give starts 0, 3, 3 and a total of 5. Facts may therefore
        // be asked for only in ticked markets.
        m_slotStart[size_t(slot)] = total;
        if (store.marketTicked(slot))
            total += size_t(store.slots[size_t(slot)].shareCount());
    }
    m_facts.resize(total);

    // Each share's facts from its length and a price or two, far apart in
    // memory: many shares are shared out over the cores, and each fetches the
    // prices of shares a few places ahead.
    std::vector<const PriceSeries*> all(total);
    std::vector<uint8_t> live(total);
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        for (int pos = 0; pos < s.shareCount(); ++pos) {
            all[m_slotStart[size_t(slot)] + size_t(pos)] = &s.series[size_t(pos)];
            // Position 0 and the delisted block after it are not live: with 2 delisted shares,
            // live ones start at position 3.
            live[m_slotStart[size_t(slot)] + size_t(pos)] = pos > int(s.delisted);
        }
    }
    constexpr size_t kShareChunk = 512;
    constexpr size_t kAhead = 16;
    // The chunk count rounds up, so 1000 shares make 2 chunks and the second stops at 1000. Each
    // index belongs to one chunk and m_facts already has its full size, so threads write their
    // entries without a lock.
    forEachOnThreads((total + kShareChunk - 1) / kShareChunk, threadsFor(bulk, total * kPricesPerShareVisit),
                     [&](size_t chunk) {
                         const size_t end = std::min(total, (chunk + 1) * kShareChunk);
                         for (size_t k = chunk * kShareChunk; k < end; ++k) {
                             if (k + kAhead < end) {
                                 const PriceSeries& ahead = *all[k + kAhead];
                                 if (!ahead.empty()) {
                                     if (filter.on)
                                         __builtin_prefetch(ahead.data() + ahead.size() - 1);
                                     // The size test keeps the address inside the series; without
                                     // it, size minus b would wrap for a short one.
                                     if (emas && ahead.size() > b)
                                         __builtin_prefetch(ahead.data() + ahead.size() - b);
                                 }
                             }
                             const PriceSeries& p = *all[k];
                             Facts& f = m_facts[k];
                             // The empty test comes first, so a series without prices fails even
                             // when the filter is off.
                             f.passes = !p.empty() && passesPriceFilter(filter, p);
                             f.emaCandidate = f.passes && emas && live[k] && exponentialCandidate(p, b);
                         }
                     });

    // The averages' candidates go through the lanes (taking in their ranges
    // on the way); the other shares that want a range are read alone.
    std::vector<const PriceSeries*> emaSeries, rangeSeries;
    std::vector<Facts*> emaFacts, rangeFacts;
    for (size_t k = 0; k < total; ++k) {
        // The pointers gathered here stay valid because m_facts is not resized again. Series and
        // facts are pushed in pairs, so equal indexes mean the same share.
        Facts& f = m_facts[k];
        if (f.emaCandidate) {
            emaSeries.push_back(all[k]);
            emaFacts.push_back(&f);
        } else if (f.passes && needs.wholeRange) {
            rangeSeries.push_back(all[k]);
            rangeFacts.push_back(&f);
        }
    }

    if (!emaSeries.empty()) {
        std::vector<PriceRange> ranges;
        const AveragePeriods per = needs.emaPeriods;
        const std::vector<Emas> today = currentEmasOfMany(emaSeries, per, emaFactors(per.a), emaFactors(per.b), bulk,
                                                          needs.wholeRange ? &ranges : nullptr);
        for (size_t k = 0; k < emaFacts.size(); ++k) {
            emaFacts[k]->emas = today[k];
            // `ranges` is handed over for filling only when ranges are wanted; otherwise it is
            // empty and must not be indexed.
            if (needs.wholeRange)
                emaFacts[k]->range = ranges[k];
        }
    }

    // The thread count follows the number of prices to read, not the number of shares, as series
    // differ in length.
    size_t work = 0;
    for (const auto* p : rangeSeries)
        work += p->size();
    constexpr size_t kChunk = 256;
    forEachOnThreads((rangeSeries.size() + kChunk - 1) / kChunk, threadsFor(bulk, work), [&](size_t chunk) {
        const size_t end = std::min(rangeSeries.size(), (chunk + 1) * kChunk);
        for (size_t k = chunk * kChunk; k < end; ++k)
            rangeFacts[k]->range = priceRange(bulk.level, rangeSeries[k]->data(), rangeSeries[k]->size(), PriceRange{});
    });
}

// The store is compared by address only, so a change to its prices or ticks goes unnoticed here;
// the caller must drop the scan then.
bool PriceScan::covers(const MarketStore& store, const PriceFilter& filter, const PriceScanNeeds& needs) const
{
    if (&store != m_store || !sameFilter(filter, m_filter))
        return false;
    if (needs.wantsEmas() && (!m_needs.wantsEmas() || needs.emaPeriods.a != m_needs.emaPeriods.a ||
                              needs.emaPeriods.b != m_needs.emaPeriods.b))
        return false;
    // A scan that also holds ranges serves a list that does not want them, but not the other way
    // round.
    return !needs.wholeRange || m_needs.wholeRange;
}

// The result refers to `given` or into `own`, so both must outlive its use. Building into `own`
// destroys a scan held there before, along with references to it.
const PriceScan& scanFor(const PriceScan* given, std::optional<PriceScan>& own, const MarketStore& store,
                         const PriceFilter& filter, const PriceScanNeeds& needs, const BulkOptions& bulk)
{
    if (given && given->covers(store, filter, needs))
        return *given;
    return own.emplace(store, filter, needs, bulk);
}

} // namespace trendmill
