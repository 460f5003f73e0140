/*
 * Reads the local wall clock and does calendar arithmetic by turning dates into day counts from
 * 1970-01-01 and back. Day steps and weekdays go through that count, while month steps use a
 * running month number. No function keeps state between calls.
 */
#include "common/Clock.h"

#include <ctime>

namespace trendmill {

CivilDate SystemClock::today() const
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

TimeOfDay SystemClock::timeOfDay() const
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Howard Hinnant's days-from-civil algorithm.
long daysFromCivil(const CivilDate& d)
{
    long y = d.year - (d.month <= 2 ? 1 : 0);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // March counts as month 0 and February as 11, so the leap day ends the shifted year;
    // 1970-01-01 becomes year 1969, month 10, and comes out as day 0.
    const long mp = (d.month + 9) % 12;
    const long doy = (153 * mp + 2) / 5 + d.day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(long z)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(y + (m <= 2 ? 1 : 0)), m, d};
}

int dayOfWeek(const CivilDate& d)
{
    long z = daysFromCivil(d);
    // Day 0 was a Thursday (4). C++ remainders take the dividend's sign, so earlier days need the
    // second form: -5 gives 0 + 6, Saturday.
    return int(z >= -4 ? (z + 4) % 7 : (z + 5) % 7 + 6);
}

CivilDate addDays(const CivilDate& d, long n)
{
    return civilFromDays(daysFromCivil(d) + n);
}

CivilDate addMonths(const CivilDate& d, int months)
{
    int total = d.year * 12 + (d.month - 1) + months;
    int y = total / 12;
    int m = total % 12 + 1;
    int day = d.day;
    int last = daysInMonth(y, m);
    if (day > last)
        day = last;
    return {y, m, day};
}

int expandTwoDigitYear(int twoDigits, int currentYear)
{
    const int first = currentYear - 50;
    // With 2024, first is 1974 and the base 1900: 74 gives 1974, but 73 falls below first and
    // becomes 2073.
    int year = first - ((first % 100) + 100) % 100 + twoDigits;
    if (year < first)
        year += 100;
    return year;
}

} // namespace trendmill
