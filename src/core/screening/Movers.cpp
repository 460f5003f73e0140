#include "screening/Movers.h"

#include "screening/ListCollation.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    while (i > 0 && p[i] == 0.0f)
        --i;
    return std::fabs(p[i]);
}

struct Mover {
    double change; // magnitude, whole percent
    std::string name;
};

std::string wholeNumber(double v)
{
    char buf[400];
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
// then padded to the widest change so they still sort by number.
ScreenList moversList(const char* title, const std::vector<Mover>& movers)
{
    std::vector<std::string> numbers;
    numbers.reserve(movers.size());
    size_t width = 6;
    for (const Mover& m : movers) {
        numbers.push_back(wholeNumber(m.change));
        width = std::max(width, numbers.back().size());
    }
    std::vector<std::string> keys;
    keys.reserve(movers.size());
    for (size_t i = 0; i < movers.size(); ++i)
        keys.push_back(padLeft(numbers[i], width) + '%' + movers[i].name);
    std::vector<size_t> order(movers.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compareListText(keys[a], keys[b]) < 0; });
    ScreenList list;
    list.items.reserve(movers.size());
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        list.items.push_back(movers[*it].name + '\t' + padLeft(numbers[*it], 6) + '%');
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
        const std::string affix = store.marketAffix(slot);
        for (int pos = 0; pos < s.shareCount(); ++pos) {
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
                risers.push_back({change, store.displayName(s.codeAt(pos), affix)});
            else if (change < 0)
                fallers.push_back({-change, store.displayName(s.codeAt(pos), affix)});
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
