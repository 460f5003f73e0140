#pragma once

#include "acquisition/AnswerText.h"
#include "store/DayDate.h"
#include "store/PriceSeries.h"

#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace trendmill {

struct MarketSlot;

// Days that some shares traded but the market's day list lacks, in the order
// they were first met, with the prices the shares had on them. Guarded by its
// own lock (the table lock): the history workers add to it at the same time.
class NewDaysTable {
  public:
    explicit NewDaysTable(int shareCount = 0) : m_shareCount(shareCount) {}

    void reset(int shareCount);
    // Puts the price of share `position` on day `day`, adding the day when it is new.
    void put(DayDate day, int position, float price);

    int shareCount() const { return m_shareCount; }
    size_t size() const { return m_days.size(); }
    DayDate day(size_t row) const { return m_days[row]; }
    // The price a share has on a row's day; 0 when it has none.
    float value(size_t row, int position) const;
    // Each row's prices by share position (0 where none), for one row at a time.
    std::vector<float> denseRow(size_t row) const;

  private:
    mutable std::mutex m_lock;
    int m_shareCount = 0;
    std::vector<DayDate> m_days;
    std::vector<std::vector<std::pair<int, float>>> m_rows;
    std::unordered_map<DayDate, size_t> m_rowOfDay;
};

// What the merge needs to know of one share besides its answer.
struct ShareMergePlan {
    // The series' length before this update, when it was aligned to the
    // market's first D0 days; 0 for a share that had no prices (or is new).
    int oldLength = 0;
    // The share took the quote day's price from the constituents pages: it is
    // the series' last element and belongs to the market's last day.
    bool quoted = false;
    // The first market day (an index into the day list) the share's request
    // asked for: where the merge may start writing into an existing series.
    int fromDay = 0;
};

// The plan of a share at the start of the share history stage: `series` as it
// stands then, `oldLength` and `quoted` as the constituents pages left them;
// `d0` the number of days the market had before the update.
ShareMergePlan planShareMerge(std::span<const float> series, int oldLength, bool quoted, int d0);

// Merges a share history answer (header line, then records newest first) into
// the series of share `position`. Every record lands on its market day; days
// the market lacks go to `table`. The series comes out right-aligned to `days`
// with one element per day added since the first `d0`: the record of that day,
// the previous element repeated for a day without a record between records,
// and the carried-forward price before the first and after the last record.
// An empty or unusable answer is merged as one without records.
void mergeShareHistory(PriceSeries& series, std::string_view answer, const std::vector<DayDate>& days, int d0,
                       const ShareMergePlan& plan, PriceColumn column, int position, NewDaysTable& table);

// Inserts every day of the table on which more than half of the first `n`
// shares have a positive price into the day list, in date order, and one
// element into every series that reaches back that far: the table's price, or
// the carried-forward price of the element before it.
void insertMajorityDays(MarketSlot& market, const NewDaysTable& table, int n);

// Spike filters over series[from..to] (inclusive), ascending; a replaced value
// is the previous one for the next place. Both compare magnitudes and replace
// a spike with the carried-forward previous price. The index filter also
// replaces a 0.
void indexSpikeFilter(std::span<float> series, long from, long to);
void shareSpikeFilter(std::span<float> series, long from, long to);

} // namespace trendmill
