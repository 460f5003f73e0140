/*
 * Checks the risers and fallers lists from the choice of dates to the finished text of each item.
 * The first tests cover how a period turns into a from date and how the two dates stay in order.
 * The list tests then run a small market of four trading days through the builder, looking at day
 * lookup, rounding, order and wide percentages. Last, a slow reference that follows the definition
 * step by step is compared with the builder on larger markets, on one thread and on two.
 */
#include "screening/Movers.h"

#include "StoreFixture.h"
#include "screening/ListCollation.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace trendmill {
namespace {

using testing::addMarket;
using testing::addShare;
using Items = std::vector<std::string>;

TEST(MoversPeriod, CountsBackDaysOrCalendarMonths)
{
    // Returned unchanged for the two periods that do not count back from the to date.
    const CivilDate keep{2001, 1, 1};
    struct Case {
        int period;
        CivilDate to;
        CivilDate from;
    } cases[] = {
        {kPeriodAsAbove, {2007, 3, 5}, keep},
        {kPeriodDay, {2007, 3, 5}, {2007, 3, 4}}, // Monday: the Sunday before
        {kPeriodDay, {2007, 3, 1}, {2007, 2, 28}},
        {kPeriodWeek, {2007, 3, 5}, {2007, 2, 26}},
        {kPeriodMonth, {2007, 3, 31}, {2007, 2, 28}},
        {kPeriodMonth, {2008, 3, 31}, {2008, 2, 29}},
        {kPeriodQuarter, {2008, 5, 31}, {2008, 2, 29}},
        {kPeriodOneYear, {2008, 2, 29}, {2007, 2, 28}},
        {kPeriodTwoYears, {2008, 1, 15}, {2006, 1, 15}},
        {kPeriodFiveYears, {2008, 1, 15}, {2003, 1, 15}},
        {kPeriodAllYears, {2007, 3, 5}, keep},
    };
    for (const auto& c : cases)
        EXPECT_EQ(periodFromDate(c.period, c.to, keep), c.from) << kMoversPeriodNames[c.period];
}

// The from date must end up before the to date. A from date on or after it becomes the day before,
// while an earlier one is kept.
TEST(MoversPeriod, CalendarCloseUpsKeepTheDatesInOrder)
{
    // From 9 March lies after to 5 March, so from becomes 4 March and the period no longer
    // applies.
    MoversChoice c{{2007, 3, 9}, {2007, 3, 5}, kPeriodWeek};
    MoversChoice r = afterFromDateCloseUp(c);
    EXPECT_EQ(r.from, (CivilDate{2007, 3, 4}));
    EXPECT_EQ(r.period, kPeriodAsAbove);
    r = afterFromDateCloseUp({{2007, 3, 5}, {2007, 3, 5}, kPeriodDay});
    EXPECT_EQ(r.from, (CivilDate{2007, 3, 4}));
    r = afterFromDateCloseUp({{2007, 3, 1}, {2007, 3, 5}, kPeriodDay});
    EXPECT_EQ(r.from, (CivilDate{2007, 3, 1}));
    EXPECT_EQ(r.period, kPeriodAsAbove);

    // The to date is first limited to the second argument, 9 March 2007, and the week is then
    // counted back from there, giving 2 March.
    r = afterToDateCloseUp({{2007, 3, 1}, {2030, 1, 1}, kPeriodWeek}, {2007, 3, 9});
    EXPECT_EQ(r.to, (CivilDate{2007, 3, 9}));
    EXPECT_EQ(r.from, (CivilDate{2007, 3, 2}));
    // With dates set by hand, a to date within the limit leaves both as they were.
    r = afterToDateCloseUp({{2007, 3, 1}, {2007, 3, 5}, kPeriodAsAbove}, {2007, 3, 9});
    EXPECT_EQ(r.to, (CivilDate{2007, 3, 5}));
    EXPECT_EQ(r.from, (CivilDate{2007, 3, 1}));
}

// Thursday 1, Friday 2, Monday 5 and Tuesday 6 March 2007.
MarketStore fourDayMarket(const std::vector<std::pair<std::string, std::vector<float>>>& shares)
{
    MarketStore s;
    MarketSlot& m = addMarket(
        s, "M",
        {encodeDayDate(1, 3, 2007), encodeDayDate(2, 3, 2007), encodeDayDate(5, 3, 2007), encodeDayDate(6, 3, 2007)});
    // A series without any price, which must not turn up in either list.
    addShare(m, "^M", {0, 0, 0, 0});
    for (const auto& [code, prices] : shares)
        addShare(m, code, prices);
    return s;
}

// Rounding is to the nearest whole percent, halves to the even one: 200 to 203 is 101.5, rounded
// to 102 and listed as 2%, while 200 to 201 is 100.5, rounded to 100 and not listed. A missing end
// price is replaced by the last one before it, but a missing start price keeps the share out. A
// series shorter than the market's days belongs to the newest days, so {50, 60} are Monday and
// Tuesday.
TEST(MoversLists, MeasureBetweenTheRightDaysOfEachMarket)
{
    const CivilDate thu{2007, 3, 1}, sat{2007, 3, 3}, mon{2007, 3, 5}, tue{2007, 3, 6};
    struct Case {
        const char* what;
        int period;
        CivilDate from, to;
        std::vector<float> prices;
        const char* item; // "" when in neither list
        bool riser;
    } cases[] = {
        {"Day over a weekend: Friday to Monday", kPeriodDay, {}, mon, {0, 200, 203, 0}, "S\t     2%", true},
        {"100.5% rounds to 100", kPeriodDay, {}, mon, {0, 200, 201, 0}, "", true},
        {"fall of 5%", kPeriodDay, {}, mon, {0, 100, 95, 0}, "S\t     5%", false},
        {"carried-forward end", kPeriodDay, {}, mon, {0, 100, -110, 1}, "S\t    10%", true},
        {"to date without trading", kPeriodDay, {}, sat, {100, 110, 120, 130}, "S\t    10%", true},
        {"no price on the to day", kPeriodAsAbove, thu, tue, {100, 110, 0, 0}, "S\t    10%", true},
        {"no price on the from day", kPeriodDay, {}, mon, {1, 0, 50, 60}, "", true},
        {"series not reaching the from day", kPeriodDay, {}, mon, {50, 60}, "", true},
        {"from date before the first day", kPeriodAsAbove, {2007, 1, 1}, tue, {100, 0, 0, 150}, "S\t    50%", true},
        {"to date is the first day", kPeriodAsAbove, {2007, 1, 1}, thu, {100, 200, 300, 400}, "", true},
        {"to date before the first day", kPeriodDay, {}, {2007, 2, 28}, {100, 200, 300, 400}, "", true},
        {"from date after the last day", kPeriodAsAbove, {2007, 3, 7}, {2007, 3, 9}, {100, 200, 300, 400}, "", true},
        {"All years", kPeriodAllYears, {}, {}, {50, 0, 0, 100}, "S\t   100%", true},
        {"All years ends at the last price", kPeriodAllYears, {}, {}, {50, 55, 60, 0}, "S\t    20%", true},
        {"All years with a leading 0", kPeriodAllYears, {}, {}, {0, 50, 60, 100}, "", true},
    };
    for (const auto& c : cases) {
        MarketStore s = fourDayMarket({{"S", c.prices}});
        MoversChoice choice{c.from, c.to, c.period};
        // The Day cases leave the from date empty; it is filled in here from the to date and the
        // period.
        choice = afterPeriodChange(choice);
        MoversLists r = updateMoversLists(s, PriceFilter{}, choice);
        Items expected;
        if (*c.item)
            expected.push_back(c.item);
        // The other list must be empty, so a share that lands in both fails. Without an expected
        // item both must be empty, whatever riser says.
        EXPECT_EQ(r.risers.items, c.riser ? expected : Items{}) << c.what;
        EXPECT_EQ(r.fallers.items, c.riser ? Items{} : expected) << c.what;
    }
}

// ABC and xyz both rise by 5%; since the whole order is a reversed sort, the later name comes
// first.
TEST(MoversLists, BiggestChangeFirstAndEqualChangesInReverseNameOrder)
{
    MarketStore s = fourDayMarket({{"ABC", {0, 100, 105, 0}},
                                   {"BIG", {0, 100, 120, 0}},
                                   {"xyz", {0, 100, 105, 0}},
                                   {"CHEAP", {0, 10, 30, 0}},
                                   {"D1", {0, 100, 90, 0}},
                                   {"D2", {0, 100, 50, 0}}});
    MoversChoice choice{{}, {2007, 3, 5}, kPeriodDay};
    choice = afterPeriodChange(choice);
    MoversLists r = updateMoversLists(s, PriceFilter{}, choice);
    EXPECT_EQ(r.risers.caption, "Risers (4)");
    EXPECT_EQ(r.risers.items, (Items{"CHEAP\t   200%", "BIG\t    20%", "xyz\t     5%", "ABC\t     5%"}));
    EXPECT_EQ(r.fallers.caption, "Fallers (2)");
    EXPECT_EQ(r.fallers.items, (Items{"D2\t    50%", "D1\t    10%"}));

    // The filter looks at the last price of the series; the affix shows.
    s.affixOn = true;
    // Tuesday's price is 0 for each share, so a filter for prices above 50 drops them all although
    // Monday's prices were higher. The opposite filter below keeps them.
    r = updateMoversLists(s, PriceFilter{true, false, 50}, choice);
    EXPECT_EQ(r.risers.items, Items{});
    r = updateMoversLists(s, PriceFilter{true, true, 50}, choice);
    EXPECT_EQ(r.risers.items, (Items{"M CHEAP\t   200%", "M BIG\t    20%", "M xyz\t     5%", "M ABC\t     5%"}));
    EXPECT_EQ(r.fallers.items, (Items{"M D2\t    50%", "M D1\t    10%"}));
}

// The change is normally padded to six characters. Seven or eight digits outgrow that, and
// compared as plain text 9999900 would come before 11999900 in a list with the biggest first.
TEST(MoversLists, ChangesOfAMillionPercentOrMoreStayReadableAndInOrder)
{
    MarketStore s = fourDayMarket({{"SEVEN", {0, 0.5f, 50000, 0}},  // 9,999,900%
                                   {"EIGHT", {0, 0.25f, 30000, 0}}, // 11,999,900%
                                   {"MILLION", {0, 1, 10001, 0}},   // 1,000,000%
                                   {"SIX", {0, 1, 9999, 0}},        // 999,800%
                                   {"TEN", {0, 100, 110, 0}}});
    MoversChoice choice = afterPeriodChange({{}, {2007, 3, 5}, kPeriodDay});
    MoversLists r = updateMoversLists(s, PriceFilter{}, choice);
    EXPECT_EQ(r.risers.items,
              (Items{"EIGHT\t11999900%", "SEVEN\t9999900%", "MILLION\t1000000%", "SIX\t999800%", "TEN\t    10%"}));
    // The name ends at the tab, so it is found whatever the width of the number after it.
    for (const auto& item : r.risers.items)
        EXPECT_EQ(item.substr(0, item.find('\t')), moversItemName(item));
}

// The movers worked out step by step as the lists are defined: day positions
// searched down from the last day, the last price that is not 0 searched back
// one element at a time, and the items ordered by their sort strings (the
// change padded to the widest, "%", the name) in list collation, reversed.
MoversLists moversStepByStep(const MarketStore& store, const MoversChoice& c)
{
    const bool allYears = c.period == kPeriodAllYears;
    const DayDate fd = encodeDayDate(c.from), td = encodeDayDate(c.to);
    struct Mover {
        double change;
        std::string name;
    };
    std::vector<Mover> risers, fallers;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        const MarketSlot& s = store.slots[size_t(slot)];
        const long last = long(s.days.size()) - 1;
        // A market needs two days to measure a change, and a to date before its first day leaves
        // nothing to measure.
        if (!store.marketTicked(slot) || last < 1 || (!allYears && td < s.days[0]))
            continue;
        long toPos = last, fromPos = 0;
        if (!allYears) {
            // Finds the last trading day on or before the to date. With days 1, 2, 5 and 6 March
            // and a to date of 3 March this is position 1. Position 0 has no day before it, so the
            // market is passed over.
            while (toPos > 0 && s.days[size_t(toPos)] > td)
                --toPos;
            if (toPos == 0)
                continue;
            // Starting one below the to day keeps the two days apart even when the from date falls
            // on the same trading day.
            fromPos = toPos - 1;
            while (fromPos > 0 && s.days[size_t(fromPos)] > fd)
                --fromPos;
        }
        for (int pos = 0; pos < s.shareCount(); ++pos) {
            const PriceSeries& p = s.series[size_t(pos)];
            // The end of a series lines up with the market's last day. Two prices in a market of
            // four days give a shift of -2, so day position 2 is element 0 and position 1 is not
            // covered. All years ignores the days and takes the series from end to end.
            const long len = long(p.size()), shift = allYears ? 0 : len - (last + 1);
            const long from = allYears ? 0 : fromPos + shift, to = allYears ? len - 1 : toPos + shift;
            if (len == 0 || from < 0 || to < 0)
                continue;
            // When the from day has a price this search cannot go past it; reaching it gives a
            // change of 0, which is not listed.
            long e = to;
            while (e > 0 && p[size_t(e)] == 0)
                --e;
            const float start = std::fabs(p[size_t(from)]), end = std::fabs(p[size_t(e)]);
            // Written as a negated test so that a NaN is rejected along with a zero.
            if (!(start > 0 && end > 0))
                continue;
            // Rounded before 100 is taken off, so a half goes to the even total percentage. The
            // size of the change is stored without its sign, and the choice of list keeps the
            // direction.
            const double change = std::nearbyint(100.0 * double(end) / double(start)) - 100.0;
            if (change != 0)
                (change > 0 ? risers : fallers).push_back({std::fabs(change), store.displayName(slot, pos)});
        }
    }
    auto list = [](const std::vector<Mover>& movers) {
        std::vector<std::string> numbers, keys;
        // Six is the least width; a longer number widens the sort keys of the whole list.
        size_t width = 6;
        for (const Mover& m : movers) {
            char buf[400];
            std::snprintf(buf, sizeof buf, "%.0f", m.change);
            numbers.push_back(buf);
            width = std::max(width, numbers.back().size());
        }
        auto pad = [](const std::string& t, size_t w) { return std::string(w > t.size() ? w - t.size() : 0, ' ') + t; };
        std::vector<size_t> order;
        for (size_t i = 0; i < movers.size(); ++i) {
            // Padding to a common width makes text order agree with number order, because a space
            // sorts before a digit. The name after the percent sign decides between equal changes.
            keys.push_back(pad(numbers[i], width) + '%' + movers[i].name);
            order.push_back(i);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return compareListText(keys[a], keys[b]) < 0; });
        Items items;
        // Read backwards, so the biggest change comes first and names that differ just in letter
        // case appear in reverse order of addition. The shown number is padded to six, not to the
        // width used for sorting.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            items.push_back(movers[*it].name + '\t' + pad(numbers[*it], 6) + '%');
        return items;
    };
    MoversLists r;
    // Only the items are filled in; captions are not part of the comparison.
    r.risers.items = list(risers);
    r.fallers.items = list(fallers);
    return r;
}

TEST(MoversLists, AgreeWithTheStepByStepWayOnAwkwardMarkets)
{
    MarketStore store = testing::awkwardStore(23);
    store.affixOn = true;
    // Names that differ only in letter case, and equal changes among them.
    store.slots[0].codes.replace(2 * kCodeWidth, kCodeWidth, padCode("s1"));
    // The last trading day of the first market serves as the to date for all markets, whose own
    // days may end elsewhere.
    const CivilDate lastDay = decodeDayDate(store.slots[0].days.back());
    for (int period : {int(kPeriodDay), int(kPeriodMonth), int(kPeriodFiveYears), int(kPeriodAllYears)}) {
        const MoversChoice choice = afterPeriodChange({{}, lastDay, period});
        const MoversLists plain = moversStepByStep(store, choice);
        // Makes sure there are enough risers for the order to mean something.
        ASSERT_GT(plain.risers.items.size(), 10u);
        // On the calling thread, and shared out over two threads.
        for (int threads : {1, 2}) {
            // The reference applies no price filter, so the builder runs with the default one.
            const MoversLists fast = updateMoversLists(store, PriceFilter{}, choice, BulkOptions{.threads = threads});
            EXPECT_EQ(fast.risers.items, plain.risers.items) << period << ' ' << threads;
            EXPECT_EQ(fast.fallers.items, plain.fallers.items) << period << ' ' << threads;
        }
    }
}

} // namespace
} // namespace trendmill
