// The readers of the answers that open an update on any bytes: the first byte
// chooses the server locator's page (the price server's new address) or the
// markets list the price server sends with its opening answer.
#include "FuzzSupport.h"
#include "acquisition/MarketsListUpdate.h"
#include "acquisition/UpdateRequests.h"
#include "common/Text.h"
#include "store/Codes.h"

using namespace trendmill;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        const std::optional<std::string> host = locatedServer(rest);
        if (!host)
            return 0;
        // "http://" + host + a path must address that host and no other.
        fuzz::require(!host->empty() && host->size() <= 255, "the host name has a length");
        for (const char c : *host)
            fuzz::require(static_cast<unsigned char>(c) > 0x20 && c != 0x7f && c != '/' && c != '\\' && c != '@' &&
                              c != '?' && c != '#' && c != '%',
                          "the host name holds nothing that ends it or names another host");
        return 0;
    }
    const std::optional<MarketsList> list = checkMarketsListFile(rest);
    if (!list)
        return 0;
    fuzz::require(!list->markets.empty(), "a list that is installed names a market");
    for (const MarketsListEntry& m : list->markets)
        fuzz::require(isSafeMarketCode(trimRight(m.code)), "every market code is safe as a file name");
    return 0;
}
