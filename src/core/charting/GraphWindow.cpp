/*
 * Turns a series length and a range entry into the window of positions to show and the scroll bar
 * that moves it. The bar's position stands for the window's last position, and scrollFor sets the
 * same limits for a fresh selection and for a scrolled one. Range indexes outside the table are
 * clamped to its ends.
 */
#include "charting/GraphWindow.h"

#include <algorithm>

namespace trendmill {

namespace {

constexpr int kDays[kRangeCount] = {21, 63, 126, 252, 504, 1260, 2520, -1};
constexpr const char* kNames[kRangeCount] = {"1 month", "3 months", "6 months", "1 year",
                                             "2 years", "5 years",  "10 years", "All years"};

int clampRange(int rangeIndex)
{
    return std::clamp(rangeIndex, 0, kRangeCount - 1);
}

ScrollBarSettings scrollFor(int seriesLength, int rangeIndex)
{
    const int days = rangeDays(rangeIndex);
    const int last = std::max(0, seriesLength - 1);
    // A range longer than the series is cut to the series, which leaves the bar no travel.
    int width = days < 0 ? seriesLength - 1 : std::min(seriesLength - 1, days);
    width = std::max(0, width);
    ScrollBarSettings s;
    // The leftmost window must still start at 0, so its end cannot lie below width. For 100 prices
    // and 21 days the bar runs from 21 to 99.
    s.minimum = width;
    s.maximum = std::max(width, last);
    s.position = s.maximum;
    s.largeChange = width;
    s.visible = days >= 0;
    return s;
}

} // namespace

int rangeDays(int rangeIndex)
{
    return kDays[clampRange(rangeIndex)];
}

const char* rangeName(int rangeIndex)
{
    return kNames[clampRange(rangeIndex)];
}

GraphSelection refreshGraphSelection(int seriesLength, int rangeIndex)
{
    GraphSelection r;
    r.scroll = scrollFor(seriesLength, rangeIndex);
    if (seriesLength > 0) {
        const int days = rangeDays(rangeIndex);
        r.window.last = seriesLength - 1;
        // A range of 21 days spans 22 points: 100 prices give 78 to 99.
        r.window.first = days < 0 ? 0 : std::max(0, r.window.last - days);
    }
    r.crossoverEnabled = true;
    return r;
}

GraphSelection scrollGraph(int seriesLength, int rangeIndex, int position)
{
    GraphSelection r;
    r.scroll = scrollFor(seriesLength, rangeIndex);
    r.scroll.position = std::clamp(position, r.scroll.minimum, r.scroll.maximum);
    if (seriesLength <= 0) {
        r.crossoverEnabled = true;
        return r;
    }
    const int days = rangeDays(rangeIndex);
    if (days < 0) {
        r.window = {0, seriesLength - 1};
    } else {
        r.window.last = std::min(r.scroll.position, seriesLength - 1);
        r.window.first = std::max(0, r.window.last - days);
    }
    // The next-day price makes sense only when the window ends at the latest price.
    r.crossoverEnabled = r.window.last == seriesLength - 1;
    return r;
}

} // namespace trendmill
