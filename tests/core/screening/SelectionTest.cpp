/*
 * Checks how a list line turns into a share name, a clipboard text or a portfolio name, and when
 * combining a delisted share with the current one is enabled. The movers and clipboard tests work
 * on plain strings. The others each build the same small store, where a share's position is the
 * order it was added in, with the index series at 0.
 */
#include "screening/Selection.h"

#include "StoreFixture.h"
#include "screening/Movers.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

using testing::addMarket;
using testing::addShare;
using testing::calendarDays;

TEST(MoversItems, NamePartAndReselection)
{
    // The name ends at the last tab, since it may hold one itself ("A\t" keeps its own) and the
    // change can be wider than usual, as in 11999900%.
    struct Case {
        const char* item;
        const char* name;
    } cases[] = {
        {"XYZ\t    12%", "XYZ"},   {"AB C\t     5%", "AB C"}, {"^ABC XYZ\t   100%", "^ABC XYZ"},
        {"BIG\t11999900%", "BIG"}, {"A\t\t    1%", "A\t"},    {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moversItemName(c.item), c.name) << c.item;

    std::vector<std::string> items = {"XYZ\t    20%", "ABC\t     5%", "XYZ\t     5%", "XY\t     1%"};
    EXPECT_EQ(autoSelectMoversItem(items, "XYZ"), 2); // searched from the last item
    EXPECT_EQ(autoSelectMoversItem(items, "XY"), 3);
    EXPECT_EQ(autoSelectMoversItem(items, "xyz"), -1); // case matters
    EXPECT_EQ(autoSelectMoversItem(items, "X"), -1);
    EXPECT_EQ(autoSelectMoversItem({"BIG\t11999900%"}, "BIG"), 0);
}

TEST(CopyToClipboard, TakesTheCodeWidthOfTheName)
{
    EXPECT_EQ(clipboardTextOfName("XYZ"), "XYZ");
    // The first nine characters are taken and a space left at the end goes: "ABCDEFGH IJ" gives
    // "ABCDEFGH " and then "ABCDEFGH". A shorter name keeps its inner space.
    EXPECT_EQ(clipboardTextOfName("ABCDEFGH IJ"), "ABCDEFGH");
    EXPECT_EQ(clipboardTextOfName("ABCDEFGHIJKL"), "ABCDEFGHI");
    EXPECT_EQ(clipboardTextOfName("ALD XYZ"), "ALD XYZ");
    EXPECT_EQ(clipboardTextOfMoversItem("XYZ\t    12%"), "XYZ");
    EXPECT_EQ(clipboardTextOfMoversItem("LONGNAME1234\t     5%"), "LONGNAME1");
}

MarketStore selectionStore()
{
    MarketStore s;
    // Keys run from 0 to 3 in the order the markets are added; with three entries here, key 3
    // falls past the end.
    s.groupServers = {"", "", ""};
    MarketSlot& a = addMarket(s, "^ABC", calendarDays({2020, 1, 1}, 2));
    addShare(a, "^^ABC", {1, 1});
    addShare(a, "DUP", {1, 0}); // delisted
    addShare(a, "OLD", {1, 0}); // delisted
    addShare(a, "DUP", {1, 2});
    addShare(a, "XYZ", {1, 2});
    // Set by hand, as addShare doesn't count. The delisted shares sit right behind the index
    // series, here at positions 1 and 2, so the DUP at 3 is the live one.
    a.delisted = 2;
    MarketSlot& b = addMarket(s, "B", calendarDays({2020, 1, 1}, 2));
    addShare(b, "^B", {1, 1});
    addMarket(s, "C", calendarDays({2020, 1, 1}, 2));
    addMarket(s, "D", calendarDays({2020, 1, 1}, 2));
    return s;
}

TEST(CombineEnabling, FollowsTheCurrentShareAndTheDelistedSelection)
{
    MarketStore s = selectionStore();
    struct Case {
        const char* what;
        int position;
        const char* name;
        int selected;
        bool enabled;
    } cases[] = {
        {"a live share, one delisted line", 4, "XYZ", 1, true},
        {"two delisted lines", 4, "XYZ", 2, false},
        {"no delisted line", 4, "XYZ", 0, false},
        {"the index series", 0, "^^ABC", 1, false},
        {"a delisted share whose code is also live", 1, "DUP", 1, true},
        {"a delisted share with a single code", 2, "OLD", 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(combineEnabledForCurrent(s, {0, c.position}, c.name, c.selected), c.enabled) << c.what;
    // With the affix on the name never matches a code.
    EXPECT_FALSE(combineEnabledForCurrent(s, {0, 1}, "^ABC DUP", 1));

    // Exactly one delisted line and a current share of another name are needed.
    EXPECT_TRUE(combineEnabledForDelisted(1, "OLD", std::string("XYZ")));
    EXPECT_FALSE(combineEnabledForDelisted(1, "XYZ", std::string("XYZ")));
    EXPECT_FALSE(combineEnabledForDelisted(2, "OLD", std::string("XYZ")));
    EXPECT_FALSE(combineEnabledForDelisted(1, "OLD", std::nullopt));
}

TEST(SelectionRules, FundamentalsAndPortfolioNames)
{
    MarketStore s = selectionStore();
    EXPECT_FALSE(showFundamentalsVisible(s, 0)); // key 0
    EXPECT_TRUE(showFundamentalsVisible(s, 1));
    EXPECT_TRUE(showFundamentalsVisible(s, 2));
    EXPECT_FALSE(showFundamentalsVisible(s, 3)); // not in the markets list file

    EXPECT_EQ(portfolioNameOf(s, 0, "XYZ"), "^ABC XYZ");
    s.affixPrefix = false;
    EXPECT_EQ(portfolioNameOf(s, 0, "XYZ"), "XYZ ^ABC");
    s.affixOn = true;
    // With the affix on the name already carries its market, so it isn't added twice.
    EXPECT_EQ(portfolioNameOf(s, 0, "XYZ ^ABC"), "XYZ ^ABC");
}

} // namespace
} // namespace trendmill
