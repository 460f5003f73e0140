#pragma once

#include "charting/Averaging.h"
#include "charting/GraphWindow.h"

#include <optional>
#include <span>
#include <vector>

namespace trendmill {

// One graph point per series position: the price (magnitude of the stored
// value, 0 for no price) and the two average columns.
struct TGraphPoint {
    float price = 0.0f;
    float avg1 = 0.0f;
    float avg2 = 0.0f;
};
using TGraphArray = std::vector<TGraphPoint>;

enum class AverageColumn { First, Second };

// max(F, n - 1): where an average of period n starts within the window.
int averageStart(int n, const GraphWindow& window);

// Fills one average column of the points from averageStart(n) to E.
void calcAverage(TGraphArray& points, int n, AverageColumn column, const GraphWindow& window, AverageKind kind);

// Fills the graph points for a price series, a window and averaging settings.
// The array is sized to E + 1; records outside the computed stretch keep what
// they held. An empty window leaves the array empty.
void calculateGraph(std::span<const float> series, const GraphWindow& window, const AveragingSettings& settings,
                    TGraphArray& points);

// The value axis of the graph.
struct VerticalRange {
    float low = 0.0f;
    float high = 0.0f;
};

// The value axis over everything shown: the next quarter strictly above the
// highest value, and a quarter below the lowest taken to the nearest quarter.
// Nothing for an empty window.
std::optional<VerticalRange> verticalRange(const TGraphArray& points, const GraphWindow& window,
                                           const AveragingSettings& settings);

} // namespace trendmill
