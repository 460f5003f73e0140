#pragma once

#include "charting/Averaging.h"
#include "common/Bulk.h"
#include "screening/Lanes.h"
#include "screening/PriceFilter.h"
#include "screening/ScreenList.h"
#include "store/PriceSeries.h"

#include <span>
#include <vector>

namespace trendmill {

class MarketStore;
class PriceScan;

// The two averaging periods in use, shorter first. After ordering, either
// 1 < a < b (two averages), a = 1 < b (one average, of period b) or
// a = b = 1 (no average).
struct AveragePeriods {
    int a = 1;
    int b = 1;
};

// Orders the periods of the two spin edits: the smaller first; equal periods
// or a smaller period of 1 give the one average a = 1 < b.
AveragePeriods orderAveragePeriods(int first, int second);

// What the moving-average page asks for.
struct CrossingSettings {
    AveragePeriods periods{27, 87};
    AverageKind kind = AverageKind::Simple;
    bool crossingCheck = false; // only averages that crossed within crossingDays
    int crossingDays = 1;
    bool rising = false;  // Above: only when both averages rose
    bool falling = false; // Below: only when both averages did not rise
};

struct CrossingLists {
    ScreenList above; // shorter average above the longer
    ScreenList below; // at or below
};

// Sorts the live shares of every ticked market that pass the filter into the
// two lists. Sums, averages and factors are single precision.
// Exponential averages are worked out many series at a time, on every core
// (`bulk`); BulkOptions{.level = VectorLevel::Scalar} takes one share after another.
// A scan made for several lists at once (covering this filter and these
// averages) gives today's averages; without one the builder makes its own.
CrossingLists populateUpDownLists(const MarketStore& store, const PriceFilter& filter, const CrossingSettings& settings,
                                  const BulkOptions& bulk = {}, const PriceScan* scan = nullptr);

// The exponential smoothing factors of a period: 2 / (n + 1) and 1 minus it.
struct EmaFactors {
    float alpha = 1;
    float beta = 0;
};
EmaFactors emaFactors(int period);

// Whether the exponential crossing lists look at a live share with these
// prices at all: a price b days before the last one.
bool exponentialCandidate(std::span<const float> prices, size_t b);

struct Emas {
    float a = 0;
    float b = 0;
    bool ok = false;
};

// The two exponential averages as of the last price, seeded with simple
// averages at the start of the series. Not ok when the series is not longer
// than the longer period.
Emas currentEmas(std::span<const float> prices, AveragePeriods periods, EmaFactors fa, EmaFactors fb);
// The same for many series at once, with the same results to the last bit:
// series of like length side by side in vector lanes, on every core. With
// `ranges`, also each whole series' priceRange, taken in on the same pass.
std::vector<Emas> currentEmasOfMany(const std::vector<const PriceSeries*>& series, AveragePeriods periods,
                                    EmaFactors fa, EmaFactors fb, const BulkOptions& bulk = {},
                                    std::vector<PriceRange>* ranges = nullptr);

} // namespace trendmill
