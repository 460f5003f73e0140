#include "store/MarketStore.h"

#include "common/Worker.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

// A store with the given markets known and ticked, each loaded into a slot
// in order, holding the given shares (index series first) with one price each.
MarketStore storeWith(const std::vector<std::pair<std::string, std::vector<std::string>>>& markets)
{
    MarketStore s;
    for (const auto& [code, shares] : markets) {
        s.known.push_back({padCode(code), code, true});
        MarketSlot slot;
        slot.key = int(s.known.size()) - 1;
        slot.days = {encodeDayDate(1, 2, 2020)};
        for (const auto& share : shares) {
            slot.codes += padCode(share);
            slot.series.push_back({10.0f});
        }
        s.slots.push_back(slot);
    }
    return s;
}

TEST(DisplayName, AddsTheMarketAffixOnEitherSide)
{
    MarketStore s = storeWith({{"^ABC", {"^^ABC", "XYZ", "AB C"}}});
    EXPECT_EQ(s.displayName(0, 1), "XYZ");
    s.affixOn = true;
    EXPECT_EQ(s.displayName(0, 1), "^ABC XYZ");
    s.affixPrefix = false;
    EXPECT_EQ(s.displayName(0, 1), "XYZ ^ABC");
    EXPECT_EQ(s.displayName(0, 2), "AB C ^ABC");
}

TEST(SplitDisplayName, SplitsAtTheSpaceNextToTheMarketCode)
{
    MarketStore s;
    s.affixOn = true;
    s.affixPrefix = false;
    auto [m1, c1] = s.splitDisplayName("AB C ^ABC");
    EXPECT_EQ(m1, "^ABC     ");
    EXPECT_EQ(c1, "AB C     ");
    s.affixPrefix = true;
    auto [m2, c2] = s.splitDisplayName("^ABC AB C");
    EXPECT_EQ(m2, "^ABC     ");
    EXPECT_EQ(c2, "AB C     ");
    auto [m3, c3] = s.splitDisplayName("XYZ");
    EXPECT_EQ(m3, "         ");
    EXPECT_EQ(c3, "XYZ      ");
}

TEST(FindShare, FindsByNameWithAndWithoutAffix)
{
    MarketStore s = storeWith({{"AAA", {"^AAA", "XYZ", "QQ"}}, {"BBB", {"^BBB", "XYZ"}}});
    // Affix off: the higher slot wins.
    ShareRef r = s.findShare("XYZ");
    EXPECT_EQ(r.slot, 1);
    EXPECT_EQ(r.position, 1);
    EXPECT_EQ(s.findShare("QQ").slot, 0);
    EXPECT_FALSE(s.findShare("NOPE").found());
    // Only whole codes match.
    EXPECT_FALSE(s.findShare("XY").found());

    s.affixOn = true;
    r = s.findShare("AAA XYZ");
    EXPECT_EQ(r.slot, 0);
    EXPECT_EQ(r.position, 1);
    s.affixPrefix = false;
    EXPECT_EQ(s.findShare("XYZ BBB").slot, 1);
    EXPECT_FALSE(s.findShare("XYZ CCC").found());

    // A known market that is not loaded.
    s.known.push_back({padCode("CCC"), "CCC", false});
    EXPECT_FALSE(s.findShare("XYZ CCC").found());

    MarketStore empty;
    EXPECT_FALSE(empty.findShare("XYZ").found());
}

TEST(MarketStore, SlotLookupsFollowKeysAndTicks)
{
    MarketStore s = storeWith({{"AAA", {"^AAA"}}, {"BBB", {"^BBB"}}});
    EXPECT_EQ(s.slotOfMarket(1), 1);
    s.slots[0].key = -1; // a free slot
    EXPECT_FALSE(s.marketTicked(0));
    EXPECT_TRUE(s.marketTicked(1));
    s.known[1].ticked = false;
    EXPECT_FALSE(s.marketTicked(1));
    EXPECT_EQ(s.slotOfMarket(0), -1);
    EXPECT_FALSE(s.anyMarketModified());
    s.slots[1].modified = true;
    EXPECT_TRUE(s.anyMarketModified());
    EXPECT_EQ(s.marketCodeOfSlot(1), "BBB      ");
    s.resizeSlots(3);
    EXPECT_EQ(s.slots[2].key, 0);
    EXPECT_EQ(s.slots[2].shareCount(), 0);
}

// Shares named by their last price: "L<price>"; "E" has an empty series.
struct RegroupCase {
    const char* name;
    std::vector<std::pair<std::string, std::vector<float>>> shares; // after the index series
    int delisted;
    std::string expectedCodes; // codes after the index series, space separated
    int expectedDelisted;
};

void PrintTo(const RegroupCase& c, std::ostream* os)
{
    *os << c.name;
}

class RegroupDelisted : public testing::TestWithParam<RegroupCase> {};

TEST_P(RegroupDelisted, KeepsTheDelistedBlockAfterTheIndex)
{
    const RegroupCase& c = GetParam();
    MarketStore s;
    s.known.push_back({padCode("M"), "M", true});
    MarketSlot slot;
    slot.codes = padCode("^M");
    slot.series.push_back({1, 2});
    for (const auto& [code, series] : c.shares) {
        slot.codes += padCode(code);
        slot.series.push_back(series);
    }
    slot.days = {1, 2};
    slot.delisted = uint16_t(c.delisted);
    s.slots.push_back(slot);
    s.regroupDelisted(0);
    std::string codes;
    for (int i = 1; i < s.shareCount(0); ++i)
        codes += (i > 1 ? " " : "") + std::string(s.slots[0].codeAt(i).substr(0, s.slots[0].codeAt(i).find(' ')));
    EXPECT_EQ(codes, c.expectedCodes);
    EXPECT_EQ(s.slots[0].delisted, c.expectedDelisted);
    EXPECT_EQ(s.slots[0].codeAt(0), padCode("^M"));
    EXPECT_EQ(s.slots[0].series.size(), size_t(s.shareCount(0)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegroupDelisted,
    testing::Values(RegroupCase{"requoted", {{"D1", {5, 0}}, {"D2", {5, 7}}, {"A", {1, 2}}}, 2, "D1 D2 A", 1},
                    RegroupCase{"newly unquoted", {{"A", {1, 2}}, {"B", {3, 0}}, {"C", {1, -1}}}, 0, "B C A", 2},
                    RegroupCase{"empty series dropped", {{"A", {1, 2}}, {"E", {}}, {"B", {3, 4}}}, 0, "A B", 0},
                    // The share moved into an emptied place is looked at too.
                    RegroupCase{"moved share checked", {{"E", {}}, {"A", {1, 2}}, {"Z", {1, 0}}}, 0, "Z A", 1},
                    RegroupCase{"all empty", {{"E1", {}}, {"E2", {}}}, 0, "", 0},
                    // The first and third of three delisted shares quoted again: one walk
                    // leaves the third inside the block; the repeated walk moves it out.
                    RegroupCase{"two requoted", {{"A", {5, 6}}, {"B", {5, -5}}, {"C", {5, 7}}}, 3, "B A C", 1}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(DeleteShare, RemovesCodeAndSeriesOnly)
{
    MarketStore s = storeWith({{"AAA", {"^AAA", "D", "X"}}});
    s.slots[0].delisted = 1;
    s.deleteShare(0, 1);
    EXPECT_EQ(s.slots[0].codes, padCode("^AAA") + padCode("X"));
    EXPECT_EQ(s.slots[0].series.size(), 2u);
    EXPECT_EQ(s.slots[0].delisted, 1); // the caller adjusts it
    EXPECT_EQ(s.slots[0].days.size(), 1u);
}

TEST(MarketStore, SlotOperationsAndModifiedNames)
{
    MarketStore s = storeWith({{"^ABC", {"^^ABC", "XYZ"}}, {"^DEF", {"^^DEF"}}, {"^GHI", {"^^GHI"}}});
    EXPECT_TRUE(s.modifiedMarketNames().empty());
    s.setModified(2, true);
    s.setModified(0, true);
    EXPECT_EQ(s.modifiedMarketNames(), (std::vector<std::string>{"^ABC", "^GHI"}));

    s.emptySlot(0); // keeps its market, loses data and changes
    EXPECT_EQ(s.slots[0].key, 0);
    EXPECT_EQ(s.slots[0].shareCount(), 0);
    EXPECT_FALSE(s.slots[0].modified);
    s.freeSlot(2); // a free slot is never named
    EXPECT_TRUE(s.slots[2].isFree());
    EXPECT_TRUE(s.modifiedMarketNames().empty());
    EXPECT_EQ(s.addSlot(2), 3);
    EXPECT_EQ(s.slotOfMarket(2), 3);
}

TEST(MarketStore, InstallsAFinishedCopyOfAMarketIntoItsSlot)
{
    MarketStore s = storeWith({{"^ABC", {"^^ABC", "XYZ"}}, {"^DEF", {"^^DEF"}}});

    // A worker brings a private copy up to date; the store changes only when
    // the owner installs the finished copy.
    test::ManualExecutor owner;
    MarketSlot copy = s.slots[0];
    bool installed = false;
    Worker w(owner.executor());
    w.start([&](Worker::Context& job) {
        copy.days.push_back(encodeDayDate(2, 2, 2020));
        for (auto& series : copy.series)
            series.push_back(11.0f);
        copy.codes += padCode("NEW");
        copy.series.push_back({0.0f, 12.5f});
        copy.modified = true;
        job.handOver([&] { installed = s.installMarket(0, std::move(copy)); });
    });
    EXPECT_EQ(s.slots[0].days.size(), 1u);
    ASSERT_TRUE(owner.runUntil([&] { return w.ended(); }));
    w.wait();
    EXPECT_TRUE(installed);
    EXPECT_EQ(s.slots[0].days.size(), 2u);
    EXPECT_TRUE(s.slots[0].modified);
    EXPECT_EQ(s.findShare("NEW").slot, 0);
    EXPECT_EQ(s.findShare("NEW").position, 2);

    // A copy of another market is refused and changes nothing.
    MarketSlot other = s.slots[1];
    other.series[0] = {99.0f};
    EXPECT_FALSE(s.installMarket(0, other));
    EXPECT_FALSE(s.installMarket(5, other));
    EXPECT_EQ(s.slots[0].shareCount(), 3);
    EXPECT_TRUE(s.installMarket(1, other));
    EXPECT_EQ(s.slots[1].series[0], std::vector<float>{99.0f});
}

} // namespace
} // namespace trendmill
