/*
 * Decides what the selection in the lists allows and which text stands for a share. The functions
 * keep no state: they read the store and the texts passed in, and answer an invalid slot or a
 * missing match with false or -1 where they check for one. Share codes are compared in padded
 * form, so a name is padded before it is looked up.
 */
#include "screening/Selection.h"

#include "common/Text.h"
#include "screening/Movers.h"

namespace trendmill {

int autoSelectMoversItem(const std::vector<std::string>& items, std::string_view name)
{
    // The test runs before the decrement, so index 0 is still visited and the unsigned counter
    // ends the loop without wrapping into use. An empty list gives -1.
    for (size_t i = items.size(); i-- > 0;)
        if (moversItemName(items[i]) == name)
            return int(i);
    return -1;
}

bool combineEnabledForCurrent(const MarketStore& store, ShareRef current, std::string_view currentName,
                              int delistedSelectedCount)
{
    if (delistedSelectedCount != 1 || !current.found() || current.slot >= store.slotCount())
        return false;
    const MarketSlot& s = store.slots[size_t(current.slot)];
    if (current.position >= s.shareCount())
        return false;
    if (startsWith(s.codeAt(current.position), "^"))
        return false;
    // Position 0 lies outside the delisted block, which runs from 1 to s.delisted.
    const bool delisted = current.position >= 1 && current.position <= int(s.delisted);
    if (!delisted)
        return true;
    const std::string padded = padCode(currentName);
    int occurrences = 0;
    for (int pos = 0; pos < s.shareCount(); ++pos)
        if (s.codeAt(pos) == padded)
            ++occurrences;
    // The count can include the current share itself, so it takes a second equal code to enable
    // the button.
    return occurrences > 1;
}

bool combineEnabledForDelisted(int delistedSelectedCount, std::string_view selectedDelisted,
                               const std::optional<std::string>& selectedAllShares)
{
    return delistedSelectedCount == 1 && selectedAllShares && *selectedAllShares != selectedDelisted;
}

bool showFundamentalsVisible(const MarketStore& store, int slot)
{
    if (slot < 0 || slot >= store.slotCount())
        return false;
    const int key = store.slots[size_t(slot)].key;
    // The upper bound is exclusive: with 5 entries, keys 1 to 4 qualify.
    return key >= 1 && key < int(store.groupServers.size());
}

std::string portfolioNameOf(const MarketStore& store, int slot, std::string_view displayName)
{
    if (store.affixOn)
        return std::string(displayName);
    const std::string market = store.marketFileCode(slot);
    // A list name carries the market code after the share code already.
    std::string name(displayName);
    const std::string tail = ' ' + market;
    // The tail is cut only when what remains is a code of this market. For market "L", "ABC L"
    // becomes "ABC" if that code exists; otherwise the ending is part of the name and stays.
    // Without the cut the market would appear twice.
    if (name.size() > tail.size() && name.ends_with(tail) &&
        MarketStore::positionOfCode(store.slots[size_t(slot)], padCode(name.substr(0, name.size() - tail.size()))) >= 0)
        name.resize(name.size() - tail.size());
    if (store.affixPrefix)
        return market + ' ' + name;
    return name + ' ' + market;
}

std::string clipboardTextOfName(std::string_view displayName)
{
    // A name shorter than the code width is taken whole, as substr stops at the end.
    return trimRight(displayName.substr(0, size_t(kCodeWidth)));
}

std::string clipboardTextOfMoversItem(std::string_view item)
{
    return clipboardTextOfName(moversItemName(item));
}

} // namespace trendmill
