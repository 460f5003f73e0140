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

// The range of n prices, starting from `start`. Highs and lows do not depend
// on the order in which prices are looked at, so a level takes many at once,
// and a series' range can be taken in piece by piece.
PriceRange priceRange(VectorLevel level, const float* p, size_t n, PriceRange start);

} // namespace trendmill
