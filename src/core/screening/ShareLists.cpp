#include "screening/ShareLists.h"

#include "screening/ListCollation.h"
#include "store/MarketStore.h"

namespace trendmill {

std::string countCaption(const char* title, size_t count)
{
    return std::string(title) + " (" + std::to_string(count) + ")";
}

ScreenList buildAllSharesList(const MarketStore& store, const PriceFilter& filter)
{
    ScreenList list;
    const ListNames names(store);
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        for (int pos = 0; pos < s.shareCount(); ++pos)
            if (passesPriceFilter(filter, s.series[size_t(pos)]))
                list.items.push_back(names(slot, pos));
    }
    sortListTexts(list.items);
    list.caption = countCaption("Shares", list.items.size());
    return list;
}

ScreenList buildDelistedList(const MarketStore& store)
{
    ScreenList list;
    const ListNames names(store);
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        for (int pos = 1; pos <= int(s.delisted) && pos < s.shareCount(); ++pos)
            list.items.push_back(names(slot, pos));
    }
    sortListTexts(list.items);
    list.caption = countCaption("Delisted?", list.items.size());
    return list;
}

ScreenList buildRecentIssues(const MarketStore& store, const PriceFilter& filter, int days)
{
    ScreenList list;
    if (days < 0)
        return list;
    const size_t v = size_t(days);
    const ListNames names(store);
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        for (int pos = int(s.delisted) + 1; pos < s.shareCount(); ++pos) {
            const auto& p = s.series[size_t(pos)];
            if (!passesPriceFilter(filter, p))
                continue;
            const size_t n = p.size();
            if (n >= v + 1 && p[n - 1 - v] == 0.0f)
                list.items.push_back(names(slot, pos));
        }
    }
    sortListTexts(list.items);
    return list;
}

} // namespace trendmill
