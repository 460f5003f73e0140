#pragma once

#include "charting/Averaging.h"
#include "charting/GraphPoints.h"
#include "charting/GraphWindow.h"
#include "store/DayDate.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trendmill {

// The series position under the mouse on a screen graph of W x H pixels, or
// nothing outside the plot or beyond the last point.
std::optional<int> graphTipPoint(int x, int y, int width, int height, const GraphWindow& window);

// The lines of the tip at position j: the market day, the price and, while
// Ctrl is held and an average is shown, the averages in brackets. An average
// that has no value at j yet shows "-".
std::vector<std::string> graphTipLines(int position, const TGraphArray& points, const GraphWindow& window,
                                       const AveragingSettings& settings, std::span<const DayDate> days,
                                       int seriesLength, bool ctrl, char decimalSeparator = '.');

struct TipRect {
    int left;
    int top;
    int width;
    int height;
};
// Where the tip goes for a mouse at (x, y): below right of the pointer, above
// it when there is no room below, and moved left to end at the graph's edge.
TipRect placeGraphTip(int x, int y, int graphWidth, int graphHeight, int widestLine, int lineCount);

} // namespace trendmill
