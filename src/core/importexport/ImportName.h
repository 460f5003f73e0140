#pragma once

#include "common/Clock.h"
#include "store/DayDate.h"

#include <string>
#include <string_view>

namespace trendmill {

// What an imported file is, by its name (the name without its folder).
struct ImportName {
    enum class Kind { History, OneDay };
    Kind kind = Kind::History;
    // History file: the name up to its last "."; one-day file: the text before the first "_".
    std::string marketCode;
    // One-day file: the day of the eight digits after the first "_" (yyyymmdd).
    DayDate day = 0;
    // False for a one-day file whose eight characters after "_" are not a date the store can hold.
    bool dayValid = true;
    // A real date all the same, but after the last day the store can hold, or before its first.
    bool dayTooLate = false;
    bool dayTooEarly = false;
};

// History files hold no "_" in their name; one-day files are "<market code>_<yyyymmdd><anything>".
ImportName classifyImportName(std::string_view fileName);

// A market code taken from a file name names the market's price files and is
// stored as a code: 1 to 9 characters, no space, nothing that could step out
// of the data folder.
bool isImportableMarketCode(std::string_view code);

// A calendar date of any year from 1 on.
inline bool isRealDate(int year, int month, int day)
{
    return year >= 1 && day >= 1 && day <= daysInMonth(year, month);
}

// A calendar date the 16-bit day date can hold (1900 to 2027).
inline bool isStorableDate(int year, int month, int day)
{
    return year >= 1900 && year <= 2027 && isRealDate(year, month, day);
}

} // namespace trendmill
