#pragma once

#include "charting/Averaging.h"

namespace trendmill {

// First position of the window F..E at which an average of period n has a value.
inline int averageStart(int n, int first)
{
    return n - 1 > first ? n - 1 : first;
}

namespace averaging {

// One moving average of period n being carried along the window. Every sum
// and average is a float, rounded after each operation.
struct Chain {
    int n = 1;
    int start = 0; // the first window: positions start..end
    int end = 0;
    float fn = 1;
    float alpha = 1;
    float sum = 0;
    float value = 0; // the average at the position last reached
};

// The first window of an average over F..E; false when the window ends before it.
inline bool startChain(Chain& c, int n, int first, int last)
{
    if (n < 1)
        return false;
    c.n = n;
    c.end = n - 1;
    c.start = 0;
    if (c.end < first) {
        c.end = first;
        c.start = first - n + 1;
    }
    if (c.end > last)
        return false;
    c.fn = float(n);
    c.alpha = 2.0f / float(n + 1);
    return true;
}

// The average of the first window.
template <class Price> inline void seedChain(Chain& c, Price& price)
{
    float sum = 0.0f;
    for (int j = c.start; j <= c.end; ++j)
        sum = sum + price(j);
    c.sum = sum;
    c.value = sum / c.fn;
}

// The average one position on, at j.
template <AverageKind Kind, class Price> inline void stepChain(Chain& c, Price& price, int j)
{
    if constexpr (Kind == AverageKind::Simple) {
        c.sum = c.sum + price(j);
        c.sum = c.sum - price(j - c.n);
        c.value = c.sum / c.fn;
    } else {
        float step = price(j) - c.value;
        step = step * c.alpha;
        c.value = step + c.value;
    }
}

template <AverageKind Kind, class Price, class Value>
inline void runChain(Chain& c, Price& price, Value& value, int from, int last)
{
    for (int j = from; j <= last; ++j) {
        stepChain<Kind>(c, price, j);
        value(j) = c.value;
    }
}

template <AverageKind Kind, class Price, class ValueA, class ValueB>
inline void runTwoChains(Chain& a, Chain& b, Price& price, ValueA& valueA, ValueB& valueB, int from, int last)
{
    for (int j = from; j <= last; ++j) {
        stepChain<Kind>(a, price, j);
        stepChain<Kind>(b, price, j);
        valueA(j) = a.value;
        valueB(j) = b.value;
    }
}

} // namespace averaging

// The moving average of period n over the window F..E, written as value(j) for
// j from averageStart(n) to E; false (nothing written) when the window ends
// before it. Every sum and average is a float, rounded after each operation:
// the graph, the crossing lists and the optimiser share this one routine so
// that they agree to the last bit. price(j) must be readable from
// max(0, F - n + 1) to E.
template <class Price, class Value>
bool computeAverage(Price&& price, Value&& value, int n, int first, int last, AverageKind kind)
{
    averaging::Chain c;
    if (!averaging::startChain(c, n, first, last))
        return false;
    averaging::seedChain(c, price);
    value(c.end) = c.value;
    if (kind == AverageKind::Simple)
        averaging::runChain<AverageKind::Simple>(c, price, value, c.end + 1, last);
    else
        averaging::runChain<AverageKind::Exponential>(c, price, value, c.end + 1, last);
    return true;
}

// Two averages of the same window at once, exactly as two calls of
// computeAverage give them: the steps of one average wait for each other,
// those of the two averages do not, so they run interleaved.
template <class Price, class ValueA, class ValueB>
void computeTwoAverages(Price&& price, ValueA&& valueA, ValueB&& valueB, int na, int nb, int first, int last,
                        AverageKind kind)
{
    averaging::Chain a, b;
    const bool hasA = averaging::startChain(a, na, first, last);
    const bool hasB = averaging::startChain(b, nb, first, last);
    if (!hasA || !hasB) {
        if (hasA)
            computeAverage(price, valueA, na, first, last, kind);
        if (hasB)
            computeAverage(price, valueB, nb, first, last, kind);
        return;
    }
    averaging::seedChain(a, price);
    averaging::seedChain(b, price);
    valueA(a.end) = a.value;
    valueB(b.end) = b.value;
    // The one that starts first runs alone up to where the other starts.
    averaging::Chain& early = a.end <= b.end ? a : b;
    const int together = (a.end > b.end ? a.end : b.end) + 1;
    auto run = [&]<AverageKind Kind>() {
        if (&early == &a)
            averaging::runChain<Kind>(a, price, valueA, a.end + 1, together - 1);
        else
            averaging::runChain<Kind>(b, price, valueB, b.end + 1, together - 1);
        averaging::runTwoChains<Kind>(a, b, price, valueA, valueB, together, last);
    };
    if (kind == AverageKind::Simple)
        run.template operator()<AverageKind::Simple>();
    else
        run.template operator()<AverageKind::Exponential>();
}

} // namespace trendmill
