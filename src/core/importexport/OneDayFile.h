#pragma once

#include "importexport/HistoryFile.h"
#include "store/MarketStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace trendmill {

// One data line of a one-day file: the symbol (its first field) and the day's
// closing price (its second-to-last field).
struct OneDayLine {
    std::string_view symbol; // points into OneDayFile::symbols
    float price = 0;
};

// A one-day file as read. It moves, but is not copied: its lines point into it.
struct OneDayFile {
    std::vector<OneDayLine> lines;    // the data lines in file order
    std::vector<char> symbols;        // their symbols one after another (those that cannot be a code cut short)
    std::vector<size_t> refusedLines; // lines whose symbol is empty (but for spaces) or holds a control character

    OneDayFile() = default;
    OneDayFile(OneDayFile&&) = default;
    OneDayFile& operator=(OneDayFile&&) = default;
    OneDayFile(const OneDayFile&) = delete;
    OneDayFile& operator=(const OneDayFile&) = delete;
};

// Reads a one-day file: a text in memory, or a file a piece at a time (memory
// in proportion to what it holds for the store). An optional first line
// holding "date" in any letter case is a header; every other line needs at
// least three fields. Empty lines are passed over, and so are lines whose
// symbol cannot be a share code (they are listed). On anything but Ok, the
// lines are left empty.
ImportParse parseOneDayFile(std::string_view text, OneDayFile& out);
ImportParse parseOneDayFile(CsvSource& source, OneDayFile& out);

// The suffix the codes of a market's shares share (".L" for VOD.L), or empty:
// taken from the share at position 1, from its last "." among the first seven
// characters up to the eighth; it holds only when every share from position 1
// on ends with it.
std::string marketSuffix(const MarketSlot& slot);

// A symbol's suffix: from its last "." after the first character; empty when none.
std::string symbolSuffix(std::string_view symbol);

} // namespace trendmill
