#pragma once

#include "store/MarketStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trendmill {

// The rules behind the selection of the current share across the lists.

// The movers item to select for the current share: searching from the last
// item to the first, the first whose name part equals the name exactly (case
// matters). -1 when none does.
int autoSelectMoversItem(const std::vector<std::string>& items, std::string_view name);

// Combine after a click in the all-shares list: exactly one delisted line is
// selected; the current share is not an index series; and a current share
// that is itself delisted has its name, padded to a code, more than once
// among its market's codes.
bool combineEnabledForCurrent(const MarketStore& store, ShareRef current, std::string_view currentName,
                              int delistedSelectedCount);

// Combine after a click in the delisted list: exactly one line is selected and
// its text differs from the selected all-shares item (none: disabled).
bool combineEnabledForDelisted(int delistedSelectedCount, std::string_view selectedDelisted,
                               const std::optional<std::string>& selectedAllShares);

// "Show Fundamentals" is offered for markets of the markets list file other
// than the first: market key 1 up to the number of group server entries.
bool showFundamentalsVisible(const MarketStore& store, int slot);

// The name of a share in a portfolio: always with its market affix in the
// chosen position, whether or not the lists show the affix.
std::string portfolioNameOf(const MarketStore& store, int slot, std::string_view displayName);

// What "Copy to Clipboard" copies for a list item: the first 9 characters of
// its display name without trailing spaces; for a movers item, of its name part.
std::string clipboardTextOfName(std::string_view displayName);
std::string clipboardTextOfMoversItem(std::string_view item);

} // namespace trendmill
