/*
 * Reads and edits single shares and the day list that all shares of a market have in common. A
 * series lines up with its market's days at the newest end: the last price belongs to the last
 * day, and a shorter series just starts later. The column lookup, the insertion of a day and the
 * combining of shares all rest on this. Prices and days change only after the checks have passed,
 * followed by the modified flag. A default EditOutcome means that nothing changed and there is no
 * message for the user.
 */
#include "store/ShareEditing.h"

#include "common/Text.h"
#include "store/PriceText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trendmill {

namespace {

// The bounds are tested against the store as it is now, so a reference kept from before a deletion
// cannot index past the end.
bool validShare(const MarketStore& store, ShareRef share)
{
    return share.found() && share.slot >= 0 && share.slot < store.slotCount() &&
           share.position < store.slots[size_t(share.slot)].shareCount();
}

const PriceSeries* seriesOf(const MarketStore& store, ShareRef share)
{
    return validShare(store, share) ? &store.slots[size_t(share.slot)].series[size_t(share.position)] : nullptr;
}

// Day index of a grid column (series element), or -1 outside the day list.
long dayIndexOfColumn(const MarketSlot& s, size_t seriesLength, int column)
{
    // With 250 days and 100 prices, column 0 is day 0 + 150. A series longer than the day list
    // cannot be lined up, so none of its columns has a day.
    if (column < 0 || size_t(column) >= seriesLength || seriesLength > s.days.size())
        return -1;
    return long(column) + long(s.days.size() - seriesLength);
}

bool representable(const CivilDate& d)
{
    // insertDay() and editDate() both test this before they call encodeDayDate().
    return d.year >= 1900 && d.year <= 2027;
}

const char* const kOutOfRange = "Only dates from 1900 to 2027 can be stored.";
const char* const kDuplicate = "This date already exists.";

std::string wholeNumber(double v)
{
    // The largest double has 309 digits before the point, so the buffer holds any finite value
    // with its sign and terminator.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

} // namespace

namespace {

// The title after a given start (the display name, doubled or not).
std::string titleAfterName(const MarketStore& store, ShareRef share, std::string title, char decimalSeparator)
{
    const PriceSeries* p = seriesOf(store, share);
    if (!p)
        return title;
    const MarketSlot& s = store.slots[size_t(share.slot)];
    const size_t len = p->size();
    // An empty series counts as having the last price 0 and so gets the "(Delisted?)" title.
    const float last = len ? p->back() : 0.0f;
    const bool delisted = share.position >= 1 && share.position <= int(s.delisted);
    if (delisted || last == 0.0f)
        return title + " (Delisted?)";
    double change = 0;
    // 103 after 100 gives 103 - 100 = 3. Rounding comes before the subtraction: 99.7 becomes 100
    // and then 0, whereas rounding -0.3 would print "-0". Without a previous price, or when it is
    // 0, the change stays 0 and nothing is divided by zero.
    if (len > 1 && (*p)[len - 2] != 0.0f)
        change = std::nearbyint(std::fabs(double(last)) * 100.0 / std::fabs(double((*p)[len - 2]))) - 100.0;
    title += " (";
    // A fall brings its own minus sign, and an unchanged price gets no sign.
    if (change > 0)
        title += '+';
    title += wholeNumber(change) + "% @ " + formatPrice(std::fabs(last), decimalSeparator) + ")";
    return title;
}

} // namespace

std::string priceGridTitle(const MarketStore& store, ShareRef share, std::string_view displayName,
                           char decimalSeparator)
{
    return titleAfterName(store, share, replaceAll(displayName, "&", "&&"), decimalSeparator);
}

std::string priceGridPlainTitle(const MarketStore& store, ShareRef share, std::string_view displayName,
                                char decimalSeparator)
{
    return titleAfterName(store, share, std::string(displayName), decimalSeparator);
}

int priceGridColumnCount(const MarketStore& store, ShareRef share)
{
    const PriceSeries* p = seriesOf(store, share);
    return p ? int(p->size()) : 0;
}

std::string priceGridDateText(const MarketStore& store, ShareRef share, int column)
{
    const PriceSeries* p = seriesOf(store, share);
    if (!p)
        return std::string();
    const MarketSlot& s = store.slots[size_t(share.slot)];
    const long day = dayIndexOfColumn(s, p->size(), column);
    return day < 0 ? std::string() : formatDayDate(s.days[size_t(day)]);
}

std::string priceGridPriceText(const MarketStore& store, ShareRef share, int column, char decimalSeparator)
{
    const PriceSeries* p = seriesOf(store, share);
    if (!p || column < 0 || size_t(column) >= p->size())
        return std::string();
    const float v = (*p)[size_t(column)];
    return v > 0 ? formatPrice(v, decimalSeparator) : "-";
}

EditOutcome storeTypedPrice(MarketStore& store, ShareRef share, int column, std::string_view text,
                            char decimalSeparator)
{
    if (!validShare(store, share))
        return {};
    auto& p = store.editSlot(share.slot).series[size_t(share.position)];
    if (column < 0 || size_t(column) >= p.size())
        return {};
    const std::optional<float> v = parsePriceText(trim(text), decimalSeparator);
    // A number of 40 digits is finite as the double that parsePriceText() checks but too large for
    // a float, so the result is tested again.
    if (!v || !std::isfinite(*v))
        return {false, "\"" + std::string(text) + "\" is not a price."};
    p[size_t(column)] = *v;
    store.setModified(share.slot, true);
    return {true, {}};
}

EditOutcome insertDay(MarketStore& store, int slot, const CivilDate& date)
{
    if (slot < 0 || slot >= store.slotCount())
        return {};
    if (!representable(date))
        return {false, kOutOfRange};
    MarketSlot& s = store.editSlot(slot);
    const DayDate d = encodeDayDate(date);
    // The last day not later than the new one, searching from the last day back.
    const size_t at = size_t(std::upper_bound(s.days.begin(), s.days.end(), d) - s.days.begin());
    // upper_bound() gives the first later day, so in an ascending list an equal date can only
    // stand just before it.
    if (at > 0 && s.days[at - 1] == d)
        return {false, kDuplicate};
    // Counted from the newest end, where the series line up. With 10 later days, a series of 100
    // prices gets its 0 at element 90 and one of 10 gets it in front. One of 8 begins after the
    // new day and stays lined up untouched.
    const size_t after = s.days.size() - at;
    s.days.insert(s.days.begin() + long(at), d);
    for (auto& p : s.series)
        if (p.size() >= after)
            p.insert(p.end() - long(after), 0.0f);
    store.setModified(slot, true);
    return {true, {}};
}

EditOutcome editDate(MarketStore& store, ShareRef share, int column, const CivilDate& date)
{
    const PriceSeries* p = seriesOf(store, share);
    if (!p)
        return {};
    MarketSlot& s = store.editSlot(share.slot);
    const long day = dayIndexOfColumn(s, p->size(), column);
    if (day < 0)
        return {};
    if (!representable(date))
        return {false, kOutOfRange};
    const DayDate d = encodeDayDate(date);
    const size_t i = size_t(day);
    // Setting the same date again is no error, but it must not mark the market as modified.
    if (s.days[i] == d)
        return {};
    // The list is ascending, so the two neighbours are the only days to compare with. A missing
    // neighbour sets no bound: the first day may move back, and the last one forward, as far as
    // representable() allows.
    const bool hasBefore = i > 0, hasAfter = i + 1 < s.days.size();
    const bool tooEarly = hasBefore && d <= s.days[i - 1];
    const bool tooLate = hasAfter && d >= s.days[i + 1];
    if (tooEarly || tooLate) {
        // With days 5, 6 and 9 of a month, moving the 6 to the 9 is reported as a duplicate.
        // Moving it to the 12 gets the message with both bounds, even if the 12 is in the list
        // further on.
        if ((hasBefore && d == s.days[i - 1]) || (hasAfter && d == s.days[i + 1]))
            return {false, kDuplicate};
        std::string msg = "The new date must lie";
        if (hasBefore)
            msg += " after " + formatDayDate(s.days[i - 1]);
        if (hasBefore && hasAfter)
            msg += " and";
        if (hasAfter)
            msg += " before " + formatDayDate(s.days[i + 1]);
        return {false, msg + ", so that the days stay in order."};
    }
    // The day belongs to the whole market, so its other shares show the new date too. No price
    // moves.
    s.days[i] = d;
    store.setModified(share.slot, true);
    return {true, {}};
}

DeleteOutcome deleteDelistedShares(MarketStore& store, const std::vector<std::string>& selectedLines)
{
    DeleteOutcome out;
    for (size_t n = selectedLines.size(); n-- > 0;) {
        const std::string& line = selectedLines[n];
        // Looked up afresh for each line, so positions shifted by an earlier deletion do not
        // matter.
        const ShareRef ref = store.findShare(line);
        if (!ref.found())
            continue;
        const MarketSlot& s = store.slots[size_t(ref.slot)];
        // Only a share of the delisted block, and only one that no longer
        // carries a price forward.
        if (ref.position < 1 || ref.position > int(s.delisted))
            continue;
        const auto& p = s.series[size_t(ref.position)];
        // A series with fewer than two prices cannot end in two zeros, so it is kept.
        if (p.size() < 2 || p[p.size() - 1] != 0.0f || p[p.size() - 2] != 0.0f)
            continue;
        store.deleteShare(ref.slot, ref.position);
        // The block is positions 1 to `delisted`, so the count has to shrink with it, or it would
        // take in one share too many.
        store.editSlot(ref.slot).delisted--;
        store.setModified(ref.slot, true);
        out.deleted.push_back(line);
    }
    return out;
}

EditOutcome combineShares(MarketStore& store, ShareRef current, ShareRef delisted)
{
    if (!validShare(store, current) || !validShare(store, delisted))
        return {};
    if (current.slot == delisted.slot && current.position == delisted.position)
        return {};
    MarketSlot& cs = store.editSlot(current.slot);
    const MarketSlot& ds = store.slots[size_t(delisted.slot)];
    auto& cur = cs.series[size_t(current.position)];
    const auto& del = ds.series[size_t(delisted.position)];
    const long curLen = long(cur.size()), delLen = long(del.size());
    // A series longer than its day list would make the offsets below negative.
    if (size_t(curLen) > cs.days.size() || size_t(delLen) > ds.days.size())
        return {};
    const long curOffset = long(cs.days.size()) - curLen; // day index of element 0
    const long delOffset = long(ds.days.size()) - delLen;
    const bool sameMarket = current.slot == delisted.slot;

    // The delisted share's element on the same market day as element i of the
    // current share, or -1 when it has none.
    auto pairedElement = [&](long i) -> long {
        long dayIndex;
        if (sameMarket) {
            dayIndex = i + curOffset;
        } else {
            // Two markets can have different days, so the elements are matched by date. The binary
            // search needs the ascending order that insertDay() and editDate() keep.
            const DayDate d = cs.days[size_t(i + curOffset)];
            auto it = std::lower_bound(ds.days.begin(), ds.days.end(), d);
            if (it == ds.days.end() || *it != d)
                return -1;
            dayIndex = long(it - ds.days.begin());
        }
        // With 250 days and 100 delisted prices the offset is 150: day 160 is element 10, while
        // day 140 gives -10, before the first price.
        const long j = dayIndex - delOffset;
        return j >= 0 && j < delLen ? j : -1;
    };

    bool changed = false;
    // Going backwards, the following day is already filled when a gap falls back on it. Current
    // prices 0 0 12 with delisted prices 10 0 0 on the same days become 10 12 12.
    for (long i = curLen - 1; i >= 0; --i) {
        if (cur[size_t(i)] != 0.0f)
            continue;
        const long j = pairedElement(i);
        if (j >= 0)
            cur[size_t(i)] = del[size_t(j)];
        // The newest element has no following day, so it can stay 0.
        if (cur[size_t(i)] == 0.0f && i + 1 < curLen)
            cur[size_t(i)] = cur[size_t(i + 1)];
        // A gap that stays 0 is no change, so a pass that fills nothing leaves the modified flag
        // alone.
        changed = changed || cur[size_t(i)] != 0.0f;
    }
    if (changed)
        store.setModified(current.slot, true);
    return {changed, {}};
}

} // namespace trendmill
