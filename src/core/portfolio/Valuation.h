#pragma once

#include "charting/Averaging.h"
#include "common/Clock.h"
#include "portfolio/Portfolio.h"
#include "store/MarketStore.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trendmill::portfolio {

// What the computed columns depend on besides the prices: the averaging
// periods (ordered, a <= b) and kind of the window, and the decimal separator
// of the price texts.
struct ValuationSettings {
    int a = 27;
    int b = 87;
    AverageKind kind = AverageKind::Simple;
    char decimalSeparator = '.';
};

// Fills the six computed columns of a row from its Price Paid and No. Held
// texts and the share's price series (null: the share is not loaded, which
// shows "n/a" everywhere but in Value Paid). Products and quotients are taken
// in extended precision from the single-precision inputs and rounded half to
// even. False, with the row unchanged, when the No. Held text is not a whole
// number (heldConversionError tells the user).
bool updatePortfolioColumns(Row& row, const PriceSeries* series, const ValuationSettings& settings);
// The same for many rows at once (rows[i] with series[i]), with the same
// results; quicker for exponential averages.
void valueRows(std::span<Row> rows, std::span<const PriceSeries* const> series, const ValuationSettings& settings);

// The share a Name of Share stands for: split by the store's affix position,
// the market looked up among the known markets, which must be loaded.
ShareRef findPortfolioShare(const MarketStore& store, std::string_view name);
// The price series of a share, or null when it is not found.
const PriceSeries* seriesOf(const MarketStore& store, ShareRef ref);

// The Name of Share of a loaded share: its display name with the market code
// before or after it, by the store's affix position, whether or not the
// lists show the affix.
std::string portfolioName(const MarketStore& store, ShareRef ref);

// The share is in the delisted block of its market.
bool isDelistedShare(const MarketStore& store, ShareRef ref);
inline constexpr const char* kDelistedShareMessage = "You cannot add this share because it has been delisted.";

// Puts a share into the portfolio: appended (row < 0) with today's date, its
// last price and 0 held, or as the new name of an existing row whose other
// stored texts stay. False when the share is delisted (nothing changes).
// Sets the modified flag. Returns the row that was added or changed in `at`.
bool addPortfolioShare(Portfolio& p, int row, const MarketStore& store, ShareRef share, const CivilDate& today,
                       const ValuationSettings& settings, int* at = nullptr);

// Recomputes every row from the store (a refresh after the prices changed).
void revaluePortfolio(Portfolio& p, const MarketStore& store, const ValuationSettings& settings);

// In-place editing. The row whose stored column is being changed becomes the
// pending edit row; its texts from before are kept for a refused commit.
// Making another row pending first commits the one before (the result of
// that commit is returned; committed == false when nothing was pending).
struct CommitResult {
    bool committed = false;
    // Texts that were refused and put back, for the user; empty when none.
    std::string error;
};
CommitResult setPendingRow(Portfolio& p, int row, const MarketStore& store, const ValuationSettings& settings);

// Commits the pending edit: a No. Held text that is not a 32-bit whole number
// or a date text that cannot be read back is refused (put back, reported);
// an empty or "0" Price Paid gets its text from before the edit; then, when
// the row's texts changed, the row is recomputed and the flag set. No edit is
// pending afterwards.
CommitResult changePortfolioPrice(Portfolio& p, const MarketStore& store, const ValuationSettings& settings);

// The date picker wrote a date into the pending row. Sets the modified flag.
void setPurchaseDate(Portfolio& p, const CivilDate& date);

} // namespace trendmill::portfolio
