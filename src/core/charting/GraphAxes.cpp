/*
 * Maps series positions and prices to pixels and lays out the labelled ticks of both axes.
 * GraphGeometry fixes the scales once from the canvas size, margins, window and value range;
 * valueTicks and timeTicks then ask it for rows and columns. The label mode is chosen from
 * measured text widths and handed to timeTicks, which groups the market days into months, years or
 * decades.
 */
#include "charting/GraphAxes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trendmill {

const GraphMargins kScreenMargins{48, 10, 10, 17, 8, 6};
const GraphMargins kPrinterMargins{200, 100, 250, 150, 30, 40};

namespace {

// Must stay ascending: valueStep takes the first entry that fits.
constexpr float kSteps[19] = {0.25f, 0.5f, 1,    2,    5,     10,    20,    50,     100,   200,
                              500,   1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000};

constexpr const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

int roundHalfEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

GraphGeometry::GraphGeometry(int width, int height, const GraphMargins& margins, const GraphWindow& window,
                             const VerticalRange& range)
    : m_width(width), m_height(height), m_margins(margins), m_first(window.first), m_low(range.low)
{
    m_axisY = height - margins.bottom;
    const int plotHeight = m_axisY - margins.top;
    // An empty window counts as one point, so the scale never divides by zero.
    const int n = std::max(1, window.pointCount());
    m_xScale = float(width - margins.left - margins.right) / float(n);
    const float span = range.high - range.low;
    // A flat range gets scale 0, which puts every value on the axis row.
    m_yScale = span > 0 ? float(plotHeight) / span : 0.0f;
}

int GraphGeometry::pointX(int position) const
{
    // With 600 plot pixels, 100 points and a left margin of 48, the point two after the first
    // lands at 12 + 48 + 1 = 61.
    return roundHalfEven(double(position - m_first) * m_xScale) + m_margins.left + 1;
}

int GraphGeometry::valueY(float value) const
{
    // Pixel rows grow downward, so higher values are subtracted from the axis row.
    return m_axisY - roundHalfEven((double(value) - double(m_low)) * m_yScale);
}

int GraphGeometry::dayX(int days) const
{
    int x = roundHalfEven(double(days) * m_xScale) + m_margins.left;
    return std::min(x, m_width - m_margins.right);
}

std::span<const float> valueStepTable()
{
    return kSteps;
}

float valueStep(float low, float high)
{
    const double span = double(high) - double(low);
    // A span of 30 gives 15 steps of 2, which is too many, and 6 steps of 5, so the step is 5.
    for (float s : kSteps)
        if (span / s <= 13)
            return s;
    // 500000, 1000000, 2000000, 5000000, ...
    double s = 500000;
    // The factors 2, 2, 2.5 turn 500000 into 1000000, 2000000 and 5000000, then repeat. The bound
    // on k ends the loop even for an infinite span.
    for (int k = 0; span / s > 13 && k < 60; ++k)
        s *= (k % 3 == 0) ? 2.0 : (k % 3 == 1 ? 2.0 : 2.5);
    return float(s);
}

std::string valueLabelText(float value, char decimalSeparator)
{
    char buf[64];
    // A negative zero (trunc of a small negative low) is labelled "0".
    std::snprintf(buf, sizeof buf, "%.15g", value == 0 ? 0.0 : double(value));
    std::string s(buf);
    for (char& c : s)
        if (c == '.')
            c = decimalSeparator;
    return s;
}

std::vector<ValueTick> valueTicks(const GraphGeometry& geometry, const VerticalRange& range, char decimalSeparator)
{
    std::vector<ValueTick> ticks;
    // Written as a negation so that a NaN bound also yields no ticks.
    if (!(range.high > range.low))
        return ticks;
    const float step = valueStep(range.low, range.high);
    // Truncation goes toward zero, so a positive low can start one step too low. For 9.75 to 20.25
    // the step is 1, the start is 9, and the next lines raise it to 10.
    float v = std::trunc(range.low / step) * step;
    if (v < range.low)
        v = v + step;
    // The cap matters when v is so large that adding the step no longer changes the float; the
    // loop would not end otherwise.
    while (v <= range.high && ticks.size() < 100) {
        ticks.push_back({v, geometry.valueY(v), valueLabelText(v, decimalSeparator)});
        v = v + step;
    }
    return ticks;
}

TimeLabelMode chooseTimeLabelMode(int pointCount, int canvasWidth, const TextWidthFn& textWidth)
{
    const int months = pointCount / 21;
    if ((textWidth("Dec") + 9) * months < canvasWidth)
        return TimeLabelMode::MonthNames;
    if ((textWidth("D") + 9) * months < canvasWidth)
        return TimeLabelMode::MonthInitials;
    if (((textWidth("2000") + 9) * months) / 12 < canvasWidth)
        return TimeLabelMode::Years;
    return TimeLabelMode::Decades;
}

std::vector<TimeTick> timeTicks(const GraphGeometry& geometry, std::span<const DayDate> days, int seriesLength,
                                const GraphWindow& window, TimeLabelMode mode, const TextWidthFn& textWidth)
{
    std::vector<TimeTick> ticks;
    const int dayCount = int(days.size());
    // The last price belongs to the last market day. With 500 days and 300 prices, position 0 is
    // day 200.
    const int off = dayCount - seriesLength;
    if (window.empty() || off < 0 || off + window.last >= dayCount)
        return ticks;
    const int i0 = off + window.first;
    const int iEnd = off + window.last;
    auto periodOf = [&](int i) {
        CivilDate d = decodeDayDate(days[size_t(i)]);
        switch (mode) {
        case TimeLabelMode::MonthNames:
        case TimeLabelMode::MonthInitials:
            // The year is part of the key, so the same month of two years counts as two periods.
            return d.year * 12 + d.month;
        case TimeLabelMode::Years:
            return d.year;
        case TimeLabelMode::Decades:
            break;
        }
        return d.year / 10;
    };
    auto labelOf = [&](int i) {
        CivilDate d = decodeDayDate(days[size_t(i)]);
        // The clamp keeps the index inside kMonths whatever month is decoded.
        const int m = std::clamp(d.month, 1, 12) - 1;
        char buf[8];
        switch (mode) {
        case TimeLabelMode::MonthNames:
            return std::string(kMonths + m * 3, 3);
        case TimeLabelMode::MonthInitials:
            return std::string(1, kMonths[m * 3]);
        case TimeLabelMode::Years:
            std::snprintf(buf, sizeof buf, "%02d", d.year % 100);
            return std::string(buf);
        case TimeLabelMode::Decades:
            break;
        }
        // For 1997 this prints "90s".
        std::snprintf(buf, sizeof buf, "%02ds", (d.year / 10 * 10) % 100);
        return std::string(buf);
    };
    int i = i0;
    int x = geometry.margins().left;
    for (;;) {
        int k = i + 1;
        const int period = periodOf(i);
        // The search for the next period may run past the window's end; dayX then holds the tick
        // at the right margin.
        while (k < dayCount && periodOf(k) == period)
            ++k;
        TimeTick t;
        t.x = x;
        t.label = labelOf(i);
        const int xNext = geometry.dayX(k - i0);
        t.labelX = (x + xNext - textWidth(t.label)) / 2;
        // True when the centred text leaves room on its left. Between 100 and 130 a text 20 wide
        // starts at 105 and is drawn; one 30 wide starts at 100 and is not.
        t.drawLabel = t.labelX > x;
        ticks.push_back(std::move(t));
        x = xNext;
        if (k >= iEnd)
            break;
        i = k;
    }
    return ticks;
}

} // namespace trendmill
