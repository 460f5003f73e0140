/*
 * Imports price history files, one market per file, and checks the store, the import result and
 * the messages shown. A test fills the store through addKnown or addMarket where it needs earlier
 * markets, calls run with files from the fixtures or written on the spot, and looks the market up
 * by its code. Files are handled in the order given: a refused file ends the import but leaves the
 * work of earlier files in place.
 */
#include "ImportFixture.h"
#include "platform/posix/FileMark.h"
#include "store/PriceFile.h"

namespace trendmill::test {
namespace {

namespace fs = std::filesystem;

using HistoryImport = ImportFixture;

TEST_F(HistoryImport, ReadsEveryLayoutOldestDayFirst)
{
    struct Case {
        const char* file;
        bool unadjusted;
        const char* market;
        std::vector<DayDate> days;
        std::vector<float> prices;
    } cases[] = {
        // CR LF lines, Adj Close unless unadjusted prices are asked for.
        {"ABC.csv", false, "ABC", {march(12), march(13), march(14)}, {11.27f, 11.76f, 12.25f}},
        {"ABC.csv", true, "ABC", {march(12), march(13), march(14)}, {11.5f, 12.0f, 12.5f}},
        // Two-digit years: 09 is 2009, 99 is 1999.
        {"CLS.csv",
         false,
         "CLS",
         {encodeDayDate(5, 3, 1999), encodeDayDate(28, 2, 2000), encodeDayDate(5, 3, 2009)},
         {15.5f, 18.25f, 20.75f}},
        // No header, oldest first, the last line without a line feed.
        {"PLN.txt", false, "PLN", {march(13), march(14), march(17)}, {11.0f, 12.5f, 12.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MarketStore fresh;
        // An empty store for each case, so the imported market is always the first one and lands
        // in slot 0.
        store = fresh;
        ImportResult r = run({fixture(c.file)}, -1, c.unadjusted);
        const MarketSlot& s = slotOf(c.market);
        // A history file yields a single series, stored under the market's code without the "^" of
        // an index.
        EXPECT_EQ(s.codes, padCode(c.market));
        EXPECT_EQ(s.days, c.days);
        ASSERT_EQ(s.series.size(), 1u);
        EXPECT_EQ(s.series[0], c.prices);
        EXPECT_TRUE(s.modified);
        EXPECT_EQ(r.changedSlots, std::vector<int>{0});
        EXPECT_TRUE(r.refreshLists);
        EXPECT_TRUE(prompts.errors.empty());
    }
}

TEST_F(HistoryImport, FieldsAreCountedFromTheDate)
{
    // An extra field: Close is still the fifth field, and Adj Close runs to the end
    // of the line, which is then not a number.
    const std::string text = "Date,Open,High,Low,Close,Volume,Adj Close\n"
                             "2008-03-14,12,12.8,11.9,12.5,120400,12.25,x\n"
                             "2008-03-13,11,11.8,10.9,11.5,120400,11.25\n";
    // The adjusted price of 14 March is read as "12.25,x". It is no number and becomes 0 instead
    // of making the file invalid. The file has the newest day first, so that 0 ends up last in the
    // series.
    run({write("ABC.csv", text)});
    EXPECT_EQ(slotOf("ABC").series[0], (std::vector<float>{11.25f, 0.0f}));
    // Importing the same market again replaces its prices. The fifth field is now used, and the
    // extra field at the end of the line no longer matters.
    run({write("ABC.csv", text)}, -1, true);
    EXPECT_EQ(slotOf("ABC").series[0], (std::vector<float>{11.5f, 12.5f}));
}

TEST_F(HistoryImport, ANewMarketIsAppendedAfterTheKnownMarketsAndTicked)
{
    // Known but not loaded, so it takes a place in the known list and no slot. From here on the
    // two lists have different positions for the same market.
    addKnown("AAA", "North Alpha (AAA)", false);
    addMarket("BBB", {march(3)}, {{"^BBB", {100}}});
    ImportResult r = run({fixture("ABC.csv")});
    ASSERT_EQ(store.known.size(), 3u);
    EXPECT_EQ(store.known[2].code, padCode("ABC"));
    EXPECT_EQ(store.known[2].lineText, "ABC");
    EXPECT_TRUE(store.known[2].ticked);
    ASSERT_EQ(store.slotCount(), 2);
    // The key is the market's position in the known list: ABC is third there (key 2) but second
    // among the slots (slot 1).
    EXPECT_EQ(store.slots[1].key, 2);
    EXPECT_TRUE(r.marketsListChanged);
    EXPECT_TRUE(r.ticksChanged);
    EXPECT_EQ(r.changedSlots, std::vector<int>{1});
}

TEST_F(HistoryImport, ReplacesAnUntickedMarketFoundByItsCodeAndClearsItsMark)
{
    // An unticked market known from its read-only price file, with a delisted block.
    addKnown("abc", "abc", false);
    MarketSlot old;
    old.codes = padCode("^abc") + padCode("X") + padCode("Y");
    old.days = {march(3), march(4)};
    old.series = {{1, 2}, {0, 0}, {5, 6}};
    // Set to a value other than 0, so that a count left over from the replaced market would show
    // below.
    old.delisted = 1;
    const fs::path current = priceFilePath(dir.path(), "abc", PriceFileKind::Current);
    const std::vector<uint8_t> bytes = encodePriceFile(old);
    std::ofstream(current, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // This is the mark the import has to clear once the market is ticked again.
    ASSERT_TRUE(setReadOnly(current, true));

    ImportResult r = run({fixture("ABC.csv")}); // "ABC" matches "abc", letter case ignored
    EXPECT_FALSE(r.marketsListChanged);
    EXPECT_EQ(store.known.size(), 1u);
    EXPECT_TRUE(store.known[0].ticked);
    EXPECT_FALSE(isReadOnly(current));
    // The market was not loaded before, so its slot is looked up through its position in the known
    // list.
    const MarketSlot& s = store.slots[size_t(store.slotOfMarket(0))];
    // The known spelling "abc" wins over the "ABC" of the file name, which keeps the code in step
    // with the price file on disk.
    EXPECT_EQ(s.codes, padCode("abc"));
    EXPECT_EQ(s.days.size(), 3u);
    EXPECT_EQ(s.delisted, 0); // one share left: no delisted block
}

TEST_F(HistoryImport, AMarketOfTheMarketsListIsNotDuplicated)
{
    // Its line shows a longer text, but the code is the same market.
    addMarket("ABC", {march(3)}, {{"^ABC", {100}}, {"S1", {5}}});
    // Matching goes by the code, so this text must neither prevent the match nor lead to a second
    // entry.
    store.known[0].lineText = "North Alpha Beta Cap (ABC)";
    run({fixture("ABC.csv")});
    EXPECT_EQ(store.known.size(), 1u);
    EXPECT_EQ(store.slotCount(), 1);
    // The three days of the file take the place of the single day held before.
    EXPECT_EQ(store.slots[0].days.size(), 3u);
}

TEST_F(HistoryImport, ABadFileChangesNothingAndEndsTheImport)
{
    struct Case {
        const char* name;
        // A std::string and not a plain literal, because one row contains a zero byte at which a
        // literal would be cut off. Its length of 16 covers 12 characters, three control bytes and
        // the terminator of the literal.
        std::string text;
    } cases[] = {
        {"ABC.csv", "Date,Open,High,Low,Close,Volume,Adj Close\r\n2008-13-14,1,2,3,4,5,6\r\n"}, // month 13
        {"ABC.csv", "Date,Open,High,Low,Close,Volume\n5-Mrz-09,1,2,3,4,5\n"},                   // month text
        {"ABC.csv", "03/1x/2008,12\n"},                                                         // not a number
        {"ABC.csv", "00/14/2008,12\n"},                                                         // month 0
        {"ABC.csv", "03/14/2008\n"},                                                            // too short
        {"ABC.csv", std::string("03/14/2008,1\0\x01\x02", 16)},                                 // not text
        {"ABC.csv", "03/14/2008,12\n03/13/2008,11\n"},                                          // days out of order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MarketStore fresh;
        store = fresh;
        prompts = ScriptedPrompts();
        addMarket("ABC", {march(3)}, {{"ABC", {7}}});
        // A copy, not a reference: a reference would follow any change the import made, and the
        // comparison would prove nothing.
        const MarketSlot before = store.slots[0];
        // The second file is valid and is there only to show that the import stops at the first.
        ImportResult r = run({write(c.name, c.text), fixture("CLS.csv")});
        ASSERT_EQ(prompts.errors.size(), 1u);
        EXPECT_EQ(prompts.errors[0],
                  std::string("The file named ") + c.name + " is not recognized as a valid price file.");
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(store.slots[0].days, before.days);
        EXPECT_EQ(store.slots[0].series, before.series);
        EXPECT_FALSE(store.slots[0].modified);
        // -1 means that the store knows no market with this code.
        EXPECT_EQ(store.keyOfMarket(padCode("CLS")), -1); // the next file was not processed
    }
    // A line too short for the adjusted layout.
    MarketStore fresh;
    store = fresh;
    prompts = ScriptedPrompts();
    run({fixture("SHORT.csv")});
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0], "The file named SHORT.csv is not recognized as a valid price file.");
    // A refused file must not leave behind an empty entry for its new market.
    EXPECT_TRUE(store.known.empty());
}

TEST_F(HistoryImport, KeepsWhatEarlierFilesDidWhenALaterOneFails)
{
    // Z has a price of 3 on the first day and 0 on the last, so it counts as delisted once the
    // shares are regrouped.
    addMarket("BBB", {march(3), march(4)}, {{"^BBB", {1, 1}}, {"Z", {3, 0}}});
    // Set by hand, because regrouping looks at modified markets and none of the files touches BBB.
    store.slots[0].modified = true;
    // One good file, one bad one and one that must not be reached.
    ImportResult r = run({fixture("ABC.csv"), write("BAD.csv", "garbage\n"), fixture("CLS.csv")});
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(slotOf("ABC").days.size(), 3u);
    EXPECT_EQ(store.keyOfMarket(padCode("CLS")), -1);
    // Modified markets are regrouped all the same: Z has no last price.
    EXPECT_EQ(slotOf("BBB").delisted, 1);
    EXPECT_TRUE(r.refreshLists);
}

TEST_F(HistoryImport, FileNamesThatGiveNoUsableCodeAreRefused)
{
    // Ten characters, one more than allowed; a name with a space; and two names with nothing
    // usable before the ending.
    for (const char* name : {"ABCDEFGHIJ.csv", "my prices.csv", "..csv", ".csv"}) {
        SCOPED_TRACE(name);
        prompts = ScriptedPrompts();
        // The content is a valid record, so only the name can be the reason for the refusal.
        ImportResult r = run({write(name, "03/14/2008,12\n")});
        ASSERT_EQ(prompts.errors.size(), 1u);
        EXPECT_EQ(prompts.errors[0], std::string("The file named ") + name +
                                         " cannot be imported, as its name does not give a valid market code "
                                         "(1 to 9 characters, no spaces or slashes).");
        EXPECT_TRUE(r.stopped);
        EXPECT_TRUE(store.known.empty());
    }
}

TEST_F(HistoryImport, AFileWithoutRecordsChangesNothingAndSaysSo)
{
    addMarket("ABC", {march(3)}, {{"ABC", {7}}});
    ImportResult r = run({write("ABC.csv", "Date,Open,High,Low,Close,Volume,Adj Close\r\n"), fixture("PLN.txt")});
    // An empty history is told as a message and not as an error, and unlike a refused file it does
    // not end the import.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "The file named ABC.csv holds no prices, so nothing was imported from it.");
    EXPECT_TRUE(prompts.errors.empty());
    EXPECT_EQ(store.slots[0].days.size(), 1u);
    // The market must not count as changed, or it would look as if it had new prices to save.
    EXPECT_FALSE(store.slots[0].modified);
    EXPECT_EQ(slotOf("PLN").days.size(), 3u); // the next file is imported
    EXPECT_FALSE(r.stopped);
}

TEST_F(HistoryImport, AFileThatCannotBeReadIsReported)
{
    ImportResult r = run({dir / "missing.csv"});
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0], "The file named missing.csv could not be read.");
    EXPECT_TRUE(r.stopped);
    // The import stopped before it changed a market, so there is nothing to redraw.
    EXPECT_FALSE(r.refreshLists);
}

} // namespace
} // namespace trendmill::test
