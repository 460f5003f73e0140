#pragma once

#include "common/Bulk.h"

#include <cstddef>
#include <cstdint>

namespace trendmill {

// Kernels of the list builders in the processor's vector instructions, one
// version per vector level, each giving the same results to the last bit.
//
// The list's exponential averages of many series at once, each series in one
// lane of the processor's vectors: the steps of one series wait for each
// other, those of different series do not. Every lane does exactly the
// arithmetic of the one-series code (each step evaluated in double precision
// and stored in single precision), so the results agree to the last bit.

// Series side by side at a level (Scalar: 1).
int laneCount(VectorLevel level);
constexpr int kMaxLanes = 32;
// The lanes take in prices a block of this many elements at a time.
constexpr size_t kLaneBlock = 8;

// The highest and the lowest magnitude above 0 of some prices; no price (0)
// is never the low.
struct PriceRange {
    float high = 0.25f;
    float low = 999999.0f;
};

struct EmaLaneJob {
    const float* const* series = nullptr; // laneCount(level) series, each with at least `end` elements
    size_t end = 0;                       // elements 0..end-1 are taken in: a whole number of blocks, > b
    int a = 1, b = 1;                     // a <= b; a = 1: only the longer average
    double alphaA = 1, alphaB = 1;        // the smoothing factors
    float* outA = nullptr;                // per lane: the averages after element end - 1
    float* outB = nullptr;
    PriceRange* range = nullptr; // when set, per lane: priceRange of elements 0..end-1, taken in on the way
};

// Seeds the averages with the simple averages of the first a and b prices and
// carries them over the elements up to `end`.
void emaLanes(VectorLevel level, const EmaLaneJob& job);

struct WalkBackLaneJob {
    const float* const* last = nullptr; // per lane: the series' last element
    const size_t* length = nullptr;     // per lane: the series' length, at least steps + 1
    int steps = 0;                      // days to step back at most
    bool shorterIsPrice = false;        // the shorter "average" is the price itself (a = 1)
    double alphaA = 1, betaA = 0, alphaB = 1, betaB = 0;
    const float* emaA = nullptr; // per lane: today's averages
    const float* emaB = nullptr;
    const uint8_t* below = nullptr; // per lane: today's relation, shorter at or below the longer
    uint8_t* crossed = nullptr;     // per lane: out, the relation differed on some day stepped back to
};

// Steps both averages back a day at a time until their relation differs from
// today's or `steps` days are done.
void walkBackLanes(VectorLevel level, const WalkBackLaneJob& job);

// Today's exponential average of many series from their newest prices alone.
// The average before a lane's window lies between `lower` and `upper`; two
// averages of their own, stored in single precision like the series' own,
// start there and take in the window's prices. A step never puts two averages
// in the other order while the larger, and every price, is at most 2^24 times
// the smaller (the rounding of the difference is far below the smaller one's
// last bit), so the series' average stays between them; once the two are the
// same number, so is it. A lane whose two do not meet, or whose prices leave
// that proportion, is not settled. (A price unchanged for long leaves each
// average stuck a little short of it, where a step rounds to nothing.)
struct EmaWindowLaneJob {
    const float* const* from = nullptr; // per lane: the first price of its window
    size_t length = 0;                  // prices per window: whole blocks, > 0
    double alpha = 1;                   // the smoothing factor, at most 2/3
    const double* lower = nullptr;      // per lane: at most the average before the window
    const double* upper = nullptr;      // per lane: at least that average
    float* out = nullptr;               // per lane: the average after the window's last price
    uint8_t* settled = nullptr;         // per lane: whether `out` is the series' own average
};
void emaWindowLanes(VectorLevel level, const EmaWindowLaneJob& job);

// The sums of first[i] |p[i]| and of second[i] |p[i]| over i < k (a whole
// number of blocks), each within k 2^-52 of its exact value.
struct WeightedSums {
    double first = 0, second = 0;
};
WeightedSums weightedSums(VectorLevel level, const float* p, const double* first, const double* second, size_t k);

// The largest magnitude of n prices (0 for none) and whether every one is a
// number (not infinite, not a NaN). With `range`, the prices' range is taken
// in on the same pass, as priceRange takes it in from *range.
struct PriceTop {
    float high = 0;
    bool finite = true;
};
PriceTop priceTop(VectorLevel level, const float* p, size_t n, PriceRange* range);

// The range of n prices, starting from `start`. Highs and lows do not depend
// on the order in which prices are looked at, so a level takes many at once,
// and a series' range can be taken in piece by piece.
PriceRange priceRange(VectorLevel level, const float* p, size_t n, PriceRange start);

} // namespace trendmill
