#pragma once

#include "common/Bulk.h"
#include "screening/PriceFilter.h"
#include "screening/ScreenList.h"

namespace trendmill {

class MarketStore;
class PriceScan;

// Entries of the highs-and-lows period choice, by index, and the market days
// each examines (0: the whole series).
constexpr int kHighLowRangeCount = 7;
extern const char* const kHighLowRangeNames[kHighLowRangeCount];
extern const int kHighLowRangeDays[kHighLowRangeCount];

struct HighLowLists {
    ScreenList highs;
    ScreenList lows;
};

// Shares whose last price lies within `closenessPercent` (0-99) of the highest
// or the lowest price of the period; one near both goes to the nearer list,
// to the lows on a tie. Every ticked market, every share that passes the filter.
// The periods are scanned in vector registers, on every core (`bulk`). Whole
// series' ranges come from a scan made for several lists at once when it
// covers them; without one the builder makes its own.
HighLowLists updateHighLowLists(const MarketStore& store, const PriceFilter& filter, int closenessPercent,
                                int rangeIndex, const BulkOptions& bulk = {}, const PriceScan* scan = nullptr);

} // namespace trendmill
