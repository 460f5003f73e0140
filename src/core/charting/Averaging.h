#pragma once

#include <string>

namespace trendmill {

enum class AverageKind { Simple, Exponential };

// The two averaging periods and their kind. Once ordered by changeSpinValues:
// 1 < a < b (two averages), a = 1 < b (one average, of period b) or a = b = 1 (none).
struct AveragingSettings {
    int a = 1;
    int b = 1;
    AverageKind kind = AverageKind::Simple;

    bool twoAverages() const { return a > 1 && a < b; }
    bool anyAverage() const { return b >= 2; }
    // The period held by the first average column; 0 when there is no average.
    int firstPeriod() const { return twoAverages() ? a : (anyAverage() ? b : 0); }
};

// What changeSpinValues decides from one page's two spin edits and kind buttons:
// the ordered settings, the two average labels and (Backtest page) the Start button.
struct SpinValues {
    AveragingSettings settings;
    bool showAvg1 = false;
    std::string avg1Caption;
    bool showAvg2 = false;
    std::string avg2Caption;
    bool startEnabled = false; // the two spin values differ (before ordering)
};

// Orders two unordered spin values into the averaging settings.
SpinValues changeSpinValues(int spin1, int spin2, bool simple);

} // namespace trendmill
