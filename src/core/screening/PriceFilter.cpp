/*
 * Tests a share's last price against a threshold and parses typed whole numbers. The store
 * overload only looks up the series, unchecked, so slot and position must be valid.
 */
#include "screening/PriceFilter.h"

#include "store/MarketStore.h"

#include <cmath>

namespace trendmill {

PriceFilter PriceFilter::fromFlags(int flags, int threshold)
{
    PriceFilter f;
    f.on = (flags & 2) != 0;
    f.excludeAbove = (flags & 1) != 0;
    f.threshold = threshold;
    return f;
}

bool passesPriceFilter(const PriceFilter& filter, std::span<const float> series)
{
    if (!filter.on)
        return true;
    // With a threshold of 50, an empty series passes only when excludeAbove is set (0 < 50).
    const double last = series.empty() ? 0.0 : std::fabs(double(series.back()));
    const double t = filter.threshold;
    return filter.excludeAbove ? last < t : last > t;
}

bool passesPriceFilter(const MarketStore& store, const PriceFilter& filter, int slot, int position)
{
    return passesPriceFilter(filter, store.slots[size_t(slot)].series[size_t(position)]);
}

std::optional<int> spinEditValue(std::string_view text, int minValue, int maxValue)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Without this, empty text or a lone sign would read as 0.
    if (i == text.size())
        return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        char ch = text[i];
        if (ch < '0' || ch > '9')
            return std::nullopt;
        v = v * 10 + (ch - '0');
        // Checked after every digit, so v cannot overflow at the next one; leading zeros do no
        // harm ("007" gives 7).
        if (v > 100000000000LL)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    // Compared before narrowing, so the cast keeps the value.
    if (v < minValue || v > maxValue)
        return std::nullopt;
    return int(v);
}

const char* dayOrDays(std::string_view spinText)
{
    return spinText == "1" ? "day" : "days";
}

} // namespace trendmill
