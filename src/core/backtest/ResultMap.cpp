/*
 * Paints the optimiser's results as a grey square and translates pointer positions on it back into
 * pairs. Drawing and reading share one mapping, b to the right and a upwards from the pixel (25,
 * 203). The frame, ticks, labels, hot area and gauge repeat that origin as plain numbers, so
 * moving it means changing them all together.
 */
#include "backtest/ResultMap.h"

#include "backtest/ReportText.h"

#include <algorithm>
#include <cmath>

namespace trendmill {

namespace {

// A straight horizontal or vertical line, both ends included.
void line(GreyImage& img, int x0, int y0, int x1, int y1)
{
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            if (x >= 0 && y >= 0 && x < img.width && y < img.height)
                img.set(x, y, 0);
}

// The pixel of the pair (a, b) is at (kOriginX + b, kOriginY - a).
constexpr int kOriginX = 25;
constexpr int kOriginY = 203;

// The largest period that has a pixel.
int largestDrawnPeriod(const OptimiserOutcome& outcome)
{
    // Stops at 223, the last index the matrix holds.
    return std::min(outcome.bounds.bmax, ResultMatrix::kSize - 1);
}

bool pairsDrawn(const OptimiserOutcome& outcome)
{
    // Also false for an outcome without pairs, whose starting best of -1e38 lies below its worst
    // of 1e38.
    return double(outcome.best) - double(outcome.worst) > 0;
}

} // namespace

MapPairArea resultMapPairArea(const OptimiserOutcome& outcome)
{
    if (!pairsDrawn(outcome))
        return {};
    const int bmax = largestDrawnPeriod(outcome);
    return {kOriginX + 1, kOriginY - bmax, kOriginX + bmax, kOriginY - 1};
}

GreyImage resultMap(const ResultMatrix& matrix, const OptimiserOutcome& outcome)
{
    GreyImage img;
    img.width = img.height = kResultMapSize;
    img.pixels.assign(size_t(kResultMapSize) * kResultMapSize, 255);
    line(img, 25, 3, 25, 203);
    line(img, 25, 203, 225, 203);
    line(img, 25, 3, 225, 3);
    line(img, 225, 3, 225, 203);
    for (int y = 3; y <= 203; y += 20)
        line(img, 25, y, 20, y);
    for (int x = 25; x <= 225; x += 20)
        line(img, x, 203, x, 208);

    if (pairsDrawn(outcome)) {
        const double spread = double(outcome.best) - double(outcome.worst);
        const int bmax = largestDrawnPeriod(outcome);
        for (int a = bmax; a >= 1; --a)
            for (int b = bmax; b >= 1; --b) {
                // With worst -0.5 and best 1.5, a result of 0.5 gives 127.5 and becomes 128 under
                // the default rounding. The loops cover the full square, not just b above a, so a
                // level can fall outside 0..255 and is clamped before the narrowing cast.
                const double level = std::nearbyint((double(matrix.at(a, b)) - double(outcome.worst)) * 255.0 / spread);
                const int x = kOriginX + b;
                const int y = kOriginY - a;
                // Periods can reach 223, but the picture has room only for b up to 215 and a up to
                // 203.
                if (x < img.width && y >= 0)
                    img.set(x, y, uint8_t(std::clamp(level, 0.0, 255.0)));
            }
    }
    return img;
}

std::vector<MapLabel> resultMapLabels()
{
    std::vector<MapLabel> labels;
    for (int y = 3; y <= 203; y += 20)
        labels.push_back({5, y - 5, std::to_string(203 - y)});
    for (int x = 25; x <= 225; x += 20)
        labels.push_back({x - 5, 208, std::to_string(x - 25)});
    return labels;
}

bool inResultMapHotArea(int x, int y)
{
    return x >= 26 && x <= 225 && y >= 4 && y <= 202;
}

GaugeReading updateGauge(const ResultMatrix& matrix, int x, int y, char decimalSeparator)
{
    GaugeReading g;
    // Undoes the map's placement: the point (75, 193) is b = 50 and a = 10.
    g.b = x - 25;
    g.a = 203 - y;
    g.value = matrix.at(g.a, g.b);
    g.text = percentText(g.value, decimalSeparator) + "\r\n(" + std::to_string(g.b) + "," + std::to_string(g.a) + ")";
    return g;
}

GaugeTipPlace gaugeTipPlace(int x, int y, int tipWidth)
{
    return {x - tipWidth / 2, y < 31 ? y + 10 : y - 35};
}

} // namespace trendmill
