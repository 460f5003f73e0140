#pragma once

#include "backtest/Optimiser.h"
#include "backtest/ResultMatrix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trendmill {

// A grey picture, one byte a pixel (0 black, 255 white), rows top down.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    void set(int x, int y, uint8_t v) { pixels[size_t(y) * size_t(width) + size_t(x)] = v; }
};

constexpr int kResultMapSize = 241;

// The result map of a completed optimisation: white, the frame and the axis
// ticks in black, and one grey pixel per pair at (25 + b, 203 - a), the worst
// result black and the best white. When all results are equal only the frame
// is drawn. Levels outside black..white (the untested diagonal) are clipped.
GreyImage resultMap(const ResultMatrix& matrix, const OptimiserOutcome& outcome);

// The square of the map that holds the pairs' pixels, both ends included:
// empty when the optimisation drew none (all results equal). The window keeps
// it opaque even where a pair is white.
struct MapPairArea {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool empty() const { return right < left || bottom < top; }
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
MapPairArea resultMapPairArea(const OptimiserOutcome& outcome);

// The axis labels of the map, for the window to draw in its small font:
// periods 200 down to 0 up the left side, 0 to 200 along the bottom.
struct MapLabel {
    int x;
    int y;
    std::string text;
};
std::vector<MapLabel> resultMapLabels();

// The part of the map that answers the mouse.
bool inResultMapHotArea(int x, int y);

// The pair under a point of the map and its result, with the tip text
// (percent, line break, "(b,a)").
struct GaugeReading {
    int a = 0;
    int b = 0;
    float value = 0.0f;
    std::string text;
};
GaugeReading updateGauge(const ResultMatrix& matrix, int x, int y, char decimalSeparator = '.');

// Where the gauge tip goes, relative to the map's top left: centred on the
// pointer, below it near the top of the map, above it elsewhere.
struct GaugeTipPlace {
    int left;
    int top;
};
GaugeTipPlace gaugeTipPlace(int x, int y, int tipWidth);

} // namespace trendmill
