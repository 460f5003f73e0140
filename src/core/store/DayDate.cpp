/*
 * Unpacks 16-bit day dates and converts dates to display text and to and from ISO text.
 */
#include "store/DayDate.h"

#include "store/PriceText.h"

#include <cstdio>

namespace trendmill {

CivilDate decodeDayDate(DayDate value)
{
    // 54885 gives 107 + 1900 = 2007, month 3 and day 5. The bits can also hold month 0 or 13-15
    // and day 0, which isRealDayDate rejects.
    return {value / 512 + 1900, (value >> 5) & 15, value & 31};
}

bool isRealDayDate(DayDate value)
{
    const CivilDate d = decodeDayDate(value);
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= daysInMonth(d.year, d.month);
}

std::string formatDayDate(DayDate value)
{
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    CivilDate d = decodeDayDate(value);
    std::string r = std::to_string(d.day);
    r += '-';
    // A month outside 1-12 leaves its place empty, as in "5--07", instead of reading outside the
    // table.
    if (d.month >= 1 && d.month <= 12)
        r.append(months + (d.month - 1) * 3, 3);
    r += '-';
    r += twoDigits((d.year - 1900) % 100);
    return r;
}

std::string isoDate(const CivilDate& d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::string isoDate(DayDate value)
{
    return isoDate(decodeDayDate(value));
}

bool parseIsoDate(const std::string& text, CivilDate& out)
{
    int y, m, d;
    char tail;
    // The %c matches only when text is left after the day, which makes the count 4.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
        return false;
    if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        return false;
    out = {y, m, d};
    return true;
}

} // namespace trendmill
