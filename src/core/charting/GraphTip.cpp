/*
 * Finds the point under the mouse, builds the text lines of its tip and places the tip's box. The
 * position from graphTipPoint feeds graphTipLines, and the number and width of those lines feed
 * placeGraphTip. The hit test uses the screen margins, so it fits a graph drawn with those.
 */
#include "charting/GraphTip.h"

#include "charting/AverageKernel.h"
#include "charting/GraphAxes.h"
#include "store/PriceText.h"

#include <algorithm>
#include <cmath>

namespace trendmill {

std::optional<int> graphTipPoint(int x, int y, int width, int height, const GraphWindow& window)
{
    const int left = kScreenMargins.left;
    if (window.empty() || x < left || x >= width - kScreenMargins.right || y <= 0 || y >= height - 2)
        return std::nullopt;
    const double n = window.pointCount();
    // With 600 plot pixels, 100 points and x 12 pixels right of the axis, this gives the point two
    // after the first.
    const int j = window.first + int(std::nearbyint(n * (x - left) / double(width - left - kScreenMargins.right)));
    // Near the right edge the rounding can reach one past the last point.
    if (j > window.last)
        return std::nullopt;
    return j;
}

std::vector<std::string> graphTipLines(int position, const TGraphArray& points, const GraphWindow& window,
                                       const AveragingSettings& settings, std::span<const DayDate> days,
                                       int seriesLength, bool ctrl, char decimalSeparator)
{
    std::vector<std::string> lines;
    if (position < 0 || position >= int(points.size()))
        return lines;
    // Prices are aligned to the end of the day list; a position with no matching day shows "-".
    const int day = int(days.size()) - seriesLength + position;
    lines.push_back(day >= 0 && day < int(days.size()) ? formatDayDate(days[size_t(day)]) : std::string("-"));
    const TGraphPoint& p = points[size_t(position)];
    lines.push_back(formatPrice(p.price, decimalSeparator));
    if (ctrl && settings.anyAverage()) {
        auto value = [&](int period, float v) {
            return position >= averageStart(period, window.first) ? formatPrice(v, decimalSeparator) : std::string("-");
        };
        if (settings.twoAverages())
            lines.push_back("(" + value(settings.a, p.avg1) + "," + value(settings.b, p.avg2) + ")");
        else
            lines.push_back("(" + value(settings.b, p.avg1) + ")");
    }
    return lines;
}

TipRect placeGraphTip(int x, int y, int graphWidth, int graphHeight, int widestLine, int lineCount)
{
    TipRect r;
    r.height = lineCount >= 3 ? 42 : 28;
    r.width = widestLine + 4;
    r.left = x - 16;
    r.top = y + 24;
    // With y = 280, height 28 and a graph 300 high, 332 does not fit, so the top moves to 254.
    if (y + r.height + 24 > graphHeight) {
        r.top = y - r.height + 2;
        r.left = x - 26;
    }
    if (r.left + r.width > graphWidth)
        r.left = graphWidth - r.width;
    return r;
}

} // namespace trendmill
