/*
 * Builds the list boxes that need nothing but the store. Each builder walks the ticked markets,
 * collects share references in slot and position order, and passes them to sortedListNames, which
 * turns them into sorted display names. Within a market, position 0 comes first, then the delisted
 * block, then the live shares, and the builders choose their shares by these bounds.
 */
#include "screening/ShareLists.h"

#include "screening/ListCollation.h"

namespace trendmill {

std::string countCaption(const char* title, size_t count)
{
    return std::string(title) + " (" + std::to_string(count) + ")";
}

std::vector<std::string> sortedListNames(const ListNames& names, const std::vector<ShareRef>& shares,
                                         const BulkOptions& bulk)
{
    // A long list has its texts made on several threads, so the callback only reads `names` and
    // `shares`. It receives an index, which keeps the texts tied to the order of `shares` that
    // settles equal names.
    return makeSortedListTexts(
        shares.size(), [&](size_t k) { return names(shares[k].slot, shares[k].position); },
        listThreads(bulk, shares.size()));
}

ScreenList buildAllSharesList(const MarketStore& store, const PriceFilter& filter)
{
    std::vector<ShareRef> shares;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        // Starts at position 0, so all three groups of shares are offered to the filter.
        for (int pos = 0; pos < s.shareCount(); ++pos)
            if (passesPriceFilter(filter, s.series[size_t(pos)]))
                shares.push_back({slot, pos});
    }
    ScreenList list;
    list.items = sortedListNames(ListNames(store), shares);
    list.caption = countCaption("Shares", list.items.size());
    return list;
}

ScreenList buildDelistedList(const MarketStore& store)
{
    std::vector<ShareRef> shares;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        // Position 0 is skipped. The second bound keeps positions inside the market even if the
        // delisted count exceeds its shares.
        for (int pos = 1; pos <= int(s.delisted) && pos < s.shareCount(); ++pos)
            shares.push_back({slot, pos});
    }
    ScreenList list;
    list.items = sortedListNames(ListNames(store), shares);
    list.caption = countCaption("Delisted?", list.items.size());
    return list;
}

ScreenList buildRecentIssues(const MarketStore& store, const PriceFilter& filter, int days)
{
    ScreenList list;
    // A negative count would turn into a huge size_t below, so it yields an empty list instead.
    if (days < 0)
        return list;
    const size_t v = size_t(days);
    std::vector<ShareRef> shares;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        for (int pos = int(s.delisted) + 1; pos < s.shareCount(); ++pos) {
            // The one price read of each share, far apart in memory: fetched
            // a few shares ahead.
            constexpr int kAhead = 32;
            if (pos + kAhead < s.shareCount()) {
                const auto& ahead = s.series[size_t(pos + kAhead)];
                // Only a series longer than v has a price that far back; for a shorter one the
                // address would fall before its start.
                if (ahead.size() > v)
                    __builtin_prefetch(ahead.data() + ahead.size() - 1 - v);
            }
            const auto& p = s.series[size_t(pos)];
            if (!passesPriceFilter(filter, p))
                continue;
            const size_t n = p.size();
            // The length test must come first, or the unsigned index would wrap. With days = 2 and
            // 10 prices, p[9] is the last and p[7] is tested; a zero there means no price that
            // day. A series too short to reach back is left out.
            if (n >= v + 1 && p[n - 1 - v] == 0.0f)
                shares.push_back({slot, pos});
        }
    }
    list.items = sortedListNames(ListNames(store), shares);
    return list;
}

} // namespace trendmill
