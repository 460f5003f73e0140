#pragma once

#include "charting/GraphPoints.h"
#include "charting/GraphWindow.h"
#include "store/DayDate.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trendmill {

// Width in pixels of a text in the font of the canvas being drawn on.
using TextWidthFn = std::function<int(std::string_view)>;

// Margins of the graph on the screen and on a printer page.
struct GraphMargins {
    int left; // value axis position
    int right;
    int top;
    int bottom;     // the time axis stands at H - bottom
    int labelGap;   // between a value label's right end and the axis
    int labelRaise; // a value label's top above its tick
};
extern const GraphMargins kScreenMargins;
extern const GraphMargins kPrinterMargins;

// Where things go on a canvas of W x H pixels for a window and a value range.
class GraphGeometry {
  public:
    GraphGeometry(int width, int height, const GraphMargins& margins, const GraphWindow& window,
                  const VerticalRange& range);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const GraphMargins& margins() const { return m_margins; }
    int axisY() const { return m_axisY; }
    float xScale() const { return m_xScale; }
    float yScale() const { return m_yScale; }
    // Pixel column of series position j, and pixel row of a value.
    int pointX(int position) const;
    int valueY(float value) const;
    // Pixel column of the boundary `days` market days after the window's first day (time axis ticks).
    int dayX(int days) const;

  private:
    int m_width;
    int m_height;
    GraphMargins m_margins;
    int m_first;
    float m_low;
    int m_axisY;
    float m_xScale;
    float m_yScale;
};

// The value axis steps, ascending.
std::span<const float> valueStepTable();
// The first step that gives at most 13 steps over the range. Beyond the table
// the 1-2-5 pattern goes on, so a range always gets a step.
float valueStep(float low, float high);

struct ValueTick {
    float value;
    int y;
    std::string text;
};
// The labelled values of the value axis, bottom up.
std::vector<ValueTick> valueTicks(const GraphGeometry& geometry, const VerticalRange& range,
                                  char decimalSeparator = '.');
// A value label: the shortest decimal form with up to 15 significant digits.
std::string valueLabelText(float value, char decimalSeparator = '.');

enum class TimeLabelMode { MonthNames, MonthInitials, Years, Decades };
// Labels that fit the months shown (21 market days a month) across the canvas width.
TimeLabelMode chooseTimeLabelMode(int pointCount, int canvasWidth, const TextWidthFn& textWidth);

struct TimeTick {
    int x;             // the tick below the axis (and the grid line above it)
    std::string label; // the period that starts here
    bool drawLabel;    // the label fits between this tick and the next
    int labelX;        // left edge of the label
};
// Ticks of the time axis: one at the start of the window and one at the start
// of each later month, year or decade; `days` is the market day list, to
// which a series of `seriesLength` prices is right-aligned.
std::vector<TimeTick> timeTicks(const GraphGeometry& geometry, std::span<const DayDate> days, int seriesLength,
                                const GraphWindow& window, TimeLabelMode mode, const TextWidthFn& textWidth);

} // namespace trendmill
