#pragma once

#include "acquisition/AnswerText.h"
#include "acquisition/UpdateChannel.h"
#include "common/Clock.h"
#include "store/MarketStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trendmill {

class ShareHistoryStage;

// Everything one market's update reads besides the market itself.
struct MarketUpdateInputs {
    MarketsListHeader header;
    std::string code;        // the padded market code
    std::string groupServer; // empty for none
    uint16_t closingTime = 0;
    CivilDate target;                           // the run's target date
    PriceColumn column = PriceColumn::AdjClose; // Close when unadjusted prices are asked for
    bool indexOnly = false;                     // "Download index only"
};

// The status line of the server communication dialog and its progress bar.
class MarketUpdateEvents : public UpdateProgress {
  public:
    // Shows a status text (the run waits until it is shown).
    virtual void showStatus(const std::string& text) = 0;
};

enum class MarketOutcome {
    Updated,         // the market holds its new days
    NotYetAvailable, // nothing new: the market is to be left as it was
    Cancelled,       // a cancel stopped it: the market is to be left as it was
};

// Brings one market up to the latest trading day: the index quote and closing
// flag, the index history, the constituents pages, the share histories through
// `stage`, the regrouping of delisted shares and the unit correction. `market`
// is the update's private copy; on anything but Updated it is to be thrown away.
MarketOutcome updateMarket(MarketSlot& market, const MarketUpdateInputs& in, RequestChannel& channel,
                           ShareHistoryStage& stage, MarketUpdateEvents& events);

// The pieces of the market update, each on its own.

// The first line of a quote answer (double quotes already removed).
struct Quote {
    float price = 0.0f;
    std::optional<CivilDate> date;
    size_t timeFrom = std::string_view::npos; // where its time of day is looked for
};
Quote readQuote(std::string_view line);

// The index history's new days and prices, oldest first, or nothing when the
// answer is not usable. With `closing` the quote day `q` and `quotePrice` end
// it. `after` is the market's last day (0 for none): every record must be
// later than it, earlier than the quote day and in date order.
struct IndexHistory {
    std::vector<DayDate> days;
    std::vector<float> prices;
    std::optional<DayDate> oldestRecord;
};
std::optional<IndexHistory> readIndexHistory(std::string_view answer, bool closing, DayDate q, float quotePrice,
                                             DayDate after, PriceColumn column);

// One constituents page (double quotes removed) applied to the market: new
// shares appended, and with `closing` the quote day's price appended to every
// share not seen before. `seen` grows with the shares.
void applyConstituentsPage(MarketSlot& market, std::string_view page, const std::optional<CivilDate>& quoteDate,
                           bool closing, std::vector<char>& seen);

// Live shares whose last price is below a fifth of the one before it came in
// the wrong unit: their last price is multiplied by 100.
void correctUnits(MarketSlot& market);

} // namespace trendmill
