#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace trendmill {

class MarketStore;

// The price filter that leaves cheap or dear shares out of the screening lists.
struct PriceFilter {
    bool on = false;
    bool excludeAbove = false; // false: exclude shares below the threshold
    int threshold = 50;        // whole number in the store's price unit

    // The settings keep switch and direction in one small value:
    // bit 1 = filter on, bit 0 = direction (0 below, 1 above).
    static PriceFilter fromFlags(int flags, int threshold);
    int flags() const { return (on ? 2 : 0) | (excludeAbove ? 1 : 0); }
};

// Whether a share with this price series passes the filter. The magnitude of
// the last price is compared with the threshold; a price equal to it is
// excluded either way. A series without prices counts as a last price of 0.
bool passesPriceFilter(const PriceFilter& filter, std::span<const float> series);
bool passesPriceFilter(const MarketStore& store, const PriceFilter& filter, int slot, int position);

// A spin edit's text is usable when it is a whole decimal number within the
// spin edit's minimum and maximum. Nothing otherwise (for instance half-typed).
std::optional<int> spinEditValue(std::string_view text, int minValue, int maxValue);
inline bool processSpinEdit(std::string_view text, int minValue, int maxValue)
{
    return spinEditValue(text, minValue, maxValue).has_value();
}

// The label after a spin edit that counts days: "day" for the text "1", "days" otherwise.
const char* dayOrDays(std::string_view spinText);

} // namespace trendmill
