/*
 * Runs the command line program on a freshly made sample data folder and checks the exit code,
 * standard output and standard error of its import, export, markets and prices commands. Each test
 * gets its own temporary folder, filled by the sample command before the test body starts.
 * Commands within a test share that folder, so later ones see what earlier imports saved.
 */
#include "support/RunCli.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace trendmill::test {
namespace {

namespace fs = std::filesystem;

class ImportExportCommands : public testing::Test {
  protected:
    TempDir dir;

    void SetUp() override
    {
        // The fixed seed makes counts such as 602 shares and 3350 days repeatable. A failed
        // assertion here keeps the test body from running on missing data.
        CliRun r = runCli("sample --out " + (dir / "data").string() + " --seed 7");
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    CliRun cli(const std::string& args) { return runCli("--data " + (dir / "data").string() + " " + args); }
    std::string write(const std::string& name, const std::string& text)
    {
        fs::path p = dir / name;
        // The temporary stream is closed at the end of this statement, so the text is written out
        // before a command reads it.
        std::ofstream(p, std::ios::binary) << text;
        return "'" + p.string() + "'";
    }
    static std::string fixture(const char* name)
    {
        return (fs::path(TRENDMILL_TEST_DATA) / "importexport" / name).string();
    }
};

TEST_F(ImportExportCommands, ImportSavesTheChangedMarketsAndNamesThem)
{
    // ALD's last day is Friday 11 December 2026; the file adds Monday.
    const std::string day = write("ALD_20261214.csv", "Symbol,Date,Close,Volume\nMERLIN,x,12.5,1\nNEWCO,x,3,1\n");
    CliRun r = cli("import " + fixture("ABC.csv") + " " + day);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Code, shares and days: NEWCO brings the sample's 601 shares to 602, and ABC is new with one
    // share and three days.
    EXPECT_EQ(r.out, "ALD\t602\t3350\nABC\t1\t3\n");

    r = cli("markets");
    EXPECT_NE(r.out.find("\tALD\tloaded\t602\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\t2026-12-14\t"), std::string::npos);
    EXPECT_NE(r.out.find("\tABC\tloaded\t1\t0\t3\t2008-03-12\t2008-03-14\tABC\n"), std::string::npos);
    r = cli("prices ABC ABC");
    EXPECT_EQ(r.out, "2008-03-12\t11.27\n2008-03-13\t11.76\n2008-03-14\t12.25\n");
    // The same file read without adjustment replaces the stored prices: 11.27 becomes 11.5, the
    // two differing by a factor of 0.98.
    r = cli("import --unadjusted " + fixture("ABC.csv"));
    r = cli("prices ABC ABC");
    EXPECT_EQ(r.out, "2008-03-12\t11.5\n2008-03-13\t12\n2008-03-14\t12.5\n");
}

TEST_F(ImportExportCommands, HolidayAnswersAndTheHighlightedMarketComeFromOptions)
{
    // Naming one share only, the day looks like a holiday.
    const std::string day = write("ALD_20261214.csv", "MERLIN,x,12.5,1\n");
    CliRun r = cli("import --keep-holidays no " + day);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The last day is still 11 December, so the refused day left no trace.
    EXPECT_NE(cli("markets").out.find("\t2026-12-11\tAldmoor All-Share (ALD)"), std::string::npos);

    // --into stands for a highlighted line: the file goes to CAL, whatever its name.
    r = cli("import --into CAL " + write("ZZZ_20261211.csv", "NOSUCH,x,3,1\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "CAL\t81\t2208\n");
}

TEST_F(ImportExportCommands, ErrorsGoToStderrWithTheProgramsWords)
{
    CliRun r = cli("import " + write("BAD.csv", "not a price file\n"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "The file named BAD.csv is not recognized as a valid price file.\n");
    r = cli("import --into ALS " + write("ALS_20261214.csv", "A,x,1,1\n"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "The ALS index must be ticked before price files can be imported into it.\n");
    // Exit code 2 answers a malformed command line, 1 a well-formed request that cannot be carried
    // out.
    EXPECT_EQ(cli("import").exitCode, 2);
    EXPECT_EQ(cli("import --keep-holidays maybe x.csv").exitCode, 2);
    EXPECT_EQ(cli("import --into NOPE x.csv").exitCode, 1);
    EXPECT_EQ(cli("export ALD --out " + (dir / "none" / "x.csv").string()).err,
              "Could not export prices. Please check that the target file is not already open.\n");
}

TEST_F(ImportExportCommands, OnlyTheMarketsThatWereSavedAreNamed)
{
    // ABC cannot be saved (a folder holds its temporary name); CAL can.
    fs::create_directory(dir / "data" / "ABC.tmp");
    CliRun r = cli("import --into CAL " + write("CAL_20261211.csv", "NOSUCH,x,3,1\n") + " " + fixture("ABC.csv"));
    // One failed save makes the whole run exit with 1, though CAL is saved and still printed.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "CAL\t81\t2208\n");
    EXPECT_EQ(r.err, "Could not save ABC.mkt: Is a directory.\n");
    EXPECT_FALSE(fs::exists(dir / "data" / "ABC.mkt"));
}

TEST_F(ImportExportCommands, ExportWritesThePartsAndPrintsTheirNames)
{
    const fs::path first = dir / "ALD (1).csv";
    CliRun r = cli("export ALD --out '" + first.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              first.string() + "\n" + (dir / "ALD (2).csv").string() + "\n" + (dir / "ALD (3).csv").string() + "\n");
    std::ifstream in(dir / "ALD (3).csv");
    std::string header;
    std::getline(in, header);
    // The first two parts hold 510 of the 601 shares; each of the remaining 91 adds one comma
    // after the leading column.
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), 601 - 510);
}

} // namespace
} // namespace trendmill::test
