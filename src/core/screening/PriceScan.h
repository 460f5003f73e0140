#pragma once

#include "common/Bulk.h"
#include "screening/Crossings.h"
#include "screening/Lanes.h"
#include "screening/PriceFilter.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace trendmill {

class MarketStore;

// What the lists read from whole price series. A rebuild of several lists
// asks for all of it at once, so that every price is read once.
struct PriceScanNeeds {
    // Today's exponential averages of these periods (ordered; none while b <= 1)
    // for every live share the crossing lists look at.
    AveragePeriods emaPeriods{1, 1};
    // The highest and lowest price of every whole series (the all-years highs and lows).
    bool wholeRange = false;

    bool wantsEmas() const { return emaPeriods.a >= 1 && emaPeriods.a < emaPeriods.b; }
    // Both these needs and `other`'s.
    void add(const PriceScanNeeds& other);
};

// The needs of the crossing lists and of the highs and lows with these settings.
PriceScanNeeds crossingScanNeeds(const CrossingSettings& settings);
PriceScanNeeds highLowScanNeeds(int rangeIndex);

// One pass over the prices of every ticked market for what the lists need:
// while a block of prices of many shares sits in the processor's registers,
// the averages step over it and the highest and lowest prices take it in, on
// every core (`bulk`). Results are those of reading each share alone, to the
// last bit. Valid while the store's prices and ticks stay as they were.
class PriceScan {
  public:
    struct Facts {
        bool passes = false;       // a series with prices that passes the filter
        bool emaCandidate = false; // a live share the exponential crossing lists look at
        Emas emas;                 // for a candidate
        PriceRange range;          // with wholeRange, for a share that passes
    };

    PriceScan(const MarketStore& store, const PriceFilter& filter, const PriceScanNeeds& needs,
              const BulkOptions& bulk = {});

    // Made from this store with this filter, and holding at least `needs`.
    bool covers(const MarketStore& store, const PriceFilter& filter, const PriceScanNeeds& needs) const;
    // The facts of a share of a ticked market.
    const Facts& facts(int slot, int position) const { return m_facts[m_slotStart[size_t(slot)] + size_t(position)]; }

  private:
    const MarketStore* m_store;
    PriceFilter m_filter;
    PriceScanNeeds m_needs;
    std::vector<size_t> m_slotStart;
    std::vector<Facts> m_facts;
};

// `given` when it holds what these lists need, else a scan made into `own`.
const PriceScan& scanFor(const PriceScan* given, std::optional<PriceScan>& own, const MarketStore& store,
                         const PriceFilter& filter, const PriceScanNeeds& needs, const BulkOptions& bulk);

} // namespace trendmill
