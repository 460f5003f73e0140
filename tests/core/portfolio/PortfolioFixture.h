#pragma once

#include "core/screening/StoreFixture.h"
#include "portfolio/Portfolio.h"
#include "portfolio/Valuation.h"

#include <string>
#include <vector>

namespace trendmill::testing {

// A store with two ticked markets, ^LSE and ^NYS, and an unticked ^OLD:
// ^LSE holds the index, one delisted share DEAD and the live shares
// RISE (150, 153), HALF (99, 98.5), ONE (one price 40) and GAP (0 then 80).
inline MarketStore portfolioStore()
{
    MarketStore store;
    MarketSlot& lse = addMarket(store, "^LSE", calendarDays({2024, 1, 1}, 2));
    addShare(lse, "^LSE", {1000, 1010});
    addShare(lse, "DEAD", {5, 0});
    addShare(lse, "RISE", {150, 153});
    addShare(lse, "HALF", {99, 98.5f});
    addShare(lse, "ONE", {40});
    addShare(lse, "GAP", {0, 80});
    lse.delisted = 1;
    MarketSlot& nys = addMarket(store, "^NYS", calendarDays({2024, 1, 1}, 2));
    addShare(nys, "^NYS", {50, 51});
    addShare(nys, "RISE", {10, 12});
    store.known.push_back({padCode("^OLD"), "^OLD", false});
    store.affixPrefix = true;
    return store;
}

// A row with its stored texts; the computed ones are left empty.
inline portfolio::Row storedRow(const std::string& name, const std::string& paid, const std::string& held,
                                const std::string& date = "-")
{
    portfolio::Row r;
    r[portfolio::ColName] = name;
    r[portfolio::ColPricePaid] = paid;
    r[portfolio::ColNoHeld] = held;
    r[portfolio::ColDateOfPurchase] = date;
    return r;
}

} // namespace trendmill::testing
