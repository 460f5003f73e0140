#pragma once

#include "common/Clock.h"
#include "store/DayDate.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trendmill {

// Readers for the answers of the price services and the request parameters
// built from dates. Every reader stays inside the text it is given.

// Which price column of a history record is stored.
enum class PriceColumn { Close, AdjClose };

// An answer is usable when it is not empty and ends with a line feed.
bool isUsableAnswer(std::string_view answer);
// The number of line feeds in a text.
size_t countLineFeeds(std::string_view text);
// The text up to its first line feed (the whole text when it has none),
// without a carriage return before the line feed.
std::string_view firstLine(std::string_view text);

// A number in an answer: a decimal with "." as the separator; anything else is 0.
float readAnswerNumber(std::string_view text);

// A month/day/year date starting at `start`: the text up to the first "/" is
// the month (no date when a "," comes first), the text up to the next "/" the
// day and the run of digits after it the year. `next` is set to the place after
// the character that ends the year. A part that is not a number, or a date that
// does not exist, gives no date.
std::optional<CivilDate> readSlashDate(std::string_view text, size_t start, size_t* next = nullptr);

// The price of an index history record: the first 13 characters (the date, its
// comma and two characters of Open) are skipped, then 3 commas (Close) or 5
// (Adj Close) are passed; the field runs to the next comma or the line's end.
float readColumn(std::string_view record, PriceColumn column);

// The date of a history record: year in characters 1-4, month 6-7, day 9-10.
// Nothing when those are not digits or not a real date.
std::optional<DayDate> readRecordDate(std::string_view record);
// The same as a day date's number, or -1.
int recordDay(std::string_view record);

// The price of a share history record: the last field (Adj Close) or the fifth
// (Close).
float readRecordPrice(std::string_view record, PriceColumn column);

// The time of day of a quote, as hhmm: from `start`, the first run of digits
// (hours), one character skipped, the next run of digits (minutes), read
// together as one number; "p" or "P" right after the minutes adds 1200 below
// 1200. Nothing when no digit follows `start` (or the digits overflow).
std::optional<int> readQuoteTime(std::string_view text, size_t start);

// Request parameters of a date (months counted from 0):
// "&a=m-1&b=d&c=yyyy" and "&d=m-1&e=d&f=yyyy&g=d".
std::string startParams(const CivilDate& d);
std::string endParams(const CivilDate& d);

// Every byte outside A-Z, a-z, 0-9 and "-._~" as %XX.
std::string percentEncode(std::string_view text);

// The price a day without a quote carries: minus the magnitude of the previous
// value, and 0 while there has been none.
inline float carriedForward(float previous)
{
    return previous == 0.0f ? 0.0f : (previous < 0.0f ? previous : -previous);
}

} // namespace trendmill
