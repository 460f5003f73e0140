#pragma once

#include "importexport/CsvScan.h"
#include "store/DayDate.h"

#include <string_view>
#include <vector>

namespace trendmill {

// The three layouts of a history file, told apart by the words in it.
enum class HistoryLayout {
    Adjusted, // "Adj Close" in the file: header, newest first, yyyy-mm-dd,Open,High,Low,Close,Volume,Adj Close
    Close,    // "Close" but no "Adj Close": header, newest first, d-Mon-yy,Open,High,Low,Close,Volume
    Plain,    // no "Close": no header, oldest first, mm/dd/yyyy, one separator, the price
};

HistoryLayout historyLayout(std::string_view text);

// The result of reading an import file.
enum class ImportParse {
    Ok,
    Empty,         // a text without a single record: nothing to import
    NotRecognized, // not text, a line too long, a record too short for its layout, an unreadable date, days out of
                   // order
    DateTooLate,   // a real date after 31 December 2027, the last day the store can hold
    DateTooEarly,  // a real date before 1 January 1900, the first day the store can hold
    Unreadable,    // the file could not be read
};

// One instrument's daily prices, oldest day first.
struct HistoryPrices {
    std::vector<DayDate> days; // strictly ascending
    std::vector<float> prices;
};

// Reads a history file: a text in memory, or a file a piece at a time (memory
// in proportion to the prices it holds, not to its size). `unadjusted` takes
// the Close column of the adjusted layout instead of Adj Close. Empty lines are
// passed over. On anything but Ok, `out` is left empty.
ImportParse parseHistoryFile(std::string_view text, bool unadjusted, HistoryPrices& out);
ImportParse parseHistoryFile(CsvSource& source, bool unadjusted, HistoryPrices& out);

} // namespace trendmill
