#pragma once

#include "common/Clock.h"

#include <cstdint>
#include <string>

namespace trendmill {

// A day date packs a calendar date into 16 bits: day in bits 0-4, month in
// bits 5-8, year - 1900 in bits 9-15. Ascending numbers are ascending dates.
using DayDate = uint16_t;

inline DayDate encodeDayDate(int day, int month, int year)
{
    return DayDate(uint16_t(day) + uint16_t(month * 32) + uint16_t((year - 1900) * 512));
}
inline DayDate encodeDayDate(const CivilDate& d)
{
    return encodeDayDate(d.day, d.month, d.year);
}
CivilDate decodeDayDate(DayDate value);
// A day date that is a date of the calendar: month 1-12, a day the month has.
bool isRealDayDate(DayDate value);

// "5-Mar-07"
std::string formatDayDate(DayDate value);
// "2007-03-05"
std::string isoDate(DayDate value);
std::string isoDate(const CivilDate& d);
// Parses yyyy-mm-dd; false when it is not a real date.
bool parseIsoDate(const std::string& text, CivilDate& out);

} // namespace trendmill
