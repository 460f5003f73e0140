/*
 * These tests check how a folder of price files becomes a list of known markets with loaded slots,
 * and how ticking, unticking and clearing change both the slots and the files. The fixture writes
 * a market list and price files into a temporary folder, load() fills the store from them, and
 * setTick() changes a tick and lets the code under test react. A market's key is its index in
 * store.known, while its slot is its place in store.slots, and the two need not agree. Answers to
 * questions are set beforehand, and the texts shown are collected for checking.
 */
#include "store/MarketActivation.h"

#include "platform/posix/FileMark.h"
#include "store/MarketsList.h"
#include "store/PriceFile.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace trendmill {
namespace {

namespace fs = std::filesystem;

const char* kMissingList = "The indices.lst file is missing. Please reinstall the software.";

void writeBytes(const fs::path& p, const std::vector<uint8_t>& b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The price ends up in series[1][0], because series 0 belongs to the index code. There is one day
// and one price per series, as a series may not be longer than the day list.
MarketSlot market(const std::string& code, float lastPrice)
{
    MarketSlot s;
    s.codes = padCode("^" + code) + padCode("S1");
    s.days = {encodeDayDate(2, 1, 2020)};
    s.series = {{1000.0f}, {lastPrice}};
    return s;
}

class Activation : public testing::Test {
  protected:
    test::TempDir dir;
    MarketStore store;
    ScriptedPrompts prompts;

    void writeList(const std::vector<std::string>& markets)
    {
        std::string text;
        // The parser wants these thirteen header lines before the first market, and the eleventh,
        // "50", must be a number.
        for (const char* h : {"P", "/h", "hh", "gh", "/q", "/c", "qh", "qs", "cs", "&p=", "50", "/f", "/g"})
            text += std::string(h) + "\r\n";
        for (const auto& m : markets)
            text += m + "\r\n";
        // The list is stored compressed. The dereference relies on the text being short, since
        // compression yields nothing for a text that is too long.
        writeBytes(dir / "indices.lst", *compressMarketsList(text));
    }
    void writeMarket(const std::string& code, float lastPrice = 10.0f, const char* ext = ".mkt")
    {
        writeBytes(dir / (code + ext), encodePriceFile(market(code, lastPrice)));
    }
    void load() { processMarketsFile(store, dir.path(), prompts); }
    // setTick() uses this key as an index without checking it, so the code must belong to a market
    // that is already known.
    int keyOf(const char* code) { return store.keyOfMarket(padCode(code)); }
    bool loaded(const char* code)
    {
        // slotOfMarket() gives -1 for a market without a slot, so the sign is tested before the
        // slot is used.
        int slot = store.slotOfMarket(keyOf(code));
        return slot >= 0 && store.marketTicked(slot);
    }
    TickResult setTick(const char* code, bool ticked)
    {
        // The tick changes first, as with a click in the list; the check then finds that ticks and
        // slots disagree and brings them in line.
        store.known[size_t(keyOf(code))].ticked = ticked;
        return lstMarketsClickCheck(store, dir.path(), prompts);
    }
};

TEST_F(Activation, LoadsListedAndStrayMarketsInOrder)
{
    writeList({"0830North", "AAA,Alpha", "BBB,Beta"});
    writeMarket("BBB");
    writeMarket("ZZZ");
    writeMarket("ABCDEFGHIJ"); // longer than a code: ignored
    writeMarket("YYY");
    setReadOnly(dir / "YYY.mkt", true);
    load();

    // AAA and BBB come first in list order, then the stray files sorted by code, although ZZZ was
    // written before YYY.
    ASSERT_EQ(store.known.size(), 4u);
    EXPECT_EQ(store.known[0].lineText, "North Alpha (AAA)");
    EXPECT_EQ(store.known[2].lineText, "YYY");
    EXPECT_EQ(store.known[3].lineText, "ZZZ");
    // AAA is listed but has no price file, so it starts unticked.
    EXPECT_FALSE(store.known[0].ticked);
    EXPECT_TRUE(store.known[1].ticked);
    EXPECT_FALSE(store.known[2].ticked); // read-only: listed, not loaded
    EXPECT_TRUE(store.known[3].ticked);
    ASSERT_EQ(store.slotCount(), 2);
    // Only loaded markets take a slot, so slot 0 holds key 1 (BBB) and slot 1 holds key 3 (ZZZ).
    EXPECT_EQ(store.slots[0].key, 1);
    EXPECT_EQ(store.slots[1].key, 3);
    EXPECT_EQ(store.groupServers.size(), 2u);
    EXPECT_EQ(store.closingTimes[0], 830);
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(Activation, FallsBackToTheBackupAndNamesDamagedMarkets)
{
    // The three markets cover a damaged file with a good backup, one without a backup, and one
    // whose backup is damaged too.
    writeList({"AAA,Alpha", "BBB,Beta", "CCC,Gamma"});
    writeBytes(dir / "AAA.mkt", {1, 2, 3});
    writeMarket("AAA", 7.0f, ".bak");
    writeBytes(dir / "BBB.mkt", {1});
    writeBytes(dir / "CCC.mkt", {9, 9});
    writeBytes(dir / "CCC.bak", {9});
    load();
    EXPECT_TRUE(loaded("AAA"));
    // Data taken from the backup differs from what the current file holds, so the market counts as
    // unsaved.
    EXPECT_TRUE(store.slots[size_t(store.slotOfMarket(0))].modified);
    EXPECT_FALSE(loaded("BBB"));
    EXPECT_FALSE(loaded("CCC"));
    EXPECT_EQ(store.slotCount(), 1);
    // One message names both damaged markets instead of one message for each.
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0], "The price files for the following indices are corrupted: BBB, CCC");
    EXPECT_TRUE(fs::exists(dir / "CCC.mkt")); // left in place
}

TEST_F(Activation, AMissingOrBrokenListIsReportedAndDeleted)
{
    writeMarket("AAA");
    load();
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0], kMissingList);
    EXPECT_EQ(store.known.size(), 1u);
    EXPECT_EQ(store.groupServers.size(), 1u);
    // Without a list the price files in the folder are still found and loaded.
    EXPECT_TRUE(loaded("AAA"));

    // The first two bytes announce a text of 5 bytes, but the three after them do not inflate. The
    // user gets the same message as for a missing list.
    writeBytes(dir / "indices.lst", {0, 5, 1, 2, 3});
    prompts.errors.clear();
    load();
    EXPECT_EQ(prompts.errors, std::vector<std::string>{kMissingList});
    EXPECT_FALSE(fs::exists(dir / "indices.lst"));
}

TEST_F(Activation, TickingAndUntickingLoadsUnloadsAndMarksTheFile)
{
    writeList({"AAA,Alpha", "BBB,Beta", "CCC,Gamma"});
    writeMarket("AAA");
    writeMarket("BBB");
    load();
    ASSERT_EQ(store.slotCount(), 2);

    // Unticking a market that is not in the last slot leaves a free slot.
    EXPECT_TRUE(setTick("AAA", false).listsChanged);
    // Removing slot 0 would shift BBB to another slot number, so the place stays and is only
    // marked free.
    EXPECT_EQ(store.slotCount(), 2);
    EXPECT_TRUE(store.slots[0].isFree());
    EXPECT_TRUE(isReadOnly(dir / "AAA.mkt"));

    // Ticking appends a new slot and makes the file writable again.
    EXPECT_TRUE(setTick("AAA", true).listsChanged);
    EXPECT_EQ(store.slotCount(), 3);
    // The free slot 0 is not used again: AAA, key 0, now lives in slot 2.
    EXPECT_EQ(store.slots[2].key, 0);
    EXPECT_FALSE(isReadOnly(dir / "AAA.mkt"));

    // A market without files gets an empty slot.
    setTick("CCC", true);
    EXPECT_EQ(store.slotCount(), 4);
    EXPECT_EQ(store.slots[3].key, 2);
    EXPECT_EQ(store.slots[3].shareCount(), 0);

    // Unticking the last slot removes it.
    setTick("CCC", false);
    EXPECT_EQ(store.slotCount(), 3);
    EXPECT_TRUE(prompts.questions.empty());

    // Restarting keeps the read-only mark as an unticked line.
    setTick("BBB", false);
    // A second store knows nothing of the first, so its ticks can come only from the folder: BBB
    // is unticked by its read-only mark and CCC because it has no file.
    MarketStore again;
    processMarketsFile(again, dir.path(), prompts);
    EXPECT_TRUE(again.known[0].ticked);
    EXPECT_FALSE(again.known[1].ticked);
    EXPECT_FALSE(again.known[2].ticked);
}

TEST_F(Activation, UntickingAModifiedMarketAsksFirst)
{
    writeList({"AAA,Alpha"});
    writeMarket("AAA", 10.0f);
    load();
    // The slot is looked up anew at each call, because unticking and ticking replace it. The
    // modified flag is set by hand, since writing to the series does not touch it.
    auto modify = [&] {
        store.slots[size_t(store.slotOfMarket(0))].series[1][0] = 55.0f;
        store.slots[size_t(store.slotOfMarket(0))].modified = true;
    };
    const std::string question = "The prices for AAA have not been saved since being updated. Do you want to "
                                 "save them now, otherwise the changes will be lost?";

    // Cancel: ticked and loaded again, nothing written.
    modify();
    prompts.answers = {Answer::Cancel};
    TickResult r = setTick("AAA", false);
    EXPECT_TRUE(r.cancelled);
    // setTick() had already cleared the tick, so cancelling has to set it again.
    EXPECT_TRUE(store.known[0].ticked);
    EXPECT_TRUE(loaded("AAA"));
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, question);
    EXPECT_EQ(prompts.questions[0].buttons, Buttons::YesNoCancel);

    // No: unloaded, the change is gone.
    prompts.answers = {Answer::No};
    setTick("AAA", false);
    EXPECT_FALSE(loaded("AAA"));
    setTick("AAA", true);
    // The reloaded price is the 10 from the file, not the 55 that was given up.
    EXPECT_EQ(store.slots[size_t(store.slotOfMarket(0))].series[1][0], 10.0f);

    // Yes: saved, then unloaded.
    modify();
    prompts.answers = {Answer::Yes};
    setTick("AAA", false);
    EXPECT_FALSE(loaded("AAA"));
    // The backup shows that saving kept the earlier file as the previous generation.
    EXPECT_TRUE(fs::exists(dir / "AAA.bak"));
    setTick("AAA", true);
    EXPECT_EQ(store.slots[size_t(store.slotOfMarket(0))].series[1][0], 55.0f);
    EXPECT_FALSE(store.anyMarketModified());
}

TEST_F(Activation, TickingADamagedMarketDeletesItsFiles)
{
    writeList({"AAA,Alpha"});
    writeBytes(dir / "AAA.mkt", {1, 2});
    // The read-only mark keeps load() from opening the damaged file, so the damage comes to light
    // only when the market is ticked.
    setReadOnly(dir / "AAA.mkt", true);
    load();
    setTick("AAA", true);
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0], "The price file and its backup for the AAA index are corrupted and will now be "
                                 "deleted. Please click the Update button to download the historical prices again.");
    EXPECT_FALSE(fs::exists(dir / "AAA.mkt"));
    // The market keeps an empty slot, as a new market does.
    ASSERT_EQ(store.slotCount(), 1);
    EXPECT_EQ(store.slots[0].key, 0);
    EXPECT_EQ(store.slots[0].shareCount(), 0);
}

TEST_F(Activation, ClearDeletesBothFilesWithoutTheSaveQuestion)
{
    writeList({"AAA,Alpha"});
    writeMarket("AAA");
    writeMarket("AAA", 5.0f, ".bak");
    load();
    // An unsaved change would normally bring up the save question. The count of two questions
    // after two calls shows that clearing asks its own question and nothing else.
    store.slots[0].modified = true;

    prompts.answers = {Answer::No};
    EXPECT_FALSE(clearMarket(store, dir.path(), 0, prompts));
    EXPECT_TRUE(fs::exists(dir / "AAA.mkt"));

    prompts.answers = {Answer::Yes};
    EXPECT_TRUE(clearMarket(store, dir.path(), 0, prompts));
    ASSERT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(prompts.questions[1].text, "Are you sure you want to clear all data from the AAA market?");
    // The position is optional, so it must be present before x and y are read.
    ASSERT_TRUE(prompts.questions[1].pos);
    EXPECT_EQ(prompts.questions[1].pos->x, 10);
    EXPECT_EQ(prompts.questions[1].pos->y, 150);
    EXPECT_FALSE(fs::exists(dir / "AAA.mkt"));
    EXPECT_FALSE(fs::exists(dir / "AAA.bak"));
    EXPECT_FALSE(store.known[0].ticked);
    // The cleared market was in the last slot, so the slot itself goes away.
    EXPECT_EQ(store.slotCount(), 0);
}

} // namespace
} // namespace trendmill
