#include "ImportFixture.h"
#include "SimpleOneDayImport.h"
#include "importexport/OneDayFile.h"

#include <bit>
#include <deque>

namespace trendmill::test {
namespace {

using OneDayImport = ImportFixture;

// A one-day file: a header and one line per symbol.
std::string dayFile(const std::vector<std::pair<std::string, float>>& prices)
{
    std::string text = "Symbol,Date,Close,Volume\r\n";
    for (const auto& [code, price] : prices) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", double(price));
        text += code + ",x," + buf + ",100\r\n";
    }
    return text;
}

TEST_F(OneDayImport, FillsInAnExistingDayAndAddsNewSharesWithZeroElsewhere)
{
    addMarket("XYZ", {march(12), march(13), march(14)},
              {{"^XYZ", {100, 101, 102}}, {"AA", {10, 11, 12}}, {"BB", {20, 21, 22}}});
    ImportResult r = run({write("XYZ_20080313.csv", dayFile({{"AA", 15}, {"NEW", 4}}))});
    const MarketSlot& s = slotOf("XYZ");
    EXPECT_EQ(s.days, (std::vector<DayDate>{march(12), march(13), march(14)}));
    EXPECT_EQ(seriesOf("XYZ", "AA"), (std::vector<float>{10, 15, 12}));
    EXPECT_EQ(seriesOf("XYZ", "BB"), (std::vector<float>{20, 21, 22})); // not in the file: untouched
    EXPECT_EQ(seriesOf("XYZ", "NEW"), (std::vector<float>{0, 4, 0}));
    // The index: every share's price that day over the file's two data lines.
    EXPECT_EQ(seriesOf("XYZ", "^XYZ"), (std::vector<float>{100, (15.0f + 21.0f + 4.0f) / 2, 102}));
    EXPECT_TRUE(s.modified);
    EXPECT_EQ(r.changedSlots, std::vector<int>{0});
    EXPECT_TRUE(prompts.questions.empty());
}

TEST_F(OneDayImport, PlacesTheDayInTheDayList)
{
    struct Case {
        int day;
        std::vector<DayDate> days;
        std::vector<float> aa;
        bool changed;
    } cases[] = {
        // After the last day: the oldest day drops out, the list keeps its length.
        {17, {march(11), march(13), march(17)}, {11, 12, 30}, true},
        // Between two days: the oldest drops out, the earlier days move down.
        {12, {march(11), march(12), march(13)}, {11, 30, 12}, true},
        // Before the first day: passed over without a word.
        {7, {march(10), march(11), march(13)}, {10, 11, 12}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        MarketStore fresh;
        store = fresh;
        prompts = ScriptedPrompts();
        addMarket("XYZ", {march(10), march(11), march(13)}, {{"^XYZ", {1, 1, 1}}, {"AA", {10, 11, 12}}});
        char name[32];
        std::snprintf(name, sizeof name, "XYZ_200803%02d.csv", c.day);
        ImportResult r = run({write(name, dayFile({{"AA", 30}}))});
        EXPECT_EQ(slotOf("XYZ").days, c.days);
        EXPECT_EQ(seriesOf("XYZ", "AA"), c.aa);
        EXPECT_EQ(slotOf("XYZ").modified, c.changed);
        EXPECT_EQ(r.changedSlots.size(), c.changed ? 1u : 0u);
        EXPECT_TRUE(prompts.errors.empty());
        EXPECT_TRUE(prompts.messages.empty());
    }
}

TEST_F(OneDayImport, ASharePassedOverOnANewDayCarriesItsPriceForward)
{
    addMarket("XYZ", {march(12), march(13)}, {{"^XYZ", {1, 1}}, {"AA", {10, 11}}, {"BB", {20, 21}}});
    run({write("XYZ_20080314.csv", dayFile({{"AA", 12}}))});
    EXPECT_EQ(seriesOf("XYZ", "BB"), (std::vector<float>{21, -21}));
    // No last price: regrouped into the delisted block.
    EXPECT_EQ(slotOf("XYZ").delisted, 1);
}

TEST_F(OneDayImport, ShortSeriesAreReachedByMarketDay)
{
    // BB joined on the 12th: its series covers the last two days only.
    const std::vector<Share> shares{{"^XYZ", {1, 1, 1, 1}}, {"AA", {1, 2, 3, 4}}, {"BB", {30, 40}}};
    struct Case {
        int day;
        std::vector<std::pair<std::string, float>> file;
        std::vector<float> aa, bb, index;
    } cases[] = {
        {12, {{"AA", 5}, {"BB", 50}}, {1, 2, 5, 4}, {50, 40}, {1, 1, 27.5f, 1}},
        // A price before its first element extends the series back, with no price between.
        {9, {{"BB", 7}}, {1, 2, 3, 4}, {7, 0, 30, 40}, {8, 1, 1, 1}},
        // A new last day: BB grows by one element instead of losing its oldest.
        {14, {{"AA", 6}}, {2, 3, 4, 6}, {30, 40, -40}, {1, 1, 1, 46}},
        // A new day before BB's first one leaves BB as it is.
        {11, {{"AA", 9}}, {2, 9, 3, 4}, {30, 40}, {1, 9, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        MarketStore fresh;
        store = fresh;
        addMarket("XYZ", {march(9), march(10), march(12), march(13)}, shares);
        char name[32];
        std::snprintf(name, sizeof name, "XYZ_200803%02d.csv", c.day);
        run({write(name, dayFile(c.file))});
        EXPECT_EQ(seriesOf("XYZ", "AA"), c.aa);
        EXPECT_EQ(seriesOf("XYZ", "BB"), c.bb);
        EXPECT_EQ(seriesOf("XYZ", "^XYZ"), c.index); // each share's price of that very day
    }
}

TEST_F(OneDayImport, AMarketWithoutDaysStartsItsDayListWithTheFile)
{
    // A new market named by the file, and a ticked market that has a slot but nothing in it.
    addKnown("AAA", "North Alpha (AAA)", false);
    addMarket("EMP", {}, {});
    const std::string text = "symbol,date,close,volume\nAA,x,2,1\nBB,x,4,1";
    ImportResult r = run({write("XYZ_20080314.csv", text), write("EMP_20080314.csv", text)});
    for (const char* market : {"XYZ", "EMP"}) {
        SCOPED_TRACE(market);
        const MarketSlot& s = slotOf(market);
        EXPECT_EQ(s.days, std::vector<DayDate>{march(14)});
        EXPECT_EQ(s.codes, padCode(std::string("^") + market) + padCode("AA") + padCode("BB"));
        EXPECT_EQ(s.series, (std::vector<PriceSeries>{{3}, {2}, {4}}));
    }
    EXPECT_EQ(store.known[2].code, padCode("XYZ"));
    EXPECT_TRUE(r.marketsListChanged);
}

TEST_F(OneDayImport, AFileWithoutDataLinesChangesNothingAndSaysSo)
{
    addMarket("XYZ", {march(12)}, {{"^XYZ", {1}}, {"AA", {10}}});
    const MarketSlot before = store.slots[0];
    run({write("XYZ_20080313.csv", "Symbol,Date,Close,Volume\r\n")});
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "The file named XYZ_20080313.csv holds no prices, so nothing was imported from it.");
    EXPECT_EQ(store.slots[0].days, before.days);
    EXPECT_EQ(store.slots[0].series, before.series);
    EXPECT_FALSE(store.slots[0].modified);
}

TEST_F(OneDayImport, BadFilesAreNotRecognized)
{
    addMarket("XYZ", {march(12)}, {{"^XYZ", {1}}, {"AA", {10}}});
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"XYZ_20081332.csv", dayFile({{"AA", 1}})}, // no such day
        {"XYZ_2008.csv", dayFile({{"AA", 1}})},     // no day at all
        {"XYZ_20080313.csv", "AA,1\n"},             // too few fields
        {"XYZ_20080313.csv", std::string("AA,x,1,2\n\0\0", 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts = ScriptedPrompts();
        run({write(c.name, c.text)});
        ASSERT_EQ(prompts.errors.size(), 1u);
        EXPECT_EQ(prompts.errors[0],
                  std::string("The file named ") + c.name + " is not recognized as a valid price file.");
        EXPECT_EQ(store.slots[0].days.size(), 1u);
        EXPECT_FALSE(store.slots[0].modified);
    }
}

// A market of the index and 99 shares priced i on the 12th and 13th, and a
// file for the 14th in which `unchanged` shares keep their price.
class HolidayCheck : public ImportFixture {
  protected:
    void makeMarket(std::vector<DayDate> days)
    {
        std::vector<Share> shares{{"^XYZ", std::vector<float>(days.size(), 1000)}};
        for (int i = 1; i < 100; ++i)
            shares.push_back({"S" + std::to_string(i), std::vector<float>(days.size(), float(i))});
        addMarket("XYZ", std::move(days), shares);
    }
    std::string file(int unchanged, float changedBy = 0.5f)
    {
        std::vector<std::pair<std::string, float>> prices;
        for (int i = 1; i < 100; ++i)
            prices.push_back({"S" + std::to_string(i), float(i) + (i <= unchanged ? 0 : changedBy)});
        return dayFile(prices);
    }
};

TEST_F(HolidayCheck, AsksWhenMoreThanThreeQuartersAreUnchanged)
{
    // The index series, which the file does not name, counts as unchanged too.
    for (int shares : {75, 74}) {
        SCOPED_TRACE(shares);
        MarketStore fresh;
        store = fresh;
        prompts = ScriptedPrompts();
        makeMarket({march(12), march(13)});
        run({write("XYZ_20080314.csv", file(shares))});
        if (shares + 1 == 76) {
            ASSERT_EQ(prompts.questions.size(), 1u);
            EXPECT_EQ(prompts.questions[0].text,
                      "The day 14-Mar-08 seems to be a holiday for the XYZ market. Do you want to keep it?");
            EXPECT_EQ(prompts.questions[0].buttons, Buttons::YesNo);
        } else {
            EXPECT_TRUE(prompts.questions.empty());
        }
        EXPECT_EQ(slotOf("XYZ").days.back(), march(14)); // kept
    }
}

TEST_F(HolidayCheck, NoToTheNewDayLeavesTheMarketExactlyAsItWas)
{
    makeMarket({march(11), march(12), march(14)});
    const MarketSlot before = store.slots[0];
    prompts.answers = {Answer::No};
    std::string text = file(99);
    text += "NEWCO,x,5,1\r\n";
    ImportResult r = run({write("XYZ_20080313.csv", text)});
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_NE(prompts.questions[0].text.find("The day 13-Mar-08 seems"), std::string::npos);
    const MarketSlot& s = store.slots[0];
    EXPECT_EQ(s.codes, before.codes); // no new share
    EXPECT_EQ(s.days, before.days);
    EXPECT_EQ(s.series, before.series);
    EXPECT_FALSE(s.modified);
    EXPECT_TRUE(r.changedSlots.empty());
}

TEST_F(HolidayCheck, NoToTheFollowingDayPutsTheNewDayInItsPlace)
{
    makeMarket({march(11), march(12), march(14)});
    for (int i = 1; i < 100; ++i) // the 12th differs from the other days
        store.slots[0].series[size_t(i)][1] = float(i) + 7;
    prompts.answers = {Answer::No};
    ImportResult r = run({write("XYZ_20080313.csv", file(99) + "NEWCO,x,5,1\r\n")});
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text,
              "The day 14-Mar-08 seems to be a holiday for the XYZ market. Do you want to keep it?");
    const MarketSlot& s = store.slots[0];
    EXPECT_EQ(s.days, (std::vector<DayDate>{march(11), march(12), march(13)}));
    EXPECT_EQ(seriesOf("XYZ", "S5"), (std::vector<float>{5, 12, 5}));
    EXPECT_EQ(seriesOf("XYZ", "NEWCO"), (std::vector<float>{0, 0, 5}));
    EXPECT_EQ(seriesOf("XYZ", "^XYZ"), (std::vector<float>{1000, 1000, 1000})); // not averaged
    EXPECT_TRUE(s.modified);
    EXPECT_EQ(r.changedSlots, std::vector<int>{0});
}

TEST_F(HolidayCheck, BothQuestionsComeInOrder)
{
    makeMarket({march(11), march(12), march(14)});
    prompts.answers = {Answer::Yes, Answer::Yes};
    run({write("XYZ_20080313.csv", file(99))});
    ASSERT_EQ(prompts.questions.size(), 2u);
    EXPECT_NE(prompts.questions[0].text.find("13-Mar-08"), std::string::npos);
    EXPECT_NE(prompts.questions[1].text.find("14-Mar-08"), std::string::npos);
    EXPECT_EQ(store.slots[0].days, (std::vector<DayDate>{march(12), march(13), march(14)}));
}

TEST_F(OneDayImport, ChecksTheMarketSuffix)
{
    const std::vector<Share> lse{{"^LSE", {100}}, {"VOD.L", {120}}, {"BARC.L", {300}}};
    // Symbols with the market's suffix are used as they stand; a new one is added.
    addMarket("LSE", {march(13)}, lse);
    run({fixture("LSE_20080314.csv")});
    EXPECT_EQ(slotOf("LSE").codes, padCode("^LSE") + padCode("VOD.L") + padCode("BARC.L") + padCode("NEW.L"));
    EXPECT_EQ(seriesOf("LSE", "VOD.L"), std::vector<float>{125.5f});

    // Symbols without a suffix get the market's.
    MarketStore fresh;
    store = fresh;
    addMarket("LSE", {march(13)}, lse);
    run({write("LSE_20080314.csv", dayFile({{"VOD", 121}, {"BARC", 301}}))});
    EXPECT_EQ(slotOf("LSE").shareCount(), 3);
    EXPECT_EQ(seriesOf("LSE", "BARC.L"), std::vector<float>{301});

    // Another market's suffix is refused, and no further file is processed.
    store = fresh;
    addMarket("LSE", {march(13)}, lse);
    ImportResult r = run({fixture("LSE_20080317.csv"), fixture("LSE_20080314.csv")});
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0],
              "The file LSE_20080317.csv cannot be imported into index LSE as it belongs to a different market.");
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(slotOf("LSE").days, std::vector<DayDate>{march(13)});
}

TEST(MarketSuffix, HoldsOnlyWhenEveryShareEndsWithIt)
{
    struct Case {
        std::vector<std::string> codes;
        const char* suffix;
    } cases[] = {
        {{"^L", "VOD.L", "BARC.L"}, ".L"},
        {{"^P", "BNP.PA", "AI.PA"}, ".PA"},
        {{"^L", "VOD.L", "BNP.PA"}, ""},
        {{"^L", "VOD", "BARC.L"}, ""},
        {{"^L", "ABCDEFG.L"}, ""}, // the "." is beyond the seventh character
        {{"^L"}, ""},
    };
    for (const Case& c : cases) {
        MarketSlot s;
        for (const auto& code : c.codes)
            s.codes += padCode(code);
        EXPECT_EQ(marketSuffix(s), c.suffix) << c.codes[1 % c.codes.size()];
    }
}

TEST_F(OneDayImport, AHighlightedLineChoosesTheMarketAndKeepsOutNewShares)
{
    addMarket("AAA", {march(13)}, {{"^AAA", {1}}, {"AA", {1}}});
    addMarket("BBB", {march(13)}, {{"^BBB", {1}}, {"BB", {2}}});
    const std::string text = dayFile({{"BB", 3}, {"NEW", 4}});

    // Line 1 highlighted: the file goes to BBB whatever its name says; NEW is passed over.
    run({write("ZZZ_20080313.csv", text)}, 1);
    EXPECT_EQ(seriesOf("BBB", "BB"), std::vector<float>{3});
    EXPECT_EQ(slotOf("BBB").shareCount(), 2);
    EXPECT_EQ(store.keyOfMarket(padCode("ZZZ")), -1);

    // Line 0 highlighted: the file name chooses the market, and new shares are still kept out.
    run({write("BBB_20080313.csv", dayFile({{"BB", 5}, {"NEW", 4}}))}, 0);
    EXPECT_EQ(seriesOf("BBB", "BB"), std::vector<float>{5});
    EXPECT_EQ(slotOf("BBB").shareCount(), 2);

    // A highlighted market that is not loaded.
    addKnown("CCC", "CCC", false);
    ImportResult r = run({write("BBB_20080313.csv", text), write("BBB_20080313.csv", text)}, 2);
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0], "The CCC index must be ticked before price files can be imported into it.");
    EXPECT_TRUE(r.stopped);
}

TEST(OneDayFile, ReadsLinesEndedEitherWayAndTheLastWithoutALineFeed)
{
    OneDayFile file;
    ASSERT_EQ(parseOneDayFile("Code,DATE,Close,Vol\r\nAA,x,1.5,1\nBB,y,z,2.25,1\r\n\r\nCC,x,abc,1", file),
              ImportParse::Ok);
    const std::span<const OneDayLine> lines = file.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].symbol(), "AA");
    EXPECT_EQ(lines[0].price, 1.5f);
    EXPECT_EQ(lines[1].price, 2.25f); // the second-to-last field
    EXPECT_EQ(lines[2].symbol(), "CC");
    EXPECT_EQ(lines[2].price, 0.0f); // not a number
}

TEST(OneDayFile, ReadingAnotherFileKeepsNothingOfTheOneBefore)
{
    std::string large = "Symbol,Date,Close,Volume\n";
    for (int i = 0; i < 20000; ++i)
        large += "S" + std::to_string(i) + ",x,1.25,1\n";
    large += "\t,x,1,1\n";
    OneDayFile file;
    ASSERT_EQ(parseOneDayFile(large, file), ImportParse::Ok);
    ASSERT_EQ(file.size(), 20000u);
    EXPECT_EQ(file.refusedLines, std::vector<size_t>{20002});
    ASSERT_EQ(parseOneDayFile("BB.L,x,2.5,1\nCC,x,3,1\n", file), ImportParse::Ok);
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file.firstSymbol(), "BB.L");
    EXPECT_TRUE(file.refusedLines.empty());
    EXPECT_EQ(file.lines()[1].symbol(), "CC");
    EXPECT_EQ(file.lines()[1].price, 3.0f);

    OneDayFile moved = std::move(file);
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved.firstSymbol(), "BB.L");
    EXPECT_TRUE(file.empty()); // NOLINT(bugprone-use-after-move): a moved-from file is empty
    file.add("DD", 4);
    EXPECT_EQ(file.lines()[0].symbol(), "DD");
    EXPECT_EQ(parseOneDayFile("no fields\n", moved), ImportParse::NotRecognized);
    EXPECT_TRUE(moved.empty());
}

// The store update against the simple way (SimpleOneDayImport.h): markets and
// files in code order (the walk along both) and out of it (the look-ups), with
// shares named twice, held twice, not in the market or new, the index named
// (and its code held again by a share), symbols too long, a market suffix,
// short series, a delisted block, every place of the day, both answers to
// the holiday questions, and many files one after another into the same
// market; and whether the market is left grouped, against regrouping it.
TEST(OneDayUpdate, AgreesWithOneShareAtATime)
{
    uint32_t state = 5;
    auto below = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    auto chance = [&](uint32_t percent) { return below(100) < percent; };
    for (int round = 0; round < 3000; ++round) {
        const bool suffixed = chance(20);
        const std::string tail = suffixed ? ".L" : "";
        // Codes of every length from 1 to 9, the suffix included.
        auto code = [&](uint32_t range) {
            const uint32_t v = below(range);
            if (v % 11 == 0)
                return std::string(1, char('A' + v % 26));
            char buf[16];
            std::snprintf(buf, sizeof buf, "S%02u", v);
            return std::string(buf) + std::string(std::min<size_t>(v % 7, 6 - tail.size()), 'Z');
        };
        // The market: the index, then shares in code order or not; now and
        // then a long day list, whose series keep their prices outside the
        // series object.
        MarketStore store;
        store.known.push_back({padCode("XYZ"), "XYZ", true});
        store.resizeSlots(1);
        MarketSlot& s = store.slots[0];
        const int n = chance(10) ? 0 : 1 + int(below(chance(30) ? 40 : 8));
        for (int i = 0; i < n; ++i)
            s.days.push_back(march(2 + 2 * i));
        const int shares = n == 0 && chance(50) ? 0 : 1 + int(below(30));
        std::vector<std::string> codes;
        for (int i = 1; i < shares; ++i)
            codes.push_back(chance(6) ? "^XYZ" : code(40) + tail); // now and then the index code held again
        if (chance(60))
            std::sort(codes.begin(), codes.end());
        for (int i = 0; i < shares; ++i) {
            s.codes += padCode(i == 0 ? "^XYZ" : codes[size_t(i - 1)]);
            // Right-aligned series, some shorter than the day list.
            std::vector<float> series(size_t(chance(20) ? int(below(uint32_t(n) + 1)) : n));
            for (float& v : series)
                v = chance(10) ? 0.0f : float(int(below(50)) - 10) / 4;
            s.series.push_back(series);
        }
        if (shares > 1 && chance(30))
            s.delisted = uint16_t(below(uint32_t(shares)));

        // One file, or a few, or a long run of days one after another into
        // the same market (each series' room runs out on the way).
        MarketStore batched = store, simple = store;
        const int files = chance(5) ? 70 : 1 + int(below(3));
        for (int file = 0; file < files; ++file) {
            // The file: symbols of the market, new ones, the index, too long ones.
            const int count = 1 + int(below(30));
            std::vector<std::string> symbols;
            const bool withSuffix = suffixed && chance(50);
            for (int k = 0; k < count; ++k) {
                std::string symbol = chance(5) ? "^XYZ" : code(60);
                if (chance(3))
                    symbol = "TOOLONGCODE";
                symbols.push_back(symbol + (withSuffix && symbol[0] != '^' ? tail : ""));
                if (chance(10))
                    symbols.push_back(symbols.back()); // named twice
            }
            if (chance(60))
                std::sort(symbols.begin(), symbols.end());
            std::vector<simple::DayLine> lines;
            OneDayFile read;
            for (const std::string& symbol : symbols) {
                lines.push_back({symbol, chance(10) ? 0.0f : float(below(60)) / 4});
                read.add(symbol, lines.back().price);
            }
            const std::vector<DayDate>& days = simple.slots[0].days;
            DayDate day = march(1 + int(below(uint32_t(2 * n + 3))));
            if (files > 3 && !days.empty() && !chance(10))
                day = encodeDayDate(addDays(decodeDayDate(days.back()), 1 + long(below(2))));
            const bool highlighted = chance(15);
            std::deque<Answer> answers;
            for (int q = 0; q < 2; ++q)
                answers.push_back(chance(50) ? Answer::Yes : Answer::No);

            ScriptedPrompts batchedPrompts, simplePrompts;
            batchedPrompts.answers = simplePrompts.answers = answers;
            bool grouped = false;
            const OneDayOutcome a =
                importOneDay(batched, 0, day, read, highlighted, "XYZ_x.csv", batchedPrompts, &grouped);
            const OneDayOutcome b =
                simple::importOneDay(simple, 0, day, lines, highlighted, "XYZ_x.csv", simplePrompts);
            SCOPED_TRACE(round);
            SCOPED_TRACE(file);
            ASSERT_EQ(int(a), int(b));
            const MarketSlot &x = batched.slots[0], &y = simple.slots[0];
            ASSERT_EQ(x.codes, y.codes);
            ASSERT_EQ(x.days, y.days);
            ASSERT_EQ(x.modified, y.modified);
            ASSERT_EQ(x.series.size(), y.series.size());
            for (size_t i = 0; i < x.series.size(); ++i) {
                ASSERT_EQ(x.series[i].size(), y.series[i].size()) << i;
                for (size_t j = 0; j < x.series[i].size(); ++j)
                    ASSERT_EQ(std::bit_cast<uint32_t>(x.series[i][j]), std::bit_cast<uint32_t>(y.series[i][j])) << i;
            }
            // Told grouped exactly when the new last day leaves regrouping nothing to do.
            if (a == OneDayOutcome::Changed) {
                MarketSlot regrouped = x;
                regroupDelisted(regrouped);
                const bool same =
                    regrouped.codes == x.codes && regrouped.delisted == x.delisted && regrouped.series == x.series;
                ASSERT_EQ(grouped, x.days.back() == day && same);
            }
            ASSERT_EQ(batchedPrompts.errors, simplePrompts.errors);
            ASSERT_EQ(batchedPrompts.questions.size(), simplePrompts.questions.size());
            for (size_t q = 0; q < batchedPrompts.questions.size(); ++q)
                ASSERT_EQ(batchedPrompts.questions[q].text, simplePrompts.questions[q].text);
        }
    }
}

} // namespace
} // namespace trendmill::test
