/*
 * These tests pin down how window settings are packed into integer values, written to a store and
 * read back, and how colours and portfolio choices are turned into numbers. A map-backed store
 * stands in for the real one, so a test can remove or spoil a single named value between writing
 * and reading. The order in which the reader takes the values matters, because a missing or bad
 * one decides which later groups keep their defaults. The last test leaves the store aside and
 * works on a temporary folder of portfolio files and on plain index arithmetic.
 */
#include "settings/WindowSettings.h"

#include "portfolio/PortfolioSelector.h"
#include "settings/SettingsStore.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace trendmill {
namespace {

// A settings store over a map, as a text-based store or a typed one.
class MapStore : public SettingsStore {
  public:
    // The answer of keyExists() is independent of the map, so a test can hide the key without
    // touching its values.
    bool exists = true;
    // The transparent comparator lets find() take a string_view directly; erase() and operator[]
    // still need a std::string, hence the conversions below.
    std::map<std::string, StoredValue, std::less<>> values;

    bool keyExists() const override { return exists; }
    StoredValue value(std::string_view name) const override
    {
        auto it = values.find(name);
        // An unknown name yields a default StoredValue, whose kind is Missing, so the reader can
        // tell it from a stored zero or an empty text.
        return it == values.end() ? StoredValue{} : it->second;
    }
    void setInteger(std::string_view name, int32_t v) override
    {
        values[std::string(name)] = {StoredValue::Kind::Integer, v, {}};
    }
    void setText(std::string_view name, std::string_view v) override
    {
        values[std::string(name)] = {StoredValue::Kind::Text, 0, std::string(v)};
    }
    void remove(std::string_view name) override { values.erase(std::string(name)); }
    void setRaw(const std::string& name, const std::string& text) { values[name] = {StoredValue::Kind::Text, 0, text}; }
};

// The round trip can only notice a lost field if its value here differs from the default. A new
// setting therefore needs a line here with a non-default value that fits its bit field.
WindowSettings changedSettings()
{
    WindowSettings s;
    s.maximized = true;
    s.average1 = 499;
    s.average2 = 1;
    s.crossing = 99;
    s.rangeIndex = 7;
    s.width = 1234;
    s.height = 777;
    s.scopeIndex = 1;
    s.scope = true;
    s.indexOnly = true;
    s.rising = true;
    s.falling = false;
    s.recentCrossing = false;
    s.showGrid = false;
    s.simple = false;
    s.highLow = 99;
    s.colour1 = 42;
    s.colour2 = 21;
    s.highLowRangeIndex = 6;
    s.threshold = 999;
    s.testSimple = false;
    s.optimize = true;
    s.listTrades = true;
    s.spreadBet = true;
    s.clearResults = true;
    s.unadjusted = true;
    s.tradeTypeIndex = 2;
    s.testAverage1 = 498;
    s.testAverage2 = 3;
    s.margin = 9999;
    s.maxBet = 500;
    s.symbol = true;
    s.symbolIndex = 1;
    s.minBet = "2.5";
    s.spread = 999;
    s.portfolioIndex = 12;
    s.url = "http://prices.example:81";
    return s;
}

TEST(WindowSettings, BitLayoutsOfTheDefaults)
{
    WindowSettings s;
    // The shifts fix the room for each number: 27 starts at bit 1 and 87 at bit 10, which leaves
    // nine bits for each, so 499 still fits. The value at bit 19 has seven bits before the next
    // one at bit 26.
    EXPECT_EQ(encodeDefaults(s), (27u << 1) | (87u << 10) | (1u << 19) | (5u << 26));
    EXPECT_EQ(encodeFlags(s), (1u << 5) | (1u << 6) | (1u << 7));
    // 48 and 3 are the codes of pure red and pure blue, each six bits wide, as the colour test
    // below shows.
    EXPECT_EQ(encodeColours(s), 48u | (3u << 6) | (4u << 12) | (50u << 18));
    EXPECT_EQ(encodeBacktest(s), 1u | (1u << 8) | (200u << 17));
    EXPECT_EQ(encodeBetOptions(s), 250u | (20u << 16));
    EXPECT_EQ(encodeBetOptions2(s), 6u);
    EXPECT_EQ(encodeXy(844, 518), 844u | (518u << 16));

    s.highLow = 99;
    s.scope = true;
    // The high-low number sits above the eight flag bits, so shifting them away must give back 99
    // unchanged.
    EXPECT_EQ(encodeFlags(s) >> 8, 99u);
    EXPECT_EQ(encodeFlags(s) & 3u, 2u);
    s.portfolioIndex = 3;
    EXPECT_EQ(encodeBetOptions2(s), 6u | (3u << 10));
}

TEST(WindowSettings, EveryFieldSurvivesWritingAndReading)
{
    for (bool textStore : {false, true}) {
        MapStore store;
        const WindowSettings s = changedSettings();
        writeWindowSettings(store, s, kDefaultPriceServerUrl);
        // The integers become decimal text, so the second pass proves that the reader parses
        // numbers and does not insist on the Integer kind.
        if (textStore) // a store that keeps everything as text, as an INI file does
            for (auto& [name, v] : store.values)
                if (v.kind == StoredValue::Kind::Integer)
                    v = {StoredValue::Kind::Text, 0, std::to_string(v.integer)};
        SettingsReadResult r = readWindowSettings(store);
        EXPECT_TRUE(r.keyFound);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.settings, s) << (textStore ? "text store" : "typed store");
    }
}

TEST(WindowSettings, UrlIsStoredOnlyWhenItDiffersFromTheBuiltInOne)
{
    MapStore store;
    WindowSettings s;
    s.url = "http://other:1";
    writeWindowSettings(store, s, kDefaultPriceServerUrl);
    EXPECT_EQ(store.value("url").text, "http://other:1");
    s.url = kDefaultPriceServerUrl;
    // The second write has to remove the url left by the first one. Merely skipping it would bring
    // the old address back at the next reading.
    writeWindowSettings(store, s, kDefaultPriceServerUrl);
    EXPECT_EQ(store.value("url").kind, StoredValue::Kind::Missing);
}

// Reading stops at the first needed value that is missing or of the wrong
// type; values read before it stay, the rest keep their defaults.
TEST(WindowSettings, ReadingStopsAtAMissingOrWrongValue)
{
    struct Case {
        const char* name;
        const char* value; // nullptr: remove the value
        // Each flag tells whether one group is expected to be read, and one or more sample fields
        // stand for the group in the checks below.
        bool mainRead, coloursRead, backtestRead, betOptionsRead, minBetRead, betOptions2Read, urlRead;
    };
    // The first three rows show that "defaults", "flags" and "xy" count together: without "xy",
    // average1 keeps its default although its own value is intact. The number 99999999999 is
    // beyond the 32-bit range and so counts as a wrong value, like "abc".
    const Case cases[] = {
        {"defaults", nullptr, false, false, false, false, false, false, false},
        {"flags", "abc", false, false, false, false, false, false, false},
        {"xy", nullptr, false, false, false, false, false, false, false},
        {"colours", nullptr, true, false, true, true, true, true, true},     // optional: skipped
        {"colours", "1.5", true, false, false, false, false, false, false},  // wrong type: stop
        {"backtest", nullptr, true, true, false, false, false, false, true}, // the group is skipped
        {"betoptions", nullptr, true, true, true, false, false, false, false},
        {"betoptions", "99999999999", true, true, true, false, false, false, false},
        {"betoptions2", "x", true, true, true, true, true, false, false},
        {"url", nullptr, true, true, true, true, true, true, false},
    };
    const WindowSettings changed = changedSettings();
    const WindowSettings defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.value ? std::string(" = ") + c.value : " missing"));
        // A fresh store for each row keeps the damage of one row out of the next.
        MapStore store;
        writeWindowSettings(store, changed, kDefaultPriceServerUrl);
        if (c.value)
            store.setRaw(c.name, c.value);
        else
            store.remove(c.name);
        const WindowSettings got = readWindowSettings(store).settings;
        EXPECT_EQ(got.average1, c.mainRead ? changed.average1 : defaults.average1);
        EXPECT_EQ(got.highLow, c.mainRead ? changed.highLow : defaults.highLow);
        EXPECT_EQ(got.width, c.mainRead ? changed.width : defaults.width);
        EXPECT_EQ(got.threshold, c.coloursRead ? changed.threshold : defaults.threshold);
        EXPECT_EQ(got.testAverage2, c.backtestRead ? changed.testAverage2 : defaults.testAverage2);
        EXPECT_EQ(got.margin, c.betOptionsRead ? changed.margin : defaults.margin);
        EXPECT_EQ(got.minBet, c.minBetRead ? changed.minBet : defaults.minBet);
        EXPECT_EQ(got.spread, c.betOptions2Read ? changed.spread : defaults.spread);
        EXPECT_EQ(got.url, c.urlRead ? changed.url : defaults.url);
    }
}

TEST(WindowSettings, MissingKeyReadsNothing)
{
    MapStore store;
    store.exists = false;
    SettingsReadResult r = readWindowSettings(store);
    EXPECT_FALSE(r.keyFound);
    EXPECT_EQ(r.settings, WindowSettings{});
}

TEST(WindowSettings, ColourCodes)
{
    struct Case {
        Rgb colour;
        int code;
    };
    // Each channel takes two bits, red highest and blue lowest: 0 gives 0, 128 gives 1, 192 gives
    // 2, and the other values tried give 3. So {192, 128, 255} is 2 * 16 + 1 * 4 + 3 = 39, and {1,
    // 127, 200} is 63 just like white.
    const Case cases[] = {
        {{255, 0, 0}, 48},   {{0, 0, 255}, 3},      {{0, 0, 0}, 0},      {{255, 255, 255}, 63},
        {{128, 192, 0}, 24}, {{192, 128, 255}, 39}, {{1, 127, 200}, 63}, {{0, 128, 128}, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colourCode(c.colour), c.code)
            << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
    }
    // Only this direction can be exact, since several colours share one code.
    for (int code = 0; code < 64; ++code)
        EXPECT_EQ(colourCode(colourFromCode(code)), code);
    // The round trip would accept any channel value that codes to 3; these two lines fix it at
    // 255.
    EXPECT_EQ(colourFromCode(48), (Rgb{255, 0, 0}));
    EXPECT_EQ(colourFromCode(3), (Rgb{0, 0, 255}));
}

TEST(PortfolioSelector, NamesAndIndexes)
{
    test::TempDir dir;
    auto write = [&](const std::string& name, size_t size) {
        // The temporary stream closes at the end of the statement, so the full size is on disk
        // before the folder is read.
        std::ofstream(dir / name, std::ios::binary) << std::string(size, 'x');
    };
    write("Growth.dat", 100);
    write("Big.dat", 10000);
    write("Almost.dat", 9999);
    write("Income.bak", 10);
    write("notes.txt", 10);
    // The limit lies between 9999 and 10000 bytes, other extensions are left out, and the names
    // come back sorted and without ".dat".
    EXPECT_EQ(portfolioNamesInFolder(dir.path()), (std::vector<std::string>{"Almost", "Growth"}));

    // Entries: two portfolios and "[Add new portfolio]".
    EXPECT_EQ(initialPortfolioIndex(1, 3), 1);
    // Index 2 of 3 is the "add new" entry, which must not be chosen at the start, so it falls back
    // to 0 just as 7 does.
    EXPECT_EQ(initialPortfolioIndex(2, 3), 0);
    EXPECT_EQ(initialPortfolioIndex(7, 3), 0);
    EXPECT_EQ(initialPortfolioIndex(0, 1), 0);

    EXPECT_EQ(storedPortfolioIndex(1, 5), 1);
    // The same index 1 is kept with a second argument of 5 but becomes 0 with 2, and a negative
    // index becomes 0 as well.
    EXPECT_EQ(storedPortfolioIndex(1, 2), 0);
    EXPECT_EQ(storedPortfolioIndex(-1, 5), 0);
}

} // namespace
} // namespace trendmill
