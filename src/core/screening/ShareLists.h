#pragma once

#include "common/Bulk.h"
#include "screening/PriceFilter.h"
#include "screening/ScreenList.h"
#include "store/MarketStore.h"

#include <string>
#include <vector>

namespace trendmill {

// The list names of these shares in list order (equal names in the order of
// `shares`); a long list is made and sorted on every core.
std::vector<std::string> sortedListNames(const ListNames& names, const std::vector<ShareRef>& shares,
                                         const BulkOptions& bulk = {});

// The lists built from the store alone. Every one visits the ticked markets in
// slot order and the shares by position, and sorts its items by the list
// collation; the items are display names.

// Every share (index series, delisted and live) that passes the filter. "Shares (n)".
ScreenList buildAllSharesList(const MarketStore& store, const PriceFilter& filter);

// The delisted block of every ticked market; the filter does not apply. "Delisted? (n)".
ScreenList buildDelistedList(const MarketStore& store);

// Live shares that pass the filter and had no price at all `days` market days
// before their last one. No caption.
ScreenList buildRecentIssues(const MarketStore& store, const PriceFilter& filter, int days);

} // namespace trendmill
