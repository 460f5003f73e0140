#pragma once

#include "store/MarketStore.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trendmill {

// One market line of the markets list.
struct MarketsListEntry {
    std::string code;        // padded
    std::string lineText;    // "<group> <name> (<code>)"
    std::string groupServer; // empty for none
    uint16_t closingTime = 0;
};

struct MarketsList {
    MarketsListHeader header;
    std::vector<MarketsListEntry> markets;
};

// Largest text a markets list can hold (its length is a 16-bit field).
constexpr size_t kMaxMarketsListText = 65535;

// The text of a markets list file: T from the first two bytes (big-endian),
// then the zlib stream inflated and cut at T. Nothing when the file is too
// short, the stream is damaged or holds fewer than T bytes.
std::optional<std::string> inflateMarketsList(std::span<const uint8_t> fileBytes);
// The file for a text (for the build tool and tests). Text over 65535 bytes is refused.
std::optional<std::vector<uint8_t>> compressMarketsList(std::string_view text);

// Parses the 13 header lines and the market lines. Nothing when the text is
// malformed: fewer than 13 lines, a page step that is not a number, a market
// line without a comma, an unsafe market code, text after the last line end.
std::optional<MarketsList> parseMarketsList(std::string_view text);

} // namespace trendmill
