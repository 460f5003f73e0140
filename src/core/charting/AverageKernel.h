#pragma once

#include "charting/Averaging.h"

namespace trendmill {

// First position of the window F..E at which an average of period n has a value.
inline int averageStart(int n, int first)
{
    return n - 1 > first ? n - 1 : first;
}

// The moving average of period n over the window F..E, written as value(j) for
// j from averageStart(n) to E; false (nothing written) when the window ends
// before it. Every sum and average is a float, rounded after each operation:
// the graph, the crossing lists and the optimiser share this one routine so
// that they agree to the last bit. price(j) must be readable from
// max(0, F - n + 1) to E.
template <class Price, class Value>
bool computeAverage(Price&& price, Value&& value, int n, int first, int last, AverageKind kind)
{
    if (n < 1)
        return false;
    int e = n - 1;
    int s = 0;
    if (e < first) {
        e = first;
        s = first - n + 1;
    }
    if (e > last)
        return false;
    float sum = 0.0f;
    for (int j = s; j <= e; ++j)
        sum = sum + price(j);
    const float fn = float(n);
    value(e) = sum / fn;
    if (kind == AverageKind::Simple) {
        for (int j = e + 1; j <= last; ++j) {
            sum = sum + price(j);
            sum = sum - price(j - n);
            value(j) = sum / fn;
        }
    } else {
        const float alpha = 2.0f / float(n + 1);
        float previous = value(e);
        for (int j = e + 1; j <= last; ++j) {
            float step = price(j) - previous;
            step = step * alpha;
            previous = step + previous;
            value(j) = previous;
        }
    }
    return true;
}

} // namespace trendmill
