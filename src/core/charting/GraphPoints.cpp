/*
 * Fills the graph points for a window and finds the value range that encloses them. calculateGraph
 * copies the prices, then has the averages computed from those copies. verticalRange must run
 * afterwards with the same window and settings, because it reads the price and average columns
 * back.
 */
#include "charting/GraphPoints.h"

#include "charting/AverageKernel.h"

#include <algorithm>
#include <cmath>

namespace trendmill {

int averageStart(int n, const GraphWindow& window)
{
    return averageStart(n, window.first);
}

void calcAverage(TGraphArray& points, int n, AverageColumn column, const GraphWindow& window, AverageKind kind)
{
    auto price = [&](int j) { return points[size_t(j)].price; };
    if (column == AverageColumn::First)
        computeAverage(
            price, [&](int j) -> float& { return points[size_t(j)].avg1; }, n, window.first, window.last, kind);
    else
        computeAverage(
            price, [&](int j) -> float& { return points[size_t(j)].avg2; }, n, window.first, window.last, kind);
}

void calculateGraph(std::span<const float> series, const GraphWindow& window, const AveragingSettings& settings,
                    TGraphArray& points)
{
    if (window.empty() || window.last >= int(series.size())) {
        points.clear();
        return;
    }
    const int F = window.first;
    const int E = window.last;
    points.resize(size_t(E) + 1);
    int copyStart = 0;
    // A simple average at F looks back b - 1 prices, so earlier ones need no copy: F = 100 and b =
    // 20 start at 81. The other kind gets the prices from position 0.
    if (settings.kind == AverageKind::Simple && F > settings.b)
        copyStart = F - settings.b + 1;
    for (int j = copyStart; j <= E; ++j)
        points[size_t(j)].price = std::fabs(series[size_t(j)]);
    if (settings.twoAverages()) {
        // The two averages side by side: each one's steps wait for each other, not for the other's.
        computeTwoAverages(
            [&](int j) { return points[size_t(j)].price; }, [&](int j) -> float& { return points[size_t(j)].avg1; },
            [&](int j) -> float& { return points[size_t(j)].avg2; }, settings.a, settings.b, F, E, settings.kind);
    } else if (settings.b >= 2) {
        calcAverage(points, settings.b, AverageColumn::First, window, settings.kind);
    }
}

std::optional<VerticalRange> verticalRange(const TGraphArray& points, const GraphWindow& window,
                                           const AveragingSettings& settings)
{
    if (window.empty() || window.last >= int(points.size()))
        return std::nullopt;
    const int E = window.last;
    float low = points[size_t(window.first)].price;
    float high = low;
    // Widens low and high by one column of the points, from the given position to E.
    auto take = [&](int from, auto member) {
        for (int j = from; j <= E; ++j) {
            float v = points[size_t(j)].*member;
            low = std::min(low, v);
            high = std::max(high, v);
        }
    };
    take(window.first, &TGraphPoint::price);
    if (settings.twoAverages()) {
        // Each average is scanned from its own start, since earlier records may hold 0 or values
        // of a previous calculation that would stretch the axis.
        take(averageStart(settings.b, window), &TGraphPoint::avg2);
        take(averageStart(settings.a, window), &TGraphPoint::avg1);
    } else if (settings.b >= 2) {
        take(averageStart(settings.b, window), &TGraphPoint::avg1);
    }
    VerticalRange r;
    // A high of 10.25 gives (41 + 1) / 4 = 10.5, so the top value never touches the upper edge. A
    // low of 9.9 gives (40 - 1) / 4 = 9.75.
    r.high = (std::trunc(4.0f * high) + 1.0f) / 4.0f;
    r.low = (std::nearbyint(4.0f * low) - 1.0f) / 4.0f;
    return r;
}

} // namespace trendmill
