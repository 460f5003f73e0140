/*
 * Exports markets to CSV files in a temporary folder and compares the text written, the split into
 * parts and the errors shown. makeMarket fills the store with prices that give away their share
 * number, so a column in the wrong place is noticed. The last test leaves files aside and holds
 * the export's number format against that of the price display.
 */
#include "importexport/PriceExport.h"
#include "store/PriceText.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace trendmill::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Cuts at CR LF and drops it. For "a\r\nb\r\n" start moves from 0 to 3 to 6, the size of the text;
// a last line without CR LF would leave start short of the size and fail the check.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

// The date is the first column, so the number of commas equals the number of price columns in the
// line.
size_t commas(const std::string& line)
{
    return size_t(std::count(line.begin(), line.end(), ','));
}

class Export : public testing::Test {
  protected:
    TempDir dir;
    MarketStore store;
    ScriptedPrompts prompts;

    // A loaded market XYZ with the index and `shares` - 1 shares over three days.
    void makeMarket(int shares)
    {
        store.known.push_back({padCode("XYZ"), "Group Xyz (XYZ)", true});
        store.resizeSlots(1);
        MarketSlot& s = store.slots[0];
        s.days = {encodeDayDate(4, 3, 2007), encodeDayDate(5, 3, 2007), encodeDayDate(6, 3, 2007)};
        for (int i = 0; i < shares; ++i) {
            s.codes += padCode(i == 0 ? "^XYZ" : "S" + std::to_string(i));
            // The last price is the share's own number: on 6-Mar-07 the index has 0, S1 has 1 and
            // S2 has 2.
            s.series.push_back({1, 2, float(i)});
        }
    }
};

TEST_F(Export, WritesUpTo255ColumnsToTheChosenFile)
{
    makeMarket(200);
    ExportResult r = exportMarket(store, 0, dir / "XYZ.csv", prompts);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.written, std::vector<fs::path>{dir / "XYZ.csv"});
    std::vector<std::string> lines = linesOf(slurp(dir / "XYZ.csv"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("Date,^XYZ,S1,S2,", 0), 0u);
    // 200 price columns follow the date, the index among them.
    EXPECT_EQ(commas(lines[0]), 200u);
    EXPECT_EQ(lines[1].rfind("4-Mar-07,1,1,1,", 0), 0u);
    EXPECT_EQ(lines[3].rfind("6-Mar-07,0,1,2,3,", 0), 0u);
    EXPECT_EQ(commas(lines[3]), 200u);
    EXPECT_EQ(proposedExportName("XYZ", 200), "XYZ.csv");
    // 255 columns still fit in one file, so the name has no number; the 256th makes a second part
    // necessary and the first is proposed as "(1)".
    EXPECT_EQ(proposedExportName("XYZ", 255), "XYZ.csv");
    EXPECT_EQ(proposedExportName("XYZ", 256), "XYZ (1).csv");
}

TEST_F(Export, SplitsALargerMarketIntoNumberedParts)
{
    makeMarket(600);
    ASSERT_EQ(proposedExportName("XYZ", exportColumnCount(store.slots[0])), "XYZ (1).csv");
    ExportResult r = exportMarket(store, 0, dir / "XYZ (1).csv", prompts);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.written, (std::vector<fs::path>{dir / "XYZ (1).csv", dir / "XYZ (2).csv", dir / "XYZ (3).csv"}));
    // 600 columns are cut into 255 + 255 + 90. Columns count from 0 at the index, so the parts
    // begin at columns 0, 255 and 510, which are ^XYZ, S255 and S510.
    const size_t columns[] = {255, 255, 90};
    const char* firstShare[] = {"^XYZ", "S255", "S510"};
    for (size_t part = 0; part < 3; ++part) {
        SCOPED_TRACE(part);
        std::vector<std::string> lines = linesOf(slurp(r.written[part]));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(commas(lines[0]), columns[part]);
        EXPECT_EQ(commas(lines[2]), columns[part]);
        // Each part repeats the date column, so it can be read without the others.
        EXPECT_EQ(lines[0].rfind(std::string("Date,") + firstShare[part] + ",", 0), 0u);
    }
    // A name of the user's own: the first part keeps it, the others are numbered from it.
    EXPECT_EQ(exportFileNames(dir / "prices.csv", 3),
              (std::vector<fs::path>{dir / "prices.csv", dir / "prices (2).csv", dir / "prices (3).csv"}));
}

TEST_F(Export, WritesMagnitudesAndZeroBeforeTheFirstPrice)
{
    makeMarket(1);
    MarketSlot& s = store.slots[0];
    s.codes += padCode("NEW") + padCode("CF");
    // A series shorter than the list of days is aligned to its end: the single price belongs to
    // 6-Mar-07, and the two days before it are written as 0.
    s.series.push_back({7.25f});                 // listed on the last day only
    // The minus sign marks the price as carried forward and is not exported: -12.5 becomes 12.50.
    s.series.push_back({12, -12.5f, 1234.567f}); // a carried-forward price
    // With both flags set, the market code and a space go before each share code in the header, as
    // in "XYZ NEW".
    store.affixOn = true;
    store.affixPrefix = true;
    ASSERT_TRUE(exportMarket(store, 0, dir / "x.csv", prompts).ok);
    EXPECT_EQ(slurp(dir / "x.csv"), "Date,XYZ ^XYZ,XYZ NEW,XYZ CF\r\n"
                                    "4-Mar-07,1,0,12\r\n"
                                    "5-Mar-07,2,0,12.50\r\n"
                                    "6-Mar-07,0,7.25,1234.57\r\n");
}

TEST_F(Export, AFileThatCannotBeWrittenIsReported)
{
    makeMarket(3);
    ExportResult r = exportMarket(store, 0, dir / "no-such-folder" / "XYZ.csv", prompts);
    EXPECT_FALSE(r.ok);
    // A file that could not be written must not be listed as written.
    EXPECT_TRUE(r.written.empty());
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0], "Could not export prices. Please check that the target file is not already open.");
}

TEST(ExportPrice, AgreesWithTheTwoDecimalsOfThePriceDisplay)
{
    // Whole numbers lose their decimals, other values get two. Rounding works on the stored float,
    // not on the decimal text: 99.995f is stored slightly above 99.995 and gives 100.00, while
    // 0.015f is stored slightly below 0.015 and gives 0.01.
    struct Case {
        float x;
        const char* text;
    } cases[] = {
        {12.0f, "12"},
        {12.5f, "12.50"},
        {-12.5f, "12.50"},
        {0.75f, "0.75"},
        {12.3f, "12.30"},
        {1234.567f, "1234.57"},
        {99.995f, "100.00"},
        {0.015f, "0.01"},
        {123456.7f, "123456.70"},
        {1048576.5f, "1048577.00"},
        {3.0e9f, "3000000000"},
        {0.0f, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatExportPrice(c.x), c.text) << c.x;
    // Off the quarters the display writes the same two decimals.
    std::mt19937 rng(7);
    for (int i = 0; i < 50000; ++i) {
        // A number of up to 24 bits, scaled down by up to 23 binary places, covers large and tiny
        // prices; dividing by 7 makes most of them fall between the quarters.
        float x = std::ldexp(float(rng() % 16777216), -int(rng() % 24)) / 7.0f;
        // Skips multiples of a quarter: 12.5 times 4 is 50, a whole number, while 12.3 times 4 is
        // about 49.2 and is compared. The product is formed in double so that it stays exact.
        if (std::trunc(4 * double(x)) == 4 * double(x))
            continue;
        ASSERT_EQ(formatExportPrice(x), formatPrice(x)) << x;
    }
}

} // namespace
} // namespace trendmill::test
