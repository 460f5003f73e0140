#pragma once

#include <chrono>

namespace trendmill {

// A calendar date without time.
struct CivilDate {
    int year = 1900;
    int month = 1; // 1-12
    int day = 1;   // 1-31
    friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

// A wall-clock time of day.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "Today" and "now" for the whole program come from one clock, so tests can set them.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual CivilDate today() const = 0;
    virtual TimeOfDay timeOfDay() const = 0;
};

// The local wall clock.
class SystemClock : public Clock {
  public:
    CivilDate today() const override;
    TimeOfDay timeOfDay() const override;
};

// A clock that stands still until told otherwise.
class FixedClock : public Clock {
  public:
    explicit FixedClock(CivilDate d, TimeOfDay t = {12, 0, 0}) : m_date(d), m_time(t) {}
    CivilDate today() const override { return m_date; }
    TimeOfDay timeOfDay() const override { return m_time; }
    void set(CivilDate d, TimeOfDay t = {12, 0, 0})
    {
        m_date = d;
        m_time = t;
    }

  private:
    CivilDate m_date;
    TimeOfDay m_time;
};

// Calendar arithmetic shared by every part that counts days.
inline int daysInMonth(int year, int month)
{
    constexpr unsigned char kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kLengths[month - 1];
}
// Days since 1970-01-01 (negative before).
long daysFromCivil(const CivilDate& d);
CivilDate civilFromDays(long days);
// 0 = Sunday ... 6 = Saturday.
int dayOfWeek(const CivilDate& d);
CivilDate addDays(const CivilDate& d, long n);
// Calendar-month step: the same day of month, clipped to the month's last day.
CivilDate addMonths(const CivilDate& d, int months);
// The year a two-digit year (0-99) stands for: the one within 50 years before
// and 49 years after the current year.
int expandTwoDigitYear(int twoDigits, int currentYear);

} // namespace trendmill
