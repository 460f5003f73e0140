/*
 * Checks a markets list received as raw bytes, writes it to the data folder and rebuilds the
 * store's known markets from it. The steps run in that order, so a list that fails the check or
 * the write leaves the store in memory as it was. A market's key is its position in the known
 * list; a rebuild moves positions, so loaded slots are matched again by code.
 */
#include "acquisition/MarketsListUpdate.h"

#include "common/FileGenerations.h"
#include "common/Prompts.h"
#include "common/Text.h"
#include "store/MarketActivation.h"
#include "store/MarketStore.h"

#include <cstring>

namespace trendmill {

namespace fs = std::filesystem;

std::optional<MarketsList> checkMarketsListFile(std::string_view bytes)
{
    std::optional<std::string> text =
        inflateMarketsList(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!text)
        return std::nullopt;
    std::optional<MarketsList> list = parseMarketsList(*text);
    // A list that parses but holds no market is refused too, since adopting it would leave no
    // listed market at all.
    if (!list || list->markets.empty())
        return std::nullopt;
    return list;
}

void adoptMarketsList(MarketStore& store, const fs::path& dataDir, const MarketsList& list)
{
    // The loaded markets by code, before the keys change.
    std::vector<std::string> slotCodes(store.slots.size());
    for (size_t slot = 0; slot < store.slots.size(); ++slot)
        if (!store.slots[slot].isFree())
            slotCodes[slot] = store.marketCodeOfSlot(int(slot));

    store.known.clear();
    store.groupServers.clear();
    store.closingTimes.clear();
    store.header = list.header;
    for (const auto& m : list.markets) {
        store.known.push_back({m.code, m.lineText, false});
        store.groupServers.push_back(m.groupServer);
        store.closingTimes.push_back(m.closingTime);
    }
    // Fixed before the price files are added: keys below this count have an entry in groupServers
    // and closingTimes, later ones do not. With 40 listed markets, the first stray price file gets
    // key 40.
    store.listedMarkets = int(store.known.size());
    for (const std::string& code : priceFileCodes(dataDir)) {
        const std::string padded = padCode(code);
        if (store.keyOfMarket(padded) < 0)
            store.known.push_back({padded, code, false});
    }
    for (size_t slot = 0; slot < store.slots.size(); ++slot) {
        if (store.slots[slot].isFree())
            continue;
        int key = slotCodes[slot].empty() ? -1 : store.keyOfMarket(slotCodes[slot]);
        if (key < 0 && !slotCodes[slot].empty()) {
            store.known.push_back({slotCodes[slot], trimRight(slotCodes[slot]), false});
            key = int(store.known.size()) - 1;
        }
        // The key is still -1 here only for a slot whose code came back empty; it is freed, since
        // nothing ties it to a known market.
        if (key >= 0) {
            store.editSlot(int(slot)).key = key;
            store.known[size_t(key)].ticked = true;
        } else {
            store.freeSlot(int(slot));
        }
    }
}

ListInstall installMarketsList(MarketStore& store, const fs::path& dataDir, std::string_view bytes, Prompts& prompts)
{
    const std::optional<MarketsList> list = checkMarketsListFile(bytes);
    if (!list) {
        prompts.showError("The markets list sent by the price server is damaged and was not installed.");
        return ListInstall::Damaged;
    }
    const GenerationResult written =
        writeGenerations(marketsListNames(dataDir),
                         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!written.ok) {
        prompts.showError(std::string("The new markets list could not be written: ") + std::strerror(written.error) +
                          ".");
        return ListInstall::WriteFailed;
    }
    adoptMarketsList(store, dataDir, *list);
    return ListInstall::Installed;
}

} // namespace trendmill
