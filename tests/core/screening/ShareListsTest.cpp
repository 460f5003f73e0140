#include "screening/ShareLists.h"

#include "StoreFixture.h"
#include "screening/ListCollation.h"
#include "screening/Selection.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace trendmill {
namespace {

using testing::addMarket;
using testing::addShare;
using testing::calendarDays;

using Items = std::vector<std::string>;

// Two ticked markets and an unticked one. Market ^AB has two delisted shares.
MarketStore listsStore()
{
    MarketStore s;
    MarketSlot& a = addMarket(s, "^AB", calendarDays({2020, 1, 1}, 3));
    addShare(a, "^^AB", {100, 101, 102});
    addShare(a, "old", {5, 0, 0});    // delisted
    addShare(a, "GONE", {5, -5, -5}); // delisted, carried forward
    addShare(a, "xyz", {40, 45, 50});
    addShare(a, "AB C", {60, 70, 80});
    a.delisted = 2;
    MarketSlot& b = addMarket(s, "CD", calendarDays({2020, 1, 1}, 3));
    addShare(b, "^CD", {10, 10, 10});
    addShare(b, "XYZ", {49, 50, 50.25f});
    addShare(b, "QQ", {0, 20, 30});
    MarketSlot& c = addMarket(s, "EF", calendarDays({2020, 1, 1}, 3), false);
    addShare(c, "^EF", {1, 1, 1});
    addShare(c, "NOPE", {1, 1, 1});
    return s;
}

TEST(AllSharesList, HoldsEveryShareOfTheTickedMarketsInListOrder)
{
    MarketStore s = listsStore();
    ScreenList all = buildAllSharesList(s, PriceFilter{});
    EXPECT_EQ(all.caption, "Shares (8)");
    EXPECT_EQ(all.items, (Items{"^^AB", "^CD", "AB C", "GONE", "old", "QQ", "xyz", "XYZ"}));

    // Below 50 excluded: 50 itself too; the carried-forward -5 counts as 5.
    ScreenList dear = buildAllSharesList(s, PriceFilter{true, false, 50});
    EXPECT_EQ(dear.items, (Items{"^^AB", "AB C", "XYZ"}));
    ScreenList cheap = buildAllSharesList(s, PriceFilter{true, true, 50});
    EXPECT_EQ(cheap.items, (Items{"^CD", "GONE", "old", "QQ"}));

    s.affixOn = true;
    EXPECT_EQ(buildAllSharesList(s, PriceFilter{true, false, 50}).items, (Items{"^AB ^^AB", "^AB AB C", "CD XYZ"}));
    s.affixPrefix = false;
    EXPECT_EQ(buildAllSharesList(s, PriceFilter{true, false, 50}).items, (Items{"^^AB ^AB", "AB C ^AB", "XYZ CD"}));

    // A free slot and an unticked market give nothing.
    s.slots[1].clearData();
    s.slots[1].key = -1;
    EXPECT_EQ(buildAllSharesList(s, PriceFilter{}).caption, "Shares (5)");
    s.known[0].ticked = false;
    EXPECT_EQ(buildAllSharesList(s, PriceFilter{}).caption, "Shares (0)");
}

TEST(AllSharesList, TwinCodesAmongManyAgreeWithASetOfEachMarketsCodes)
{
    // Four ticked markets and an unticked one of a thousand short codes each,
    // drawn from few letters so that many codes meet again, in the same
    // market and in others; codes of nine characters too.
    MarketStore s;
    uint32_t state = 7;
    auto next = [&] { return (state = state * 1664525u + 1013904223u) >> 16; };
    for (int m = 0; m < 5; ++m) {
        MarketSlot& slot = addMarket(s, "M" + std::to_string(m), calendarDays({2020, 1, 1}, 1), m != 2);
        for (int i = 0; i < 1000; ++i) {
            std::string code(1 + next() % (i % 50 == 0 ? 9 : 3), ' ');
            for (char& c : code)
                c = "ABCDEFGH"[next() % 8];
            addShare(slot, code, {1});
        }
    }
    std::map<std::string, std::set<int>> holders;
    for (int slot = 0; slot < s.slotCount(); ++slot)
        if (s.marketTicked(slot))
            for (int pos = 0; pos < s.slots[size_t(slot)].shareCount(); ++pos)
                holders[std::string(s.slots[size_t(slot)].codeAt(pos))].insert(slot);
    Items expected;
    for (int slot = 0; slot < s.slotCount(); ++slot)
        if (s.marketTicked(slot))
            for (int pos = 0; pos < s.slots[size_t(slot)].shareCount(); ++pos) {
                const std::string code(s.slots[size_t(slot)].codeAt(pos));
                std::string name = s.displayName(code, s.marketAffix(slot));
                if (holders[code].size() > 1)
                    name += ' ' + s.marketFileCode(slot);
                expected.push_back(name);
            }
    sortListTexts(expected);
    const Items all = buildAllSharesList(s, PriceFilter{}).items;
    EXPECT_EQ(all, expected);
    EXPECT_GT(std::count_if(all.begin(), all.end(), [](const std::string& t) { return t.find(' ') != t.npos; }), 100);
    EXPECT_GT(std::count_if(all.begin(), all.end(), [](const std::string& t) { return t.find(' ') == t.npos; }), 100);
}

TEST(AllSharesList, ACodeOfTwoMarketsNamesItsMarketAndFindsItsShare)
{
    // CK is in both ticked markets (and in the unticked one); ^AB also has a
    // delisted CK, which makes no twin on its own.
    MarketStore s;
    MarketSlot& a = addMarket(s, "^AB", calendarDays({2020, 1, 1}, 3));
    addShare(a, "^^AB", {100, 101, 102});
    addShare(a, "CK", {5, 0, 0}); // delisted
    addShare(a, "CK", {40, 45, 50});
    addShare(a, "QQ", {1, 2, 3});
    a.delisted = 1;
    MarketSlot& b = addMarket(s, "CD", calendarDays({2020, 1, 1}, 3));
    addShare(b, "^CD", {10, 10, 10});
    addShare(b, "CK", {49, 50, 51});
    MarketSlot& c = addMarket(s, "EF", calendarDays({2020, 1, 1}, 3), false);
    addShare(c, "^EF", {1, 1, 1});
    addShare(c, "CK", {1, 1, 1});

    const ScreenList all = buildAllSharesList(s, PriceFilter{});
    EXPECT_EQ(all.items, (Items{"^^AB", "^CD", "CK ^AB", "CK ^AB", "CK CD", "QQ"}));
    EXPECT_EQ(buildDelistedList(s).items, (Items{"CK ^AB"}));
    // Each name finds the share of its own market; the plain code still finds one.
    EXPECT_EQ(s.findShare("CK CD").slot, 1);
    EXPECT_EQ(s.findShare("CK CD").position, 1);
    EXPECT_EQ(s.findShare("CK ^AB").slot, 0);
    EXPECT_EQ(s.findShare("QQ").slot, 0);
    EXPECT_TRUE(s.findShare("CK").found());
    // A portfolio row names the share with its market once.
    EXPECT_EQ(portfolioNameOf(s, 1, "CK CD"), "CD CK");
    s.affixPrefix = false;
    EXPECT_EQ(portfolioNameOf(s, 1, "CK CD"), "CK CD");
    EXPECT_EQ(portfolioNameOf(s, 0, "QQ"), "QQ ^AB");

    // Lists made again after a change of codes or ticks (each one made anew,
    // however many lists came before from the same codes).
    s.slots[1].codes.replace(size_t(kCodeWidth), 2, "CL");
    EXPECT_EQ(buildAllSharesList(s, PriceFilter{}).items, (Items{"^^AB", "^CD", "CK", "CK", "CL", "QQ"}));
    s.slots[1].codes.replace(size_t(kCodeWidth), 2, "CK");
    s.known[size_t(s.slots[2].key)].ticked = true;
    EXPECT_EQ(buildAllSharesList(s, PriceFilter{}).items,
              (Items{"^^AB", "^CD", "^EF", "CK ^AB", "CK ^AB", "CK CD", "CK EF", "QQ"}));
    s.known[size_t(s.slots[0].key)].ticked = false;
    s.known[size_t(s.slots[2].key)].ticked = false;
    EXPECT_EQ(buildAllSharesList(s, PriceFilter{}).items, (Items{"^CD", "CK"}));
    s.known[size_t(s.slots[0].key)].ticked = true;

    // With the affix on every name differs already.
    s.affixOn = true;
    s.affixPrefix = true;
    EXPECT_EQ(buildAllSharesList(s, PriceFilter{}).items,
              (Items{"^AB ^^AB", "^AB CK", "^AB CK", "^AB QQ", "CD ^CD", "CD CK"}));
}

TEST(DelistedList, IgnoresThePriceFilter)
{
    MarketStore s = listsStore();
    // The delisted list takes no filter at all; both shares are far below 50.
    ScreenList d = buildDelistedList(s);
    EXPECT_EQ(d.caption, "Delisted? (2)");
    EXPECT_EQ(d.items, (Items{"GONE", "old"}));
    s.affixOn = true;
    EXPECT_EQ(buildDelistedList(s).items, (Items{"^AB GONE", "^AB old"}));
}

TEST(RecentIssues, NeedNoPriceAtAllSoManyDaysBack)
{
    struct Case {
        std::vector<float> prices;
        int days;
        bool listed;
    } cases[] = {
        {{0, 12.5f}, 1, true},   {{-12.5f, 12.5f}, 1, false}, // a carried-forward price is a price
        {{12.5f}, 1, false},                                  // too short to look back
        {{12.5f}, 0, false},     {{0, 0, 7, 8}, 2, true},     {{0, 0, 7, 8}, 1, false},
        {{0, 0, 7, 8}, 3, true}, {{0, 0, 7, 8}, 4, false},
    };
    for (const auto& c : cases) {
        MarketStore s;
        MarketSlot& m = addMarket(s, "M", calendarDays({2020, 1, 1}, 5));
        addShare(m, "^M", {1, 1, 1, 1, 1});
        addShare(m, "NEW", c.prices);
        ScreenList r = buildRecentIssues(s, PriceFilter{}, c.days);
        EXPECT_EQ(r.items.size(), c.listed ? 1u : 0u) << c.days << ' ' << c.prices.size();
        EXPECT_EQ(r.caption, "");
    }

    // Only live shares, and only those that pass the filter.
    MarketStore s = listsStore();
    EXPECT_EQ(buildRecentIssues(s, PriceFilter{}, 2).items, (Items{"QQ"}));
    EXPECT_TRUE(buildRecentIssues(s, PriceFilter{true, false, 50}, 2).items.empty());
    EXPECT_TRUE(buildRecentIssues(s, PriceFilter{}, 1).items.empty());
}

} // namespace
} // namespace trendmill
