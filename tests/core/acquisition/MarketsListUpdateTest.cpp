/*
 * Checks that a new markets list can replace the old one while markets are loaded, without losing
 * prices held in memory. The fixture builds a store from real files in a temporary directory, then
 * changes it in memory so that slots and files differ. Tests pass list bytes to
 * installMarketsList, or leave a file behind for processMarketsFile, then compare the list on
 * disk, the temporary file and the store. Slots keep their places while the keys that tie them to
 * known entries follow the new list. The last test stands apart and covers the account number and
 * its place in the settings text.
 */
#include "acquisition/MarketsListUpdate.h"

#include "UpdateFixture.h"
#include "common/Text.h"
#include "settings/AccountNumber.h"
#include "store/MarketActivation.h"
#include "store/PriceFile.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace trendmill {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, so a list can be compared with what was installed. A file
// that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller reads it or starts a load.
void writeFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Builds a slot with two series holding the same prices, one for the "^" code and one for S1. Days
// run from 1 January 2020, one per price, so {7, 8} gives 1 and 2 January. The key is not set
// here; a caller that puts the slot in a store has to set it.
MarketSlot market(const std::string& code, std::vector<float> prices)
{
    MarketSlot s;
    s.codes = padCode("^" + code) + padCode("S1");
    for (size_t i = 0; i < prices.size(); ++i)
        s.days.push_back(encodeDayDate(int(i) + 1, 1, 2020));
    s.series = {prices, prices};
    return s;
}

class NewMarketsList : public testing::Test {
  protected:
    test::TempDir dir;
    MarketStore store;
    ScriptedPrompts prompts;

    // AAA and the stray CCC are loaded from files; BBB is ticked without files
    // and holds a first download in memory; AAA has unsaved new prices.
    void SetUp() override
    {
        writeFile(dir / "indices.lst", test::marketsListBytes({"AAA,Alpha", "BBB,Beta"}));
        const auto aaa = encodePriceFile(market("AAA", {1}));
        const auto ccc = encodePriceFile(market("CCC", {3}));
        writeFile(dir / "AAA.mkt", std::string(aaa.begin(), aaa.end()));
        writeFile(dir / "CCC.mkt", std::string(ccc.begin(), ccc.end()));
        processMarketsFile(store, dir.path(), prompts);
        ASSERT_EQ(store.slotCount(), 2);
        const int bbb = store.keyOfMarket(padCode("BBB"));
        // BBB has no price file, so the load gave it no slot. The tick has to be set before the
        // click check, which then adds the third slot.
        store.known[size_t(bbb)].ticked = true;
        lstMarketsClickCheck(store, dir.path(), prompts);
        ASSERT_EQ(store.slotCount(), 3);
        store.slots[2] = market("BBB", {7, 8});
        // The assignment above replaced the whole slot, key included. Without this line slot 2
        // would no longer be tied to BBB's known entry.
        store.slots[2].key = bbb;
        store.slots[2].modified = true;
        // Days and both series must stay the same length, so the new day is added to all three.
        // AAA.mkt still holds one price, which lets a test tell memory from a reload.
        store.slots[0].series[1].push_back(2);
        store.slots[0].days.push_back(encodeDayDate(2, 1, 2020));
        store.slots[0].series[0].push_back(2);
        store.slots[0].modified = true;
    }

    // Codes are stored padded, so the padding is trimmed to allow comparison with plain text.
    std::string codeOfSlot(int slot) { return trimRight(store.marketCodeOfSlot(slot)); }
};

TEST_F(NewMarketsList, LoadedMarketsKeepTheirPricesUnderTheirNewKeys)
{
    // The order is chosen to move keys: AAA goes from first to third place, BBB stays second, and
    // CCC, which is not listed, moves from third to fourth behind the newcomer DDD.
    const std::string bytes = test::marketsListBytes({"DDD,Delta", "BBB,Beta", "AAA,Alpha"});
    ASSERT_EQ(installMarketsList(store, dir.path(), bytes, prompts), ListInstall::Installed);
    EXPECT_TRUE(prompts.errors.empty());
    EXPECT_EQ(readFile(dir / "indices.lst"), bytes);
    EXPECT_FALSE(fs::exists(dir / kNewMarketsListFile));

    ASSERT_EQ(store.known.size(), 4u); // DDD BBB AAA, then the stray CCC
    EXPECT_EQ(store.listedMarkets, 3);
    EXPECT_EQ(store.known[3].code, padCode("CCC"));
    EXPECT_EQ(store.known[1].lineText, "Group Beta (BBB)");
    EXPECT_EQ(store.slotCount(), 3);
    EXPECT_EQ(codeOfSlot(0), "AAA");
    EXPECT_EQ(codeOfSlot(1), "CCC");
    EXPECT_EQ(codeOfSlot(2), "BBB");
    EXPECT_EQ(store.slots[0].series[1], (std::vector<float>{1, 2})); // this run's prices kept
    EXPECT_EQ(store.slots[2].series[1], (std::vector<float>{7, 8}));
    EXPECT_TRUE(store.slots[0].modified);
    // Position 0 belonged to AAA before the install. A tick left at its old position instead of
    // following its market would show up here.
    EXPECT_FALSE(store.known[0].ticked); // DDD is not loaded
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(store.marketTicked(slot)) << slot;
}

TEST_F(NewMarketsList, AMarketTheNewListLacksStaysKnownByItsCode)
{
    ASSERT_EQ(installMarketsList(store, dir.path(), test::marketsListBytes({"AAA,Alpha"}), prompts),
              ListInstall::Installed);
    // CCC from its price file, BBB from its slot (it has no file yet).
    ASSERT_EQ(store.known.size(), 3u);
    EXPECT_EQ(store.known[2].code, padCode("BBB"));
    // With no entry in the list there is no name or group to show, so the line text is the bare
    // code, unlike "Group Beta (BBB)" for a listed market.
    EXPECT_EQ(store.known[2].lineText, "BBB");
    EXPECT_EQ(codeOfSlot(2), "BBB");
    EXPECT_EQ(store.slots[2].series[1], (std::vector<float>{7, 8}));
}

TEST_F(NewMarketsList, ABadListIsNotInstalled)
{
    const std::string before = readFile(dir / "indices.lst");
    // Four kinds of damage: bytes that are no list, a code that would lead out of the data
    // directory, a list with no markets, and a valid list cut to 20 bytes. The explicit length 9
    // is needed because the first string starts with a zero byte and would otherwise be empty.
    const std::string bad[] = {std::string("\x00\x10garbage", 9), test::marketsListBytes({"../XX,Escape"}),
                               test::marketsListBytes({}), test::marketsListBytes({"AAA,Alpha"}).substr(0, 20)};
    for (const std::string& bytes : bad) {
        // The prompts are shared by all rounds, so clearing them makes the count below stand for
        // this input alone.
        prompts.errors.clear();
        EXPECT_EQ(installMarketsList(store, dir.path(), bytes, prompts), ListInstall::Damaged);
        ASSERT_EQ(prompts.errors.size(), 1u);
        EXPECT_EQ(prompts.errors[0], "The markets list sent by the price server is damaged and was not installed.");
        EXPECT_EQ(readFile(dir / "indices.lst"), before);
        EXPECT_EQ(store.known.size(), 3u);
        EXPECT_EQ(codeOfSlot(2), "BBB");
    }
}

TEST_F(NewMarketsList, AnInstallCutShortIsFinishedOrUndoneAtTheNextStart)
{
    // A whole new list left under its temporary name goes in; a torn one goes.
    const std::string whole = test::marketsListBytes({"ZZZ,Zed"});
    writeFile(dir / kNewMarketsListFile, whole);
    // A fresh store stands for the next program start; the fixture's own store plays no part from
    // here on.
    MarketStore next;
    processMarketsFile(next, dir.path(), prompts);
    EXPECT_EQ(readFile(dir / "indices.lst"), whole);
    EXPECT_FALSE(fs::exists(dir / kNewMarketsListFile));
    EXPECT_EQ(next.known[0].code, padCode("ZZZ"));

    writeFile(dir / kNewMarketsListFile, whole.substr(0, whole.size() / 2));
    MarketStore again;
    processMarketsFile(again, dir.path(), prompts);
    // The torn file is dropped and the list from the first half of the test stays in force.
    EXPECT_EQ(readFile(dir / "indices.lst"), whole);
    EXPECT_FALSE(fs::exists(dir / kNewMarketsListFile));
}

TEST(AccountNumber, MadeOnceAndKeptInTheSettingsFile)
{
    const std::string made = makeAccountNumber();
    EXPECT_TRUE(isAccountNumber(made));
    EXPECT_EQ(made.size(), 9u);
    EXPECT_FALSE(isAccountNumber(""));
    EXPECT_FALSE(isAccountNumber("12a"));

    EXPECT_EQ(settingsTextWithAccount("", "123"), "[General]\naccount=123\n");
    const std::string text = "[General]\ndefaults=5\nurl=http://x\n\n[Other]\naccount=9\n";
    // The account line under [Other] does not count: the key is looked up in [General] only.
    EXPECT_FALSE(accountInSettingsText(text));
    const std::string withAccount = settingsTextWithAccount(text, "42");
    // The new line goes at the end of [General], just before the next header and after the blank
    // line, and the other section keeps its own account.
    EXPECT_EQ(withAccount, "[General]\ndefaults=5\nurl=http://x\n\naccount=42\n[Other]\naccount=9\n");
    EXPECT_EQ(accountInSettingsText(withAccount), "42");
    EXPECT_EQ(accountInSettingsText(settingsTextWithAccount(withAccount, "77")), "77");
    // Without a [General] section one is put in front, and the existing text follows unchanged
    // after a blank line.
    EXPECT_EQ(settingsTextWithAccount("[Other]\nx=1\n", "5"), "[General]\naccount=5\n\n[Other]\nx=1\n");
}

} // namespace
} // namespace trendmill
