#pragma once

#include "common/Prompts.h"
#include "importexport/OneDayFile.h"
#include "store/MarketStore.h"

#include <string>
#include <vector>

namespace trendmill {

enum class OneDayOutcome {
    Changed,   // the day was added or filled in; the slot is marked modified
    Unchanged, // the file was passed over (a day before the first) or the user refused the day
    Stop,      // an error was shown; no further file is processed
};

// Puts one day's prices into a loaded market.
//
// Placement: a day before the market's first day is passed over; an existing
// day is filled in; a new day keeps the length of the day list (the oldest day
// drops out and every series moves in step); a market without days starts its
// day list with it. Series shorter than the day list stay right-aligned: a
// share is reached by market day, and a share priced before its first element
// is extended back with 0 (no price) between. A share the file does not name
// gets the carried-forward price (-|previous|) on a new day.
//
// Symbols are matched against the share codes after the market suffix check;
// a symbol the market lacks becomes a new share (0 on every other day) unless
// a line of the markets check list is highlighted, when it is passed over.
// Symbols that cannot be a code (empty, or longer than 9 characters) are passed
// over. A new day that leaves more than three quarters of the shares unchanged
// against a neighbouring day is offered as a holiday. Finally the index series
// at that day becomes the sum of every share's price that day divided by the
// number of data lines.
//
// `grouped`, when given, is set on a change to whether the market's shares
// are now grouped as regroupDelisted leaves them, so that it would change
// nothing; that is known only when the day is the market's last (otherwise
// false).
OneDayOutcome importOneDay(MarketStore& store, int slot, DayDate day, const OneDayFile& file, bool anyLineHighlighted,
                           const std::string& fileName, Prompts& prompts, bool* grouped = nullptr);

} // namespace trendmill
