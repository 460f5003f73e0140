/*
 * These tests fix the byte layout of a price file, the damage that reading must refuse, and the
 * way saving and undoing move between the current file and its backup. A small slot with two
 * series is encoded, altered at known offsets and decoded again. The later tests use a store with
 * that slot and a temporary folder, and follow the modified flag together with the .mkt, .bak and
 * .tmp files. Saving has to come first in most of them, since there is nothing to undo or load
 * before it.
 */
#include "store/PriceFile.h"

#include "store/MarketActivation.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace trendmill {
namespace {

namespace fs = std::filesystem;

// XY has one price for two days, which is allowed: a series may be shorter than the day list but
// not longer. With two series, 1 is the largest delisted count that is valid, because the index is
// not part of that block.
MarketSlot twoShareSlot()
{
    MarketSlot s;
    s.codes = padCode("^AB") + padCode("XY");
    s.days = {encodeDayDate(2, 1, 2020), encodeDayDate(3, 1, 2020)};
    s.series = {{100.0f, -100.0f}, {1.5f}};
    s.delisted = 1;
    return s;
}

std::vector<uint8_t> fileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::vector<uint8_t>& b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST(PriceFile, HasTheExactLayout)
{
    // The counts and day dates are stored low byte first, and each series is preceded by its own
    // length. That makes 6 + 18 + 4 + 10 + 6 = 44 bytes.
    std::vector<uint8_t> expected = {
        2,    0,    1,    0,    2,    0,                            // N, D, M
        '^',  'A',  'B',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',        // codes
        'X',  'Y',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',        //
        0x22, 0xF0, 0x23, 0xF0,                                     // 2 and 3 January 2020
        2,    0,    0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0xC2, // 100, -100
        1,    0,    0x00, 0x00, 0xC0, 0x3F,                         // 1.5
    };
    EXPECT_EQ(encodePriceFile(twoShareSlot()), expected);

    MarketSlot back;
    ASSERT_TRUE(decodePriceFile(expected, back));
    EXPECT_EQ(back.codes, twoShareSlot().codes);
    EXPECT_EQ(back.days, twoShareSlot().days);
    EXPECT_EQ(back.series, twoShareSlot().series);
    EXPECT_EQ(back.delisted, 1);

    MarketSlot empty;
    // An empty slot still writes its three counts of two bytes each.
    EXPECT_EQ(encodePriceFile(empty).size(), 6u);
}

TEST(PriceFile, RefusesDamagedFilesAndLeavesTheSlotAlone)
{
    const std::vector<uint8_t> good = encodePriceFile(twoShareSlot());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The cuts fall before the counts, inside them, inside the codes, which end at byte 24, and
    // one byte before the end of the last price.
    for (size_t cut : {size_t(0), size_t(5), size_t(20), good.size() - 1})
        cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + long(cut))});
    auto trailing = good;
    trailing.push_back(0);
    cases.push_back({"trailing byte", trailing});
    auto longSeries = good;
    // The offset skips the counts, two codes of nine bytes, two days of two bytes, and the first
    // series with its length and two prices, which is 38 in all.
    longSeries[6 + 18 + 4 + 10] = 3; // the second series claims 3 prices of 2 days
    cases.push_back({"series longer than the days", longSeries});
    auto bigD = good;
    bigD[2] = 2; // D must stay below N
    cases.push_back({"delisted block past the shares", bigD});
    // The day list must be dates of the calendar, each after the one before.
    auto setDay = [&](const char* what, int index, DayDate day) {
        auto b = good;
        // The day list begins at byte 24, after the counts and codes, and takes two bytes per day.
        b[6 + 18 + 2 * size_t(index)] = uint8_t(day & 0xff);
        b[6 + 18 + 2 * size_t(index) + 1] = uint8_t(day >> 8);
        cases.push_back({what, b});
    };
    // 4 January now stands before 3 January.
    setDay("days in descending order", 0, encodeDayDate(4, 1, 2020));
    setDay("the same day twice", 1, encodeDayDate(2, 1, 2020));
    // This date and the next three follow 2 January by year, month and day, so an order check
    // alone would let them pass. Only a check against the calendar refuses them.
    setDay("month 15", 1, encodeDayDate(31, 15, 2027));
    setDay("month 0", 1, encodeDayDate(3, 0, 2021));
    setDay("day 0", 1, encodeDayDate(0, 2, 2020));
    setDay("30 February", 1, encodeDayDate(30, 2, 2020));
    setDay("the day date 0", 0, 0);

    test::TempDir dir;
    for (const auto& c : cases) {
        MarketSlot s;
        // The marker shows that the target slot is filled only after the whole file has proved
        // valid. Otherwise a failed load would leave a market half replaced.
        s.codes = "untouched";
        EXPECT_FALSE(decodePriceFile(c.bytes, s)) << c.what;
        EXPECT_EQ(s.codes, "untouched") << c.what;
        writeBytes(dir / "X.mkt", c.bytes);
        EXPECT_FALSE(readPriceFile(dir / "X.mkt", s)) << c.what;
        EXPECT_EQ(s.codes, "untouched") << c.what;
    }
    // 29 February of a leap year is a day like any other.
    auto leap = good;
    // Bytes 26 and 27 hold the second day, so 29 February follows 2 January and the order still
    // holds.
    leap[6 + 18 + 2] = uint8_t(encodeDayDate(29, 2, 2020) & 0xff);
    leap[6 + 18 + 3] = uint8_t(encodeDayDate(29, 2, 2020) >> 8);
    MarketSlot fine;
    EXPECT_TRUE(decodePriceFile(leap, fine));
    // Zero lengths everywhere are fine.
    MarketSlot zero;
    zero.codes = padCode("^Z") + padCode("A");
    zero.series = {{}, {}};
    MarketSlot back;
    ASSERT_TRUE(decodePriceFile(encodePriceFile(zero), back));
    // The number of series comes from the codes, so both come back even though they are empty.
    EXPECT_EQ(back.series.size(), 2u);
    EXPECT_TRUE(back.series[1].empty());
}

class SaveAndUndo : public testing::Test {
  protected:
    test::TempDir dir;
    MarketStore store;
    ScriptedPrompts prompts;

    void SetUp() override
    {
        store.known.push_back({padCode("AB"), "AB", true});
        store.slots.push_back(twoShareSlot());
        store.slots[0].key = 0;
        // The flag starts out set, so that a save which clears it can be told from one that does
        // nothing.
        store.slots[0].modified = true;
    }
    bool exists(const char* name) { return fs::exists(dir / name); }
};

TEST_F(SaveAndUndo, SavingMovesTheGenerations)
{
    ASSERT_TRUE(savePriceFile(store, dir.path(), "AB", 0).ok);
    EXPECT_TRUE(exists("AB.mkt"));
    // The first save finds no earlier file that could become the backup.
    EXPECT_FALSE(exists("AB.bak"));
    EXPECT_FALSE(exists("AB.tmp"));
    EXPECT_FALSE(store.slots[0].modified);
    auto first = fileBytes(dir / "AB.mkt");
    EXPECT_EQ(first, encodePriceFile(store.slots[0]));

    // The flag is not set here, so the second save also shows that savePriceFile() writes the slot
    // whatever the flag says.
    store.slots[0].series[1][0] = 2.0f;
    ASSERT_TRUE(savePriceFile(store, dir.path(), "AB", 0).ok);
    EXPECT_EQ(fileBytes(dir / "AB.bak"), first);
    EXPECT_EQ(fileBytes(dir / "AB.mkt"), encodePriceFile(store.slots[0]));
}

TEST_F(SaveAndUndo, AFailedWriteChangesNothingOnDiskAndIsReported)
{
    ASSERT_TRUE(savePriceFile(store, dir.path(), "AB", 0).ok);
    auto before = fileBytes(dir / "AB.mkt");
    store.slots[0].modified = true;
    fs::create_directory(dir / "AB.tmp"); // the temporary file cannot be created
    SaveResult r = savePriceFile(store, dir.path(), "AB", 0);
    EXPECT_FALSE(r.ok);
    // The message names the file the user knows, not the temporary one that failed.
    EXPECT_NE(r.error.find("AB.mkt"), std::string::npos);
    // The change is still unsaved, so the flag must stay set for a later attempt.
    EXPECT_TRUE(store.slots[0].modified);
    EXPECT_EQ(fileBytes(dir / "AB.mkt"), before);
    // No backup has appeared, which shows that the old file is moved only after the new one has
    // been written.
    EXPECT_FALSE(exists("AB.bak"));
}

TEST_F(SaveAndUndo, AMarketThatWouldNotReadBackIsNotWritten)
{
    ASSERT_TRUE(savePriceFile(store, dir.path(), "AB", 0).ok);
    const auto before = fileBytes(dir / "AB.mkt");
    struct Row {
        const char* why;
        // Each function spoils one property of a valid slot, and the expected message gives the
        // matching reason.
        std::function<void(MarketSlot&)> spoil;
    } rows[] = {
        {"its days are not dates in ascending order", [](MarketSlot& s) { std::swap(s.days[0], s.days[1]); }},
        {"its days are not dates in ascending order", [](MarketSlot& s) { s.days[1] = encodeDayDate(3, 13, 2020); }},
        {"its delisted block is larger than its shares", [](MarketSlot& s) { s.delisted = 2; }},
        {"a series is longer than the day list", [](MarketSlot& s) { s.series[1].assign(3, 1.0f); }},
    };
    for (const Row& r : rows) {
        MarketSlot& s = store.slots[0];
        // The slot is rebuilt for each row, since the row before has spoiled it. The key and the
        // flag must be set again because the assignment replaces the whole slot.
        s = twoShareSlot();
        s.key = 0;
        s.modified = true;
        r.spoil(s);
        const SaveResult saved = savePriceFile(store, dir.path(), "AB", 0);
        EXPECT_FALSE(saved.ok) << r.why;
        EXPECT_EQ(saved.error, std::string("Could not save AB.mkt: ") + r.why + ".");
        EXPECT_TRUE(s.modified);
        EXPECT_EQ(fileBytes(dir / "AB.mkt"), before) << r.why;
    }
}

TEST_F(SaveAndUndo, LoadingTheBackupMarksTheMarketModified)
{
    ASSERT_TRUE(savePriceFile(store, dir.path(), "AB", 0).ok);
    // Renaming the file leaves a backup without a current file.
    fs::rename(dir / "AB.mkt", dir / "AB.bak");
    ASSERT_TRUE(getPricesFile(store, dir.path(), "AB", 0, PriceFileKind::Backup));
    // The loaded data does not match any current file, so it counts as unsaved.
    EXPECT_TRUE(store.slots[0].modified);
    // Saving it writes the current file and leaves no backup.
    ASSERT_TRUE(savePriceFile(store, dir.path(), "AB", 0).ok);
    EXPECT_TRUE(exists("AB.mkt"));
    EXPECT_FALSE(exists("AB.bak"));
    EXPECT_FALSE(getPricesFile(store, dir.path(), "AB", 0, PriceFileKind::Backup));
}

TEST_F(SaveAndUndo, UndoSwitchesBetweenTheTwoGenerations)
{
    ASSERT_TRUE(saveModifiedMarkets(store, dir.path()).empty());
    store.slots[0].series[1][0] = 2.0f;
    store.slots[0].modified = true;
    // After this second save the backup holds 1.5 and the current file 2.0, which are the two
    // values Undo switches between below.
    ASSERT_TRUE(saveModifiedMarkets(store, dir.path()).empty());

    // Not modified: Undo steps back to the backup and marks the market modified.
    EXPECT_TRUE(undoMarkets(store, dir.path(), prompts).empty());
    // The modified flag decides the direction: a clear flag leads to the backup, and loading that
    // sets the flag, so the next Undo goes back to the current file.
    EXPECT_EQ(store.slots[0].series[1][0], 1.5f);
    EXPECT_TRUE(store.slots[0].modified);
    // Modified: Undo returns to the current file.
    EXPECT_TRUE(undoMarkets(store, dir.path(), prompts).empty());
    EXPECT_EQ(store.slots[0].series[1][0], 2.0f);
    EXPECT_FALSE(store.slots[0].modified);
    EXPECT_TRUE(prompts.errors.empty());

    // Without a backup, Undo reloads the current file and names the market:
    // it has no earlier saved version yet, which is no damage.
    fs::remove(dir / "AB.bak");
    store.slots[0].series[1][0] = 9.0f;
    EXPECT_EQ(undoMarkets(store, dir.path(), prompts), std::vector<std::string>{"AB"});
    // The 9.0 was written without setting the flag, so Undo first looks for the backup and then
    // falls back to the current file with 2.0.
    EXPECT_EQ(store.slots[0].series[1][0], 2.0f);
    EXPECT_TRUE(prompts.errors.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "There is no earlier saved version of the following indices yet: AB");

    // A backup that cannot be read is damage, and is reported as such.
    prompts.messages.clear();
    {
        std::ofstream bad(dir / "AB.bak", std::ios::binary);
        // Two bytes cannot even hold the three counts, so the file exists but cannot be read. Here
        // the text goes to errors, while a missing backup is reported through messages.
        bad << "xx";
    }
    EXPECT_EQ(undoMarkets(store, dir.path(), prompts), std::vector<std::string>{"AB"});
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0],
              "The alternate price files for the following indices are damaged or cannot be found: AB");

    // A market never saved (made by an import) has no file at all: no
    // earlier version either, and its data stays.
    prompts.errors.clear();
    fs::remove(dir / "AB.bak");
    fs::remove(dir / "AB.mkt");
    store.slots[0].series[1][0] = 7.0f;
    // With the flag set Undo wants the current file, which does not exist either. The slot holds
    // the only copy of the data, so both the price and the flag must stay as they are.
    store.slots[0].modified = true;
    EXPECT_EQ(undoMarkets(store, dir.path(), prompts), std::vector<std::string>{"AB"});
    EXPECT_EQ(store.slots[0].series[1][0], 7.0f);
    EXPECT_TRUE(store.slots[0].modified);
    EXPECT_TRUE(prompts.errors.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "There is no earlier saved version of the following indices yet: AB");
}

TEST_F(SaveAndUndo, SavedDelistedCountReadsBack)
{
    store.slots[0].delisted = 1;
    ASSERT_TRUE(savePriceFile(store, dir.path(), "AB", 0).ok);
    // The count is changed in memory after saving, so the 1 checked below can come only from the
    // file.
    store.slots[0].delisted = 0;
    ASSERT_TRUE(getPricesFile(store, dir.path(), "AB", 0, PriceFileKind::Current));
    EXPECT_EQ(store.slots[0].delisted, 1);
    // Loading the current file leaves the market unmodified, unlike loading the backup.
    EXPECT_FALSE(store.slots[0].modified);
}

} // namespace
} // namespace trendmill
