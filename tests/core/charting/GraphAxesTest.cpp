/*
 * Checks how the value and time axes choose and place their labels, and how the tip at the mouse
 * finds its point, place and text. The axis tests build a GraphGeometry from canvas size, margins
 * and window, then ask for the ticks. pitch7 gives text a known width, so whether a label fits
 * does not depend on a font. The tip tests go from pixels to a series position, and from a
 * position to lines read out of calculated points.
 */
#include "charting/GraphAxes.h"

#include "charting/GraphTip.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

// A fixed-pitch stand-in for the canvas font: 7 pixels a character.
int pitch7(std::string_view s)
{
    return int(s.size()) * 7;
}

TEST(ValueAxis, StepAndLabels)
{
    // Labels are multiples of the step inside the range, so 270.25 ends at 250 and the count is
    // (250 - 0) / 50 + 1 = 6. The expected steps and labels are exact in binary, so comparing
    // floats with == works.
    struct Row {
        float low, high;
        float step;
        float firstLabel, lastLabel;
        int count;
        const char* firstText;
    } rows[] = {
        {97.0f, 104.75f, 1, 97, 104, 8, "97"},
        {-0.25f, 12.25f, 1, 0, 12, 13, "0"}, // trunc(-0.25) is a negative zero, labelled "0"
        {-0.25f, 270.25f, 50, 0, 250, 6, "0"},
        {10.0f, 11.5f, 0.25f, 10, 11.5f, 7, "10"},
        {0, 3000000, 500000, 0, 3000000, 7, "0"}, // past the table the 1-2-5 steps go on
    };
    for (const Row& r : rows) {
        VerticalRange range{r.low, r.high};
        GraphGeometry g(433, 353, kScreenMargins, {0, 21}, range);
        EXPECT_EQ(valueStep(r.low, r.high), r.step);
        auto ticks = valueTicks(g, range);
        ASSERT_EQ(int(ticks.size()), r.count);
        EXPECT_EQ(ticks.front().value, r.firstLabel);
        EXPECT_EQ(ticks.back().value, r.lastLabel);
        EXPECT_EQ(ticks.front().text, r.firstText);
    }
    VerticalRange range{97.0f, 104.75f};
    GraphGeometry g(433, 353, kScreenMargins, {0, 21}, range);
    auto ticks = valueTicks(g, range);
    EXPECT_EQ(ticks.front().text, "97");
    // 97 is the low end of the range, so its label lies on the axis itself.
    EXPECT_EQ(ticks.front().y, g.axisY() - 0);
    EXPECT_EQ(valueLabelText(97.25f, ','), "97,25");
    // The highest label sits inside the plot: the axis top is the top margin.
    EXPECT_GE(ticks.back().y, kScreenMargins.top);
}

TEST(TimeAxis, LabelModeFollowsMonthsShown)
{
    // The counts are trading days, about 21 a month and 252 a year: 21 * 20 is twenty months, and
    // 2521 is ten years plus the end day.
    EXPECT_EQ(chooseTimeLabelMode(22, 433, pitch7), TimeLabelMode::MonthNames);    // "1 month"
    EXPECT_EQ(chooseTimeLabelMode(2521, 433, pitch7), TimeLabelMode::Years);       // "10 years"
    EXPECT_EQ(chooseTimeLabelMode(252 * 40, 433, pitch7), TimeLabelMode::Decades); // several decades
    EXPECT_EQ(chooseTimeLabelMode(21 * 20, 433, pitch7), TimeLabelMode::MonthInitials);
}

TEST(TimeAxis, TicksAtPeriodStartsAndShortFirstPeriod)
{
    // Every day from 20 Jan to 10 Mar 2007; the window shows all of them.
    std::vector<DayDate> days;
    // Calendar days without gaps: January gives twelve, so February begins at position 12.
    for (int d = 20; d <= 31; ++d)
        days.push_back(encodeDayDate(d, 1, 2007));
    for (int d = 1; d <= 28; ++d)
        days.push_back(encodeDayDate(d, 2, 2007));
    for (int d = 1; d <= 10; ++d)
        days.push_back(encodeDayDate(d, 3, 2007));
    const int L = int(days.size());
    GraphWindow w{0, L - 1};
    GraphGeometry g(433, 353, kScreenMargins, w, {0, 10});
    auto ticks = timeTicks(g, days, L, w, TimeLabelMode::MonthNames, pitch7);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[0].x, kScreenMargins.left);
    EXPECT_EQ(ticks[0].label, "Jan");
    EXPECT_EQ(ticks[1].label, "Feb");
    EXPECT_EQ(ticks[1].x, g.dayX(12));
    EXPECT_TRUE(ticks[1].drawLabel);
    EXPECT_EQ(ticks[2].label, "Mar");

    // On a narrow canvas the short January has no room for its label.
    GraphGeometry narrow(120, 353, kScreenMargins, w, {0, 10});
    // January has 12 of the 50 days, under a quarter of the plot, while its three letters need 21
    // pixels.
    auto tight = timeTicks(narrow, days, L, w, TimeLabelMode::MonthNames, pitch7);
    EXPECT_FALSE(tight[0].drawLabel);

    // Years and decades.
    auto years = timeTicks(g, days, L, w, TimeLabelMode::Years, pitch7);
    ASSERT_EQ(years.size(), 1u);
    EXPECT_EQ(years[0].label, "07");
    auto decades = timeTicks(g, days, L, w, TimeLabelMode::Decades, pitch7);
    EXPECT_EQ(decades[0].label, "00s");
}

TEST(GraphTip, PointAndPlacement)
{
    GraphWindow w{100, 121}; // 22 points
    EXPECT_EQ(graphTipPoint(48, 100, 433, 353, w), 100);
    EXPECT_EQ(graphTipPoint(422, 100, 433, 353, w), std::nullopt); // F + 22 > E
    EXPECT_EQ(graphTipPoint(47, 100, 433, 353, w), std::nullopt);
    EXPECT_EQ(graphTipPoint(200, 351, 433, 353, w), std::nullopt);

    // A line is 14 pixels high. Below the pointer the tip starts 24 down; at y = 330 three lines
    // would end at 330 + 24 + 42 = 396, past the canvas height of 353, so that tip goes above.
    TipRect below = placeGraphTip(100, 50, 433, 353, 60, 2);
    EXPECT_EQ(below.left, 84);
    EXPECT_EQ(below.top, 74);
    EXPECT_EQ(below.height, 28);
    TipRect above = placeGraphTip(100, 330, 433, 353, 60, 3);
    EXPECT_EQ(above.height, 42);
    EXPECT_EQ(above.top, 330 - 42 + 2);
    EXPECT_EQ(above.left, 74);
    TipRect right = placeGraphTip(425, 50, 433, 353, 60, 2);
    EXPECT_EQ(right.left + right.width, 433);
}

TEST(GraphTip, LinesWithAndWithoutCtrl)
{
    std::vector<float> series = {10, 12, 14, 15.5f};
    std::vector<DayDate> days = {encodeDayDate(1, 3, 2007), encodeDayDate(2, 3, 2007), encodeDayDate(5, 3, 2007),
                                 encodeDayDate(6, 3, 2007)};
    GraphWindow w{0, 3};
    AveragingSettings s{2, 3, AverageKind::Simple};
    TGraphArray points;
    calculateGraph(series, w, s, points);
    // Position 2 has the averages (12 + 14) / 2 = 13 and (10 + 12 + 14) / 3 = 12. The last
    // argument adds the line that shows them.
    auto lines = graphTipLines(2, points, w, s, days, 4, true);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "5-Mar-07");
    EXPECT_EQ(lines[1], "14");
    EXPECT_EQ(lines[2], "(13,12)");
    EXPECT_EQ(graphTipLines(2, points, w, s, days, 4, false).size(), 2u);
    // Before the longer average starts it has no value to show.
    EXPECT_EQ(graphTipLines(1, points, w, s, days, 4, true)[2], "(11,-)");
    // The points were calculated for periods 2 and 3. A single average is read from the first
    // column, which already holds the two-day average needed here: (14 + 15.5) / 2 = 14.75.
    EXPECT_EQ(graphTipLines(3, points, w, {1, 2, AverageKind::Simple}, days, 4, true)[2], "(14¾)");
}

} // namespace
} // namespace trendmill
