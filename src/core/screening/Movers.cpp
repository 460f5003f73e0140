#include "screening/Movers.h"

#include "common/Parallel.h"
#include "screening/ListCollation.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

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
float lastNonZeroAtOrBefore(const float* p, size_t at)
{
    size_t i = at;
    // A share that stopped trading has a long run of zeros (of either sign)
    // at its end: passed over eight at a time.
    while (i >= 8) {
        uint64_t w[4];
        std::memcpy(w, p + i - 7, sizeof w);
        if (((w[0] | w[1] | w[2] | w[3]) & 0x7FFFFFFF7FFFFFFFull) != 0)
            break;
        i -= 8;
    }
    while (i > 0 && p[i] == 0.0f)
        --i;
    return std::fabs(p[i]);
}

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

// A mover: its change (magnitude, whole percent) and the place of its name.
struct Mover {
    double change;
    uint64_t key; // listTextKey of the name
    uint32_t place;
};

// Orders the movers as the list shows them: the sort strings (change padded
// on the left, "%", name) in list collation, reversed, so the biggest change
// comes first and equal changes stand in reverse order of their names.
// Changes of 1,000,000% or more have more than 6 digits; the sort strings are
// then padded to the widest change so they still sort by number. Padded
// alike, whole numbers sort as strings as they do as numbers, and the "%"
// after them is in the same place: so the order is that of the change, and
// of the name in list collation among equal changes.
ScreenList moversList(const char* title, std::vector<Mover>& movers, const std::vector<std::string>& names, int threads)
{
    // Equal movers (the same change, names equal in list collation) keep the
    // order in which they were found; the names are compared in full only
    // where their first eight bytes do not tell.
    sortOnThreads(
        movers.begin(), movers.end(),
        [&](const Mover& a, const Mover& b) {
            if (a.change != b.change)
                return a.change < b.change;
            if (a.key != b.key)
                return a.key < b.key;
            const int c = compareListText(names[a.place], names[b.place]);
            return c != 0 ? c < 0 : a.place < b.place;
        },
        threads);
    ScreenList list;
    list.items.resize(movers.size());
    forStretchesOnThreads(movers.size(), threads, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const Mover& m = movers[movers.size() - 1 - i];
            const std::string& name = names[m.place];
            const std::string number = wholeNumber(m.change);
            const size_t pad = number.size() < 6 ? 6 - number.size() : 0;
            std::string& item = list.items[i];
            item.reserve(name.size() + 2 + pad + number.size());
            item.append(name).append(1, '\t').append(pad, ' ').append(number).append(1, '%');
        }
    });
    list.caption = countCaption(title, list.items.size());
    return list;
}

} // namespace

MoversLists updateMoversLists(const MarketStore& store, const PriceFilter& filter, const MoversChoice& choice,
                              const BulkOptions& bulk)
{
    const bool allYears = choice.period == kPeriodAllYears;
    const bool asAbove = choice.period == kPeriodAsAbove;
    const DayDate fd = clampedDayDate(choice.from);
    const DayDate td = clampedDayDate(choice.to);

    // The shares to measure and the two elements of each: found from the
    // lengths alone, the prices read on the threads.
    struct Share {
        int slot;
        int position;
        const float* prices;
        uint32_t from; // the start element
        uint32_t to;   // the end element, searched back from for a price that is not 0
    };
    std::vector<Share> shares;
    size_t ticked = 0;
    for (int slot = 0; slot < store.slotCount(); ++slot)
        if (store.marketTicked(slot))
            ticked += size_t(store.slots[size_t(slot)].shareCount());
    shares.reserve(ticked);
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
        for (int pos = 0; pos < s.shareCount(); ++pos) {
            const auto& p = s.series[size_t(pos)];
            const long len = long(p.size());
            if (len == 0 || len > long(days.size()) || (filter.on && !passesPriceFilter(filter, p)))
                continue;
            if (allYears) {
                shares.push_back({slot, pos, p.data(), 0, uint32_t(len - 1)});
                continue;
            }
            // Day position d is series position d + shift.
            const long shift = len - (last + 1);
            if (fromPos + shift < 0 || toPos + shift < 0)
                continue;
            shares.push_back({slot, pos, p.data(), uint32_t(fromPos + shift), uint32_t(toPos + shift)});
        }
    }

    // Each share's change in whole percent; 0 for none (no price at either end),
    // and the name of a share that moved. Reading two prices of each share is
    // mostly waiting for memory: the prices of shares a few places ahead are
    // fetched early, and many shares are shared out over the cores.
    std::vector<double> changes(shares.size());
    std::vector<std::string> moverNames(shares.size());
    const ListNames names(store);
    constexpr size_t kChunk = 256;
    constexpr size_t kAhead = 16;
    forEachOnThreads((shares.size() + kChunk - 1) / kChunk, threadsFor(bulk, shares.size() * kPricesPerShareVisit),
                     [&](size_t chunk) {
                         const size_t end = std::min(shares.size(), (chunk + 1) * kChunk);
                         for (size_t k = chunk * kChunk; k < end; ++k) {
                             if (k + kAhead < end) {
                                 const Share& ahead = shares[k + kAhead];
                                 __builtin_prefetch(ahead.prices + ahead.from);
                                 __builtin_prefetch(ahead.prices + ahead.to);
                             }
                             const Share& sh = shares[k];
                             const float start = std::fabs(sh.prices[sh.from]);
                             const float last = lastNonZeroAtOrBefore(sh.prices, sh.to);
                             if (start > 0 && last > 0)
                                 changes[k] = std::nearbyint(100.0 * double(last) / double(start)) - 100.0;
                             if (changes[k] != 0)
                                 moverNames[k] = names(sh.slot, sh.position);
                         }
                     });

    std::vector<Mover> risers, fallers;
    for (size_t k = 0; k < shares.size(); ++k) {
        const double change = changes[k];
        if (change > 0)
            risers.push_back({change, listTextKey(moverNames[k]), uint32_t(k)});
        else if (change < 0)
            fallers.push_back({-change, listTextKey(moverNames[k]), uint32_t(k)});
    }
    const int threads = listThreads(bulk, risers.size() + fallers.size());
    return {moversList("Risers", risers, moverNames, threads), moversList("Fallers", fallers, moverNames, threads)};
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
