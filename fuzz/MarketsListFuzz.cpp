// The markets list reader on any bytes. The first byte chooses what the rest
// is: the file (inflated, then parsed) or the text itself (parsed), so that the
// parser is reached by inputs that no zlib stream would carry there.
#include "FuzzSupport.h"
#include "store/Codes.h"
#include "store/MarketsList.h"

#include <string_view>

using namespace trendmill;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool textOnly = data[0] & 1;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    std::optional<std::string> text;
    if (textOnly) {
        text = std::string(reinterpret_cast<const char*>(rest.data()), rest.size());
    } else {
        text = inflateMarketsList(rest);
        if (!text)
            return 0;
        fuzz::require(text->size() == (size_t(rest[0]) << 8 | rest[1]), "the text is as long as the header says");
    }
    const std::optional<MarketsList> list = parseMarketsList(*text);
    if (!list)
        return 0;
    for (const MarketsListEntry& m : list->markets)
        fuzz::require(isSafeMarketCode(std::string_view(m.code).substr(0, m.code.find_last_not_of(' ') + 1)),
                      "every market code is safe as a file name");
    // What the build tool compresses, the program reads back.
    if (const auto file = compressMarketsList(*text)) {
        const std::optional<std::string> back = inflateMarketsList(*file);
        fuzz::require(back && *back == *text, "a compressed list inflates to its text");
    }
    return 0;
}
