#pragma once

#include "Master.h"

#include <cstdint>
#include <optional>
#include <string>

namespace trendmill::priced {

// The moment the server answers for: a day and a time of day (hhmm).
struct Moment {
    DayDate day = 0;
    int hhmm = 0;
};

// How many of a market's days are over at a moment: the days before it, and
// its own day once the market's closing time has come.
size_t servedDays(const ServedMarket& m, const Moment& now);

// Start and end of a history request (both included); 0 and 0xFFFF when open.
struct DateRange {
    DayDate from = 0;
    DayDate to = 0xFFFF;
};

// "Date,Open,High,Low,Close,Volume,Adj Close" and one record per day that the
// share has a price of its own (not carried forward) among the days over at
// `now`, newest first. Open, High, Low and Volume are made up from the prices;
// Adj Close differs from Close on some shares (a quarterly dividend).
std::string historyAnswer(const ServedMarket& m, int position, const Moment& now, const DateRange& range);

// Whether a share's history carries a dividend adjustment.
bool hasAdjustment(std::string_view code);

// The quote of a market's index: last price, "m/d/yyyy", "h:mmpm", change,
// volume. Before the market's closing time on one of its days, that day's
// price so far; otherwise the last close, timed five minutes after the closing
// time. `staleDay`: the close of the last day on or before it instead; `stale`
// without a day: the close of the day before the one the quote would give.
// Nothing when the index has no price by then.
struct QuoteChoice {
    bool stale = false;
    std::optional<DayDate> staleDay;
};
std::optional<std::string> quoteAnswer(const ServedMarket& m, const Moment& now, const QuoteChoice& choice = {});

// Constituents lines a page holds.
constexpr size_t kPageLines = 51;

// One page of the live shares that have a price by `now`: lines from `offset`
// on, each the code, the last price, its date as "m/d/yyyy", its time and a
// change and a volume. Nothing when `offset` is past the last share.
std::optional<std::string> constituentsPage(const ServedMarket& m, const Moment& now, size_t offset);

// A small HTML page about a share: its market and its latest prices.
std::string fundamentalsPage(const ServedMarket& m, int position, const Moment& now);

// "h:mmam" / "h:mmpm" of hhmm.
std::string quoteTime(int hhmm);
// "m/d/yyyy".
std::string slashDate(DayDate day);

} // namespace trendmill::priced
