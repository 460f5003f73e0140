#pragma once

#include "common/Bulk.h"
#include "common/Clock.h"
#include "screening/PriceFilter.h"
#include "screening/ScreenList.h"

#include <string>
#include <string_view>

namespace trendmill {

class MarketStore;

// Entries of the period choice, by index.
enum MoversPeriod : int {
    kPeriodAsAbove = 0,
    kPeriodDay,
    kPeriodWeek,
    kPeriodMonth,
    kPeriodQuarter,
    kPeriodOneYear,
    kPeriodTwoYears,
    kPeriodFiveYears,
    kPeriodAllYears,
    kPeriodCount
};

// The entries of the period choice, in index order.
extern const char* const kMoversPeriodNames[kPeriodCount];

// The two dates and the period of the movers page.
struct MoversChoice {
    CivilDate from;
    CivilDate to;
    int period = kPeriodDay;
};

// The from date the period gives for the to date: 1 or 7 days back, or 1, 3,
// 12, 24 or 60 calendar months back (the same day of month, or the month's
// last day when that is shorter). "As above" and "All years" keep `from`.
CivilDate periodFromDate(int period, const CivilDate& to, const CivilDate& from);

// The period choice changed: the from date follows it.
MoversChoice afterPeriodChange(MoversChoice c);
// The to-date calendar closed: the to date is today at the latest, then as
// for a period change.
MoversChoice afterToDateCloseUp(MoversChoice c, const CivilDate& today);
// The from-date calendar closed: a from date not before the to date becomes
// the day before it; the period becomes "As above".
MoversChoice afterFromDateCloseUp(MoversChoice c);

struct MoversLists {
    ScreenList risers;  // biggest rise first
    ScreenList fallers; // biggest fall first
};

// Risers and fallers between the two days over every ticked market: each
// item is the display name, a tab, the change in whole percent (magnitude,
// padded on the left to 6 characters) and "%". Equal changes stand in reverse
// order of their names.
// The prices are read on every core when there are many shares (`bulk`).
MoversLists updateMoversLists(const MarketStore& store, const PriceFilter& filter, const MoversChoice& choice,
                              const BulkOptions& bulk = {});

// The name part of a movers item: the text before its last tab.
std::string moversItemName(std::string_view item);

} // namespace trendmill
