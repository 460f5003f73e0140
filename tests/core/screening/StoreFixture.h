#pragma once

#include "store/MarketStore.h"

#include <cmath>
#include <cstdint>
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

// A store of `markets` ticked markets of `shares` shares each (and their index
// series) whose series are hard on fast paths: lengths of every kind (most
// the whole day list, some much shorter, some just around common periods),
// quarter-rounded walks with no-price days, carried-forward prices, flat
// stretches, leading zeros and trailing ones. The same seed gives the same store.
inline MarketStore awkwardStore(uint32_t seed, int markets = 3, int shares = 150, int days = 700)
{
    uint32_t state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    auto uniform = [&] { return double(next()) / double(1u << 24); };
    MarketStore store;
    for (int m = 0; m < markets; ++m) {
        const std::string code = "M" + std::to_string(m);
        MarketSlot& slot = addMarket(store, code, calendarDays({2010, 1, 4}, days));
        for (int i = 0; i <= shares; ++i) {
            size_t len = size_t(days);
            const double kind = uniform();
            if (i > 0 && kind < 0.15)
                len = 1 + next() % size_t(days);
            else if (i > 0 && kind < 0.25)
                len = 80 + next() % 40;
            std::vector<float> p(len);
            double price = 5 + uniform() * 500;
            for (size_t j = 0; j < len; ++j) {
                price *= std::exp((uniform() - 0.5) * 0.06);
                float v = float(std::round(price * 4) / 4);
                const double u = uniform();
                if (u < 0.01)
                    v = 0;
                else if (u < 0.03 && j > 0)
                    v = -std::fabs(p[j - 1]);
                else if (u < 0.08 && j > 0)
                    v = p[j - 1]; // an unchanged price
                p[j] = v;
            }
            if (uniform() < 0.05)
                for (size_t j = 0; j < len / 3; ++j)
                    p[j] = 0; // no price in its first days
            if (uniform() < 0.05)
                for (size_t j = len - len / 4; j < len; ++j)
                    p[j] = std::fabs(p[len - len / 4]); // flat to the end
            else if (uniform() < 0.06)
                for (size_t j = len - len / 3; j < len; ++j)
                    p[j] = j % 7 ? 0.0f : -0.0f; // stopped trading
            addShare(slot, i == 0 ? "^" + code : "S" + std::to_string(i), std::move(p));
        }
        slot.delisted = uint16_t(shares / 10);
    }
    return store;
}

} // namespace trendmill::testing
