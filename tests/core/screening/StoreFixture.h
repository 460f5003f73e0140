#pragma once

#include "store/MarketStore.h"

#include <string>
#include <vector>

namespace trendmill::testing {

// Consecutive calendar days from a start date.
inline std::vector<DayDate> calendarDays(CivilDate from, int count)
{
    std::vector<DayDate> days;
    for (int i = 0; i < count; ++i)
        days.push_back(encodeDayDate(addDays(from, i)));
    return days;
}

// Adds a known, ticked market in a new slot. Its index series is added by the
// caller like any other share (position 0).
inline MarketSlot& addMarket(MarketStore& store, const std::string& code, std::vector<DayDate> days, bool ticked = true)
{
    store.known.push_back({padCode(code), code, ticked});
    MarketSlot slot;
    slot.key = int(store.known.size()) - 1;
    slot.days = std::move(days);
    store.slots.push_back(std::move(slot));
    return store.slots.back();
}

inline void addShare(MarketSlot& slot, const std::string& code, std::vector<float> prices)
{
    slot.codes += padCode(code);
    slot.series.push_back(std::move(prices));
}

} // namespace trendmill::testing
