#pragma once

#include "importexport/HistoryFile.h"
#include "store/MarketStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace trendmill {

// One data line of a one-day file: the symbol (its first field) and the day's
// closing price (its second-to-last field). The symbol points into the text.
struct OneDayLine {
    std::string_view symbol;
    float price = 0;
};

// Reads a one-day file's text: an optional first line holding "date" in any
// letter case is a header; every other line needs at least three fields.
// Empty lines are passed over. On anything but Ok, `out` is left empty.
ImportParse parseOneDayFile(std::string_view text, std::vector<OneDayLine>& out);

// The suffix the codes of a market's shares share (".L" for VOD.L), or empty:
// taken from the share at position 1, from its last "." among the first seven
// characters up to the eighth; it holds only when every share from position 1
// on ends with it.
std::string marketSuffix(const MarketSlot& slot);

// A symbol's suffix: from its last "." after the first character; empty when none.
std::string symbolSuffix(std::string_view symbol);

} // namespace trendmill
