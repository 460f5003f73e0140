/*
 * Runs the command-line program through runCli and checks its exit code, standard output and
 * standard error. The StoreCommands tests put data() before a command to point it at the sample
 * folder; the free-standing tests pass temporary folders of their own. Listings are compared as
 * tab-separated text, so a change of column order or date format shows up here.
 */
#include "support/RunCli.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace trendmill::test {
namespace {

// Reads in binary mode, so that line ends are compared as they are on disk. A file that cannot be
// opened gives an empty string.
std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class StoreCommands : public SampleFolderTest {};

TEST_F(StoreCommands, ListMarketsSharesAndPrices)
{
    CliRun r = runCli(data() + "markets");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // rfind with position 0 can match only at the start, so a result of 0 means "starts with".
    EXPECT_EQ(r.out.rfind("0\tALD\tloaded\t601\t", 0), 0u);
    EXPECT_NE(r.out.find("1\tALS\tunloaded\t-\t-\t-\t-\t-\tAldmoor Smaller Companies (ALS)\n"), std::string::npos);
    EXPECT_NE(r.out.find("\t2014-01-02\t2026-12-11\tAldmoor All-Share (ALD)\n"), std::string::npos);

    r = runCli(data() + "shares CAL");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("0\t^CAL\t", 0), 0u);

    r = runCli(data() + "prices CAL ^CAL");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("2018-06-01\t", 0), 0u);
    EXPECT_NE(r.out.find("2026-12-11\t"), std::string::npos);
}

TEST_F(StoreCommands, ExitCodesTellUsageFromOtherErrors)
{
    struct Case {
        std::string args;
        int code;
    } cases[] = {
        {"", 2},
        {"nosuchcommand", 2},
        {"shares", 2},
        {"shares ALD --bogus", 2},
        {"shares ALS", 1},      // known, not loaded
        {"shares NOPE", 1},     // unknown
        {"prices ALD NOPE", 1}, // no such share
    };
    for (const auto& c : cases) {
        // The empty case goes without data(), because the folder option alone would already be an
        // argument.
        CliRun r = runCli((c.args.empty() ? std::string() : data()) + c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args;
        EXPECT_FALSE(r.err.empty()) << c.args;
    }
    CliRun r = runCli("--data /nonexistent/folder markets");
    EXPECT_EQ(r.exitCode, 1);
}

TEST(CliMessages, TheProgramsOwnMessagesGoToStderr)
{
    TempDir dir;
    CliRun r = runCli("--data " + dir.path().string() + " markets");
    EXPECT_EQ(r.exitCode, 0);
    // A missing list is reported but is no failure: the exit code stays 0.
    EXPECT_EQ(r.err, "The indices.lst file is missing. Please reinstall the software.\n");
}

TEST(Sample, TheSameSeedGivesTheSameFiles)
{
    TempDir a, b;
    ASSERT_EQ(runCli("sample --seed 3 --out " + a.path().string()).exitCode, 0);
    ASSERT_EQ(runCli("sample --seed 3 --out " + b.path().string()).exitCode, 0);
    for (const char* f : {"ALD.mkt", "BRW.mkt", "CAL.mkt", "indices.lst"})
        EXPECT_EQ(slurp(a / f), slurp(b / f)) << f;
}

} // namespace
} // namespace trendmill::test
