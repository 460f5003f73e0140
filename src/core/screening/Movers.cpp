#include "screening/Movers.h"

#include "screening/ListCollation.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace trendmill {

const char* const kMoversPeriodNames[kPeriodCount] = {"As above", "Day",       "Week",       "Month",    "Quarter",
                                                      "One year", "Two years", "Five years", "All years"};

CivilDate periodFromDate(int period, const CivilDate& to, const CivilDate& from)
{
    switch (period) {
    case kPeriodDay:
        return addDays(to, -1);
    case kPeriodWeek:
        return addDays(to, -7);
    case kPeriodMonth:
        return addMonths(to, -1);
    case kPeriodQuarter:
        return addMonths(to, -3);
    case kPeriodOneYear:
        return addMonths(to, -12);
    case kPeriodTwoYears:
        return addMonths(to, -24);
    case kPeriodFiveYears:
        return addMonths(to, -60);
    default:
        return from;
    }
}

MoversChoice afterPeriodChange(MoversChoice c)
{
    c.from = periodFromDate(c.period, c.to, c.from);
    return c;
}

MoversChoice afterToDateCloseUp(MoversChoice c, const CivilDate& today)
{
    if (c.to > today)
        c.to = today;
    return afterPeriodChange(c);
}

MoversChoice afterFromDateCloseUp(MoversChoice c)
{
    if (!(c.to > c.from))
        c.from = addDays(c.to, -1);
    c.period = kPeriodAsAbove;
    return c;
}

namespace {

// A calendar date as a day date; dates outside the representable years fall
// before or after every stored day instead of wrapping round.
DayDate clampedDayDate(const CivilDate& d)
{
    if (d.year < 1900)
        return 0;
    if (d.year > 2027)
        return 0xFFFF;
    return encodeDayDate(d);
}

// Magnitude of the last element that is not 0 at or before position `at`,
// searching back and stopping at position 0.
float lastNonZeroAtOrBefore(const std::vector<float>& p, size_t at)
{
    size_t i = at;
    // A share that stopped trading has a long run of zeros (of either sign)
    // at its end: passed over eight at a time.
    while (i >= 8) {
        uint64_t w[4];
        std::memcpy(w, p.data() + i - 7, sizeof w);
        if (((w[0] | w[1] | w[2] | w[3]) & 0x7FFFFFFF7FFFFFFFull) != 0)
            break;
        i -= 8;
    }
    while (i > 0 && p[i] == 0.0f)
        --i;
    return std::fabs(p[i]);
}

struct Mover {
    double change; // magnitude, whole percent
    std::string name;
};

// A change in whole percent (a whole number of at least 1) in decimal digits.
std::string wholeNumber(double v)
{
    char buf[400];
    if (v < 1e15) {
        const auto r = std::to_chars(buf, buf + sizeof buf, uint64_t(v));
        return std::string(buf, r.ptr);
    }
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

std::string padLeft(const std::string& s, size_t width)
{
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Orders the movers as the list shows them: the sort strings (change padded
// on the left, "%", name) in list collation, reversed, so the biggest change
// comes first and equal changes stand in reverse order of their names.
// Changes of 1,000,000% or more have more than 6 digits; the sort strings are
// then padded to the widest change so they still sort by number. Padded
// alike, whole numbers sort as strings as they do as numbers, and the "%"
// after them is in the same place: so the order is that of the change, and
// of the name in list collation among equal changes.
ScreenList moversList(const char* title, const std::vector<Mover>& movers)
{
    std::vector<size_t> order(movers.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (movers[a].change != movers[b].change)
            return movers[a].change < movers[b].change;
        return compareListText(movers[a].name, movers[b].name) < 0;
    });
    ScreenList list;
    list.items.reserve(movers.size());
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Mover& m = movers[*it];
        std::string item;
        const std::string number = wholeNumber(m.change);
        item.reserve(m.name.size() + 2 + std::max<size_t>(number.size(), 6));
        item += m.name;
        item += '\t';
        item += padLeft(number, 6);
        item += '%';
        list.items.push_back(std::move(item));
    }
    list.caption = countCaption(title, list.items.size());
    return list;
}

} // namespace

MoversLists updateMoversLists(const MarketStore& store, const PriceFilter& filter, const MoversChoice& choice)
{
    const bool allYears = choice.period == kPeriodAllYears;
    const bool asAbove = choice.period == kPeriodAsAbove;
    const DayDate fd = clampedDayDate(choice.from);
    const DayDate td = clampedDayDate(choice.to);
    std::vector<Mover> risers, fallers;
    const ListNames names(store);

    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        const auto& days = s.days;
        if (days.size() < 2)
            continue;
        const long last = long(days.size()) - 1;
        long toPos = last, fromPos = 0;
        if (!allYears) {
            if (td < days.front())
                continue;
            if (asAbove && days.back() < fd)
                continue;
            // The last day not after the to date, and the last day before
            // that one not after the from date (the first day when none is).
            toPos = long(std::upper_bound(days.begin(), days.end(), td) - days.begin()) - 1;
            if (toPos <= 0)
                continue;
            fromPos = long(std::upper_bound(days.begin(), days.begin() + toPos, fd) - days.begin()) - 1;
            if (fromPos < 0)
                fromPos = 0;
        }
        // The two elements read of a share, so that the next shares' can be fetched early.
        auto elements = [&](const std::vector<float>& p) -> std::pair<const float*, const float*> {
            const long len = long(p.size());
            if (allYears || len == 0)
                return {p.data(), p.data() + len - 1};
            const long shift = len - (last + 1);
            return {p.data() + std::max(0L, fromPos + shift), p.data() + std::max(0L, toPos + shift)};
        };
        constexpr int kAhead = 8;
        for (int pos = 0; pos < s.shareCount(); ++pos) {
            if (pos + kAhead < s.shareCount() && !s.series[size_t(pos + kAhead)].empty()) {
                const auto [first, second] = elements(s.series[size_t(pos + kAhead)]);
                __builtin_prefetch(first);
                __builtin_prefetch(second);
            }
            const auto& p = s.series[size_t(pos)];
            const long len = long(p.size());
            if (len == 0 || len > long(days.size()) || !passesPriceFilter(filter, p))
                continue;
            float start, end;
            if (allYears) {
                start = std::fabs(p[0]);
                end = lastNonZeroAtOrBefore(p, size_t(len - 1));
            } else {
                // Day position d is series position d + shift.
                const long shift = len - (last + 1);
                if (fromPos + shift < 0 || toPos + shift < 0)
                    continue;
                start = std::fabs(p[size_t(fromPos + shift)]);
                end = lastNonZeroAtOrBefore(p, size_t(toPos + shift));
            }
            if (!(start > 0 && end > 0))
                continue;
            const double change = std::nearbyint(100.0 * double(end) / double(start)) - 100.0;
            if (change > 0)
                risers.push_back({change, names(slot, pos)});
            else if (change < 0)
                fallers.push_back({-change, names(slot, pos)});
        }
    }
    return {moversList("Risers", risers), moversList("Fallers", fallers)};
}

std::string moversItemName(std::string_view item)
{
    if (item.size() < 3)
        return std::string(item);
    for (size_t i = item.size() - 2; i-- > 0;)
        if (item[i] == '\t')
            return std::string(item.substr(0, i));
    return std::string(item);
}

} // namespace trendmill
