/*
 * Sorts two spin values into averaging periods and decides which captions to show and whether
 * Start is enabled.
 */
#include "charting/Averaging.h"

#include <utility>

namespace trendmill {

SpinValues changeSpinValues(int spin1, int spin2, bool simple)
{
    SpinValues r;
    int a = spin1;
    int b = spin2;
    r.settings.kind = simple ? AverageKind::Simple : AverageKind::Exponential;
    r.startEnabled = a != b;
    if (a > b)
        std::swap(a, b);
    if (1 < a && a < b) {
        r.showAvg1 = true;
        r.avg1Caption = std::to_string(a) + "-day";
        r.showAvg2 = true;
        r.avg2Caption = std::to_string(b) + "-day";
    } else if (b > 1) {
        // Reached for 1 and 20 as well as for 20 and 20: both become a = 1, b = 20 with one
        // average.
        a = 1;
        r.showAvg1 = true;
        r.avg1Caption = std::to_string(b) + "-day";
    } else {
        b = 1;
    }
    r.settings.a = a;
    r.settings.b = b;
    return r;
}

} // namespace trendmill
