#pragma once

#include "common/Clock.h"
#include "store/MarketStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace trendmill {

// Hand corrections of the store: the price grid's texts, typed prices, days
// inserted or redated, delisted shares deleted or combined into a current
// share. Every change sets the modified flag of the market it touches.

// What an edit did: whether the store changed, and the message for the user
// when the edit was refused (nothing changed then).
struct EditOutcome {
    bool changed = false;
    std::string error;
    bool refused() const { return !error.empty(); }
};

// The title above the graph: the display name with every "&" doubled, then
// " (Delisted?)" for a delisted share or one whose last price is 0, otherwise
// the change on the day and the last price, as in "XYZ (+3% @ 103)".
std::string priceGridTitle(const MarketStore& store, ShareRef share, std::string_view displayName,
                           char decimalSeparator = '.');
// The same title as plain text, for a label that shows "&" as it is: the
// display name is not doubled.
std::string priceGridPlainTitle(const MarketStore& store, ShareRef share, std::string_view displayName,
                                char decimalSeparator = '.');

// The price grid has one column per price of the share; column c is series element c.
int priceGridColumnCount(const MarketStore& store, ShareRef share);
// Row 0: the date of the column's day, as in 5-Mar-07.
std::string priceGridDateText(const MarketStore& store, ShareRef share, int column);
// Row 1: the price, or "-" when it is not positive.
std::string priceGridPriceText(const MarketStore& store, ShareRef share, int column, char decimalSeparator = '.');

// Stores a typed price (a number, optionally followed by a quarter glyph) in
// the column. A text that is not a number is refused.
EditOutcome storeTypedPrice(MarketStore& store, ShareRef share, int column, std::string_view text,
                            char decimalSeparator = '.');

// Inserts a day into the market's day list in date order, with no price (0)
// in every series that reaches back that far. A date already there is refused
// with "This date already exists.".
EditOutcome insertDay(MarketStore& store, int slot, const CivilDate& date);

// Changes the date of the day shown in the column. A date that would break
// the ascending order of the day list is refused.
EditOutcome editDate(MarketStore& store, ShareRef share, int column, const CivilDate& date);

struct DeleteOutcome {
    // The lines whose shares were deleted, in the order they were handled
    // (last selected line first): their portfolio rows go too.
    std::vector<std::string> deleted;
};

// Deletes the delisted shares named by the selected lines of the delisted list,
// from the last line to the first. A share is deleted only when it is in its
// market's delisted block and its last two prices are both exactly 0 (one
// that still carries a price forward stays); the delisted count goes down by one.
DeleteOutcome deleteDelistedShares(MarketStore& store, const std::vector<std::string>& selectedLines);

// Fills the gaps (exact zeros) of the current share from the delisted share,
// from the latest day backwards: a 0 takes the delisted share's value on the
// same market day, and when that is 0 or missing too, the current share's
// value of the following day. The delisted share is not changed.
EditOutcome combineShares(MarketStore& store, ShareRef current, ShareRef delisted);

} // namespace trendmill
