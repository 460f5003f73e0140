#pragma once

namespace trendmill {

// Entries of the range combo: 0 "1 month" ... 6 "10 years", 7 "All years".
constexpr int kRangeCount = 8;
constexpr int kAllYears = 7;
constexpr int kDefaultRange = 5;

// Width of a range entry in market days; -1 for "All years".
int rangeDays(int rangeIndex);
// The entry's text, as the range combo shows it.
const char* rangeName(int rangeIndex);

// The stretch of the price series the graph shows: positions first (F) to last (E).
// A share without prices has an empty window (last < first).
struct GraphWindow {
    int first = 0;
    int last = -1;

    bool empty() const { return last < first; }
    int pointCount() const { return empty() ? 0 : last - first + 1; }
    // W = E - F, the width the optimiser's bounds come from.
    int width() const { return last - first; }
};

// The horizontal scroll bar of the graph.
struct ScrollBarSettings {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    int largeChange = 0;
    bool visible = true; // hidden for "All years"
};

struct GraphSelection {
    GraphWindow window;
    ScrollBarSettings scroll;
    bool crossoverEnabled = false; // the window ends at the share's last price
};

// The window at the right end of a series of the given length, and the scroll bar for it.
GraphSelection refreshGraphSelection(int seriesLength, int rangeIndex);
// The window after the scroll bar moved to `position` (kept within the bar's limits).
GraphSelection scrollGraph(int seriesLength, int rangeIndex, int position);

} // namespace trendmill
