#include "acquisition/MarketsListUpdate.h"

#include "common/Prompts.h"
#include "common/Text.h"
#include "store/MarketActivation.h"
#include "store/MarketStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace trendmill {

namespace fs = std::filesystem;

std::optional<MarketsList> checkMarketsListFile(std::string_view bytes)
{
    std::optional<std::string> text =
        inflateMarketsList(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!text)
        return std::nullopt;
    std::optional<MarketsList> list = parseMarketsList(*text);
    if (!list || list->markets.empty())
        return std::nullopt;
    return list;
}

namespace {

// Writes `bytes` under `temp`, flushes it and renames it over `target`, then
// flushes the folder. On failure the temporary file is removed; errno is returned.
int replaceFile(const fs::path& temp, const fs::path& target, std::string_view bytes)
{
    std::error_code ec;
    fs::remove(temp, ec);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return errno;
    int error = 0;
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0 && error == 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else {
            p += n;
            left -= size_t(n);
        }
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        fs::remove(temp, ec);
        return error;
    }
    const int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

} // namespace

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
        store.slots[slot].key = key;
        if (key >= 0)
            store.known[size_t(key)].ticked = true;
        else {
            store.slots[slot].clearData();
            store.slots[slot].modified = false;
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
    const int error = replaceFile(dataDir / kNewMarketsListFile, dataDir / kMarketsListFile, bytes);
    if (error != 0) {
        prompts.showError(std::string("The new markets list could not be written: ") + std::strerror(error) + ".");
        return ListInstall::WriteFailed;
    }
    adoptMarketsList(store, dataDir, *list);
    return ListInstall::Installed;
}

} // namespace trendmill
