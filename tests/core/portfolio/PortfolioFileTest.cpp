/*
 * Checks how portfolios are stored, exported and laid out for print, mostly by comparing exact
 * bytes. A typical test writes raw bytes to a temporary folder, reads them into the fixture's
 * portfolio, where the rows become display texts valued against a small store, and then saves and
 * compares the files. The main file is .dat, the previous generation .bak, and a save in progress
 * .dat.new. The modified flag ties reading and saving together: a good backup read sets it, while
 * a successful save or a main file read clears it.
 */
#include "portfolio/PortfolioFile.h"

#include "PortfolioFixture.h"
#include "portfolio/PortfolioOutput.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace trendmill::portfolio {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives no bytes and no error, so the tests check for absence with
// fs::exists.
Bytes fileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file; the stream closes on return, so the bytes are there for the code under
// test to read.
void writeBytes(const fs::path& p, const Bytes& b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The left side is taken by value, so shared constants such as kHeader are not changed by building
// on them.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The header of the current layout with the identity map and default widths.
const Bytes kHeader = {0x10, 0x32, 0x54, 0x76, 0, 0x98, 80, 61, 29, 21, 32, 32, 63, 35, 36, 36};

// One record of the current layout, 28 bytes: two padded codes of 9 each, a 4-byte float price, a
// 2-byte date and a 4-byte signed number held, low byte first.
Bytes record(const std::string& share, const std::string& market, Bytes price, Bytes date, Bytes held)
{
    return text(padCode(share)) + text(padCode(market)) + price + date + held;
}

class PortfolioFileTest : public ::testing::Test {
  protected:
    MarketStore store = testing::portfolioStore();
    test::TempDir dir;
    ValuationSettings settings{1, 2, AverageKind::Simple, '.'};
    Portfolio p;

    // Reads Name.dat, or Name.bak when mainFile is false, into p and values the rows against the
    // store.
    ReadStatus read(const std::string& name, bool mainFile = true)
    {
        return getPortfolioFile(p, store, dir.path(), name, mainFile, settings);
    }
};

TEST_F(PortfolioFileTest, ExactLayoutWithMovedColumnsAndWideWidths)
{
    ColumnLayout columns;
    // Two positions share a byte, the lower column in the low half: columns 2 and 3 at 3 and 4
    // give 0x43, columns 6 and 7 at 7 and 2 give 0x27. A zero byte follows the first eight
    // columns, then 9 and 8 give 0x89.
    columns.position = {0, 1, 3, 4, 5, 6, 7, 2, 9, 8};
    columns.width[ColName] = 300; // stored as 300 mod 256
    // 27759 is 0x6C6F, stored as 6F 6C; -7 shows that the number held is signed.
    const Record r{padCode("RISE"), padCode("^LSE"), 153.5f, 27759, -7};
    const Bytes expected = Bytes{0x10, 0x43, 0x65, 0x27, 0, 0x89, 44, 61, 29, 21, 32, 32, 63, 35, 36, 36} +
                           record("RISE", "^LSE", {0, 0x80, 0x19, 0x43}, {0x6F, 0x6C}, {0xF9, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(encodePortfolioFile(columns, {r}), expected);

    const DecodedPortfolio d = decodePortfolioFile(expected);
    EXPECT_FALSE(d.damaged);
    EXPECT_FALSE(d.legacy);
    EXPECT_EQ(d.columns.position, columns.position);
    // The width is one byte, so 300 comes back as 300 - 256 = 44.
    EXPECT_EQ(d.columns.width[ColName], 44);
    ASSERT_EQ(d.records.size(), 1u);
    EXPECT_EQ(d.records[0].marketCode, padCode("^LSE"));
    EXPECT_EQ(d.records[0].pricePaid, 153.5f);
    EXPECT_EQ(d.records[0].purchaseDate, 27759);
    EXPECT_EQ(d.records[0].held, -7);
}

TEST_F(PortfolioFileTest, HeaderOnlyFileIsAnEmptyPortfolioWithItsColumns)
{
    Bytes header = kHeader;
    header[0] = 0x10 | 0; // keep the identity map, change two widths
    // The widths start at byte 6, so byte 7 belongs to column 1 and byte 15 to column 9.
    header[7] = 99;
    header[15] = 1;
    writeBytes(dir / "Empty.dat", header);
    EXPECT_EQ(read("Empty"), ReadStatus::Ok);
    EXPECT_TRUE(p.rows.empty());
    EXPECT_EQ(p.columns.width[ColChangeOnDay], 99);
    EXPECT_EQ(p.columns.width[ColValueNow], 1);
    EXPECT_FALSE(p.modified);
}

TEST_F(PortfolioFileTest, LegacyFileIsReadAndSavedInTheCurrentLayout)
{
    // Map of columns 0-7, then 8 and 9 in one non-zero byte; 17-byte records.
    const Bytes legacy = Bytes{0x10, 0x32, 0x54, 0x76, 0x98} + text(padCode("RISE")) +
                         Bytes{0x01, 0x40, 0x6F, 0x6C, 100, 0, 0, 0} + text(padCode("ZZZ")) +
                         Bytes{10, 0, 0, 0, 1, 0, 0, 0};
    writeBytes(dir / "Old.dat", legacy);
    EXPECT_EQ(read("Old"), ReadStatus::Ok);
    ASSERT_EQ(p.rows.size(), 2u);
    // The share is looked for from the last market down.
    EXPECT_EQ(p.rows[0][ColName], "^NYS RISE");
    // The price bytes 01 40 read as 1¼ and are saved below as the float 1.25, 00 00 A0 3F.
    EXPECT_EQ(p.rows[0][ColPricePaid], "1¼");
    EXPECT_EQ(p.rows[0][ColDateOfPurchase], "15-Mar-04");
    EXPECT_EQ(p.rows[0][ColNoHeld], "100");
    // 100 shares at the ^NYS price of 12, divided by 100. RISE is also in ^LSE, where the price is
    // 153.
    EXPECT_EQ(p.rows[0][ColValueNow], "12");
    // No market holds ZZZ, so its market part is empty and the space between the two parts
    // remains.
    EXPECT_EQ(p.rows[1][ColName], " ZZZ");
    EXPECT_EQ(p.rows[1][ColChangeOnDay], "n/a");
    EXPECT_EQ(p.columns.width, kDefaultWidths);

    // Saving fixes the market that was found, so RISE is stored with ^NYS, while ZZZ keeps a blank
    // market.
    ASSERT_TRUE(savePortfolio(p, store, dir.path(), "Old").ok);
    EXPECT_EQ(fileBytes(dir / "Old.dat"), kHeader +
                                              record("RISE", "^NYS", {0, 0, 0xA0, 0x3F}, {0x6F, 0x6C}, {100, 0, 0, 0}) +
                                              record("ZZZ", "", {0, 0, 0x20, 0x41}, {0, 0}, {1, 0, 0, 0}));
    EXPECT_EQ(fileBytes(dir / "Old.bak"), legacy);
}

TEST_F(PortfolioFileTest, RowsOfMarketsNotLoadedAreWrittenBackUnchanged)
{
    ColumnLayout columns;
    columns.position = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    // ^OLD is known to the store but not loaded, ^XYZ is not known at all, and ^LSE is loaded. All
    // three must survive the trip through display texts, including the price 3.3 and the bare date
    // numbers 0 and 1.
    const Bytes original = encodePortfolioFile(columns, {{padCode("ABC"), padCode("^OLD"), 12.5f, 27759, 10},
                                                         {padCode("DEF"), padCode("^XYZ"), 3.3f, 0, 20},
                                                         {padCode("HALF"), padCode("^LSE"), 99, 1, 30}});
    writeBytes(dir / "Mixed.dat", original);
    EXPECT_EQ(read("Mixed"), ReadStatus::Ok);
    EXPECT_EQ(p.rows[0][ColName], "^OLD ABC");
    // These columns need a current price; the value paid does not, and 10 x 12.5 / 100 = 1.25
    // shows as 1.
    for (int c : {ColChangeOnDay, ColTotalChange, ColAvPos, ColPriceNow, ColValueNow})
        EXPECT_EQ(p.rows[0][size_t(c)], "n/a");
    EXPECT_EQ(p.rows[0][ColValuePaid], "1");
    EXPECT_EQ(p.rows[2][ColPriceNow], "98½");
    // Rows without a current value stay out of both sums. HALF alone gives 30 x 99 / 100 = 29.7
    // paid and 30 x 98.5 / 100 = 29.55 now, both shown as 30.
    EXPECT_EQ(updatePortfolioTotal(p), "Total Paid 30, Now 30, Profit 0%");
    p.modified = true;
    ASSERT_TRUE(savePortfolio(p, store, dir.path(), "Mixed").ok);
    EXPECT_FALSE(p.modified);
    EXPECT_EQ(fileBytes(dir / "Mixed.dat"), original);
}

TEST_F(PortfolioFileTest, EachSaveKeepsOneBackupGeneration)
{
    writeBytes(dir / "New.bak", {1, 2, 3}); // a stale backup of a portfolio without a file
    newPortfolio(p);
    p.rows.push_back(testing::storedRow("^LSE RISE", "150", "10"));
    p.modified = true;
    ASSERT_TRUE(savePortfolio(p, store, dir.path(), "New").ok);
    const Bytes first = fileBytes(dir / "New.dat");
    EXPECT_EQ(first.size(), 16u + 28u);
    // With no main file to keep, the first save removes the stale backup, which would otherwise
    // pass for an earlier generation of this portfolio.
    EXPECT_FALSE(fs::exists(dir / "New.bak"));

    // The flag is clear after the first save and is not set here: savePortfolio writes whether or
    // not it is set.
    p.rows[0][ColNoHeld] = "20";
    ASSERT_TRUE(savePortfolio(p, store, dir.path(), "New").ok);
    EXPECT_EQ(fileBytes(dir / "New.bak"), first);
    EXPECT_NE(fileBytes(dir / "New.dat"), first);
    // No temporary .new file may be left beside the two generations.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path().extension() == ".dat" || e.path().extension() == ".bak") << e.path();

    // The backup read is a change waiting to be saved; the main file is not.
    EXPECT_EQ(read("New", false), ReadStatus::Ok);
    EXPECT_EQ(p.rows[0][ColNoHeld], "10");
    EXPECT_TRUE(p.modified);
    EXPECT_TRUE(updatePortfolioGrid(p, store, dir.path(), "New", settings));
    EXPECT_EQ(p.rows[0][ColNoHeld], "20");
    EXPECT_FALSE(p.modified);

    // A failed write is reported, changes nothing and keeps the flag.
    p.modified = true;
    // The folder does not exist, so the new file cannot be created.
    const PortfolioSaveResult failed = savePortfolio(p, store, dir / "missing", "New");
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("New.dat"), std::string::npos) << failed.error;
    EXPECT_TRUE(p.modified);
}

TEST_F(PortfolioFileTest, SavesCutShortAreFinishedOrUndoneAtStart)
{
    // The newer content is 16 + 28 = 44 bytes. The torn copy below loses 3, which leaves its
    // record at 25 of 28 bytes.
    const Bytes older = kHeader, newer = kHeader + record("RISE", "^LSE", {0, 0, 0x16, 0x43}, {0, 0}, {1, 0, 0, 0});
    writeBytes(dir / "Whole.dat", older);
    writeBytes(dir / "Whole.dat.new", newer); // written and flushed, then the program was killed
    writeBytes(dir / "Torn.dat", older);
    writeBytes(dir / "Torn.dat.new", Bytes(newer.begin(), newer.end() - 3));
    // A complete .new file takes the place of the main file, which becomes the backup; an
    // incomplete one is dropped and the main file stays.
    recoverInterruptedPortfolioSaves(dir.path());
    EXPECT_EQ(fileBytes(dir / "Whole.dat"), newer);
    EXPECT_EQ(fileBytes(dir / "Whole.bak"), older);
    EXPECT_EQ(fileBytes(dir / "Torn.dat"), older);
    EXPECT_FALSE(fs::exists(dir / "Whole.dat.new"));
    EXPECT_FALSE(fs::exists(dir / "Torn.dat.new"));
}

TEST_F(PortfolioFileTest, DamagedFilesKeepTheRowsBeforeTheDamage)
{
    const Bytes one = record("RISE", "^LSE", {0, 0, 0x16, 0x43}, {0, 0}, {1, 0, 0, 0});
    Bytes badPosition = kHeader;
    badPosition[1] = 0x3A; // column 2 at position 10
    Bytes twice = kHeader;
    twice[1] = 0x33; // columns 2 and 3 both at position 3
    Bytes nameMoved = kHeader;
    nameMoved[0] = 0x01; // the name at position 1, column 1 at 0
    const struct {
        const char* what;
        Bytes bytes;
        // The rows expected to survive: none once the header is bad, even with a whole record
        // after it, otherwise the complete records before the damage.
        size_t rows;
    } cases[] = {
        {"too short for a header", {0x10, 0x32, 0x54}, 0},
        {"a current header cut short", {0x10, 0x32, 0x54, 0x76, 0, 0x98, 80}, 0},
        {"a position outside 0-9", badPosition + one, 0},
        {"two columns at one position", twice + one, 0},
        {"the name not first", nameMoved + one, 0},
        {"a record cut short", kHeader + one + Bytes(one.begin(), one.begin() + 10), 1},
        {"legacy trailing bytes", Bytes{0x10, 0x32, 0x54, 0x76, 0x98} + Bytes(17, ' ') + Bytes{1, 2, 3}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(dir / "Bad.bak", c.bytes);
        // Set beforehand to show that a damaged read clears it, although a good read of a backup
        // sets it.
        p.modified = true;
        EXPECT_EQ(read("Bad", false), ReadStatus::Damaged);
        EXPECT_EQ(p.rows.size(), c.rows);
        EXPECT_FALSE(p.modified);
        // Even after a bad header the portfolio must hold a usable column layout.
        EXPECT_TRUE(p.columns.valid());
    }
    // A damaged main file falls back to the backup.
    writeBytes(dir / "Bad.dat", kHeader + Bytes{1});
    writeBytes(dir / "Bad.bak", kHeader + one);
    // With neither a main file nor a backup the update fails and leaves the grid empty, dropping
    // the rows of the last read.
    EXPECT_FALSE(updatePortfolioGrid(p, store, dir.path(), "Missing", settings));
    EXPECT_TRUE(p.rows.empty());
    EXPECT_TRUE(updatePortfolioGrid(p, store, dir.path(), "Bad", settings));
    EXPECT_EQ(p.rows.size(), 1u);
    // The rows now come from the backup and differ from the main file, so they count as unsaved.
    EXPECT_TRUE(p.modified);

    // A pipe of the name is not waited on.
    ASSERT_EQ(::mkfifo((dir / "Pipe.dat").c_str(), 0644), 0);
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the test instead of failing it.
    EXPECT_EQ(read("Pipe"), ReadStatus::Damaged);
}

TEST_F(PortfolioFileTest, RenamingNeverReplacesAFile)
{
    writeBytes(dir / "Growth.dat", kHeader);
    writeBytes(dir / "Growth.bak", kHeader + Bytes{});
    EXPECT_TRUE(renamePortfolioFiles(dir.path(), "Growth", "Income"));
    EXPECT_TRUE(fs::exists(dir / "Income.dat"));
    EXPECT_TRUE(fs::exists(dir / "Income.bak"));
    EXPECT_FALSE(portfolioFilesExist(dir.path(), "Growth"));

    // One byte is no valid portfolio, yet the file still blocks the rename, and the source must
    // stay in place.
    writeBytes(dir / "Other.dat", {7});
    EXPECT_FALSE(renamePortfolioFiles(dir.path(), "Income", "Other"));
    EXPECT_EQ(fileBytes(dir / "Other.dat"), Bytes{7});
    EXPECT_TRUE(fs::exists(dir / "Income.dat"));
    deletePortfolioFiles(dir.path(), "Income");
    EXPECT_FALSE(portfolioFilesExist(dir.path(), "Income"));
}

TEST_F(PortfolioFileTest, ExportOfTwoRows)
{
    p.rows = {testing::storedRow("^LSE HALF", "12.5", "200", "15-Mar-04"), testing::storedRow("^OLD ABC", "3", "1")};
    // Fills the computed cells and brings the stored price into display form, so 12.5 is exported
    // as 12½.
    revaluePortfolio(p, store, settings);
    moveColumn(p, 7, 1); // No. Held second
    const std::string csv = portfolioCsv(p);
    // For HALF, 99 to 98.5 is -0.5%, shown as -1%; 12.5 to 98.5 is +688%; 200 shares cost 25 and
    // are worth 197. ABC has no prices, but its value paid is still worked out: 0.03, shown as 0.
    EXPECT_EQ(csv, "Name of Share,No. Held,Change on Day,Total %Ch,Av Pos,Price Now,Price Paid,Date of Purchase,"
                   "Value Paid,Value Now\r\n"
                   "^LSE HALF,200,-1% (-\xBD),+688,-,98\xBD,12\xBD,15-Mar-04,25,197\r\n"
                   "^OLD ABC,1,n/a,n/a,n/a,0,3,-,0,n/a\r\n");
    ASSERT_TRUE(writeExportFile(dir / "out.csv", csv));
    EXPECT_EQ(fileBytes(dir / "out.csv"), text(csv));
    EXPECT_FALSE(writeExportFile(dir / "no" / "out.csv", csv));
}

TEST_F(PortfolioFileTest, PrintoutRepeatsTheHeadingsOnEveryPage)
{
    for (int i = 0; i < 25; ++i)
        p.rows.push_back(testing::storedRow("^LSE R" + std::to_string(i), "1", "1"));
    PrintMetrics m;
    // Fixed widths per byte, 20 for the title and 10 for other text, make every position below
    // computable by hand.
    m.textWidth = [](const std::string& s, PrintFont f) { return int(s.size()) * (f == PrintFont::Title ? 20 : 10); };
    m.lineHeight = 100;
    m.pageWidth = 3000;
    m.pageHeight = 1500; // rows at 500 ... 1400: ten rows a page
    const std::string title = printTitle("Growth", "15/03/2004");
    EXPECT_EQ(title, "Portfolio \"Growth\" on 15/03/2004");
    const auto pages = layoutPortfolioPrint(title, p, m);
    // 25 rows at ten a page fill two pages and leave five rows for the third.
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto& items = pages[i];
        const size_t titles = size_t(
            std::count_if(items.begin(), items.end(), [](const PrintText& t) { return t.font == PrintFont::Title; }));
        EXPECT_EQ(titles, i == 0 ? 1u : 0u);
        const size_t headings = size_t(std::count_if(
            items.begin(), items.end(), [](const PrintText& t) { return t.font == PrintFont::Heading && t.y == 350; }));
        EXPECT_EQ(headings, 10u);
        const size_t cells = size_t(
            std::count_if(items.begin(), items.end(), [](const PrintText& t) { return t.font == PrintFont::Cell; }));
        // Ten cells a row, so 100, 100 and 50. The computed cells are empty in these rows and are
        // still laid out.
        EXPECT_EQ(cells, (i < 2 ? 10u : 5u) * 10);
    }
    // Title centred at y 100; the first heading at 150, the next after the
    // width of "Share name/symbol" and 50 units.
    EXPECT_EQ(pages[0][0].x, (3000 - int(title.size()) * 20) / 2);
    EXPECT_EQ(pages[0][0].y, 100);
    EXPECT_EQ(pages[0][1].x, 150);
    EXPECT_EQ(pages[0][2].x, 150 + 170 + 50);
    // A cell is centred on its column: "^LSE R0" (70) under a 170-wide heading.
    const auto firstCell =
        std::find_if(pages[0].begin(), pages[0].end(), [](const PrintText& t) { return t.font == PrintFont::Cell; });
    EXPECT_EQ(firstCell->x, 150 + (170 - 70) / 2);
    EXPECT_EQ(firstCell->y, 500);
}

} // namespace
} // namespace trendmill::portfolio
