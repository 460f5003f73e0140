// trendmill-cli portfolio: list, show, export and add on a sample folder.
#include "sample/SampleData.h"
#include "support/RunCli.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace trendmill {
namespace {

// Splits a line at every separator and keeps empty fields, so n separators give n + 1 fields and
// column numbers stay fixed.
std::vector<std::string> fields(const std::string& line, char sep)
{
    // Starting with one empty field makes out.back() valid from the first character; an empty line
    // gives one empty field.
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

TEST(PortfolioCli, AddShowListExport)
{
    test::TempDir dir;
    sample::writeSampleData(dir.path(), {});
    const std::string data = "--data '" + dir.path().string() + "' ";

    // A live share (after the delisted block) and a delisted one of ALD.
    const auto markets = test::outputLines(test::runCli(data + "markets").out);
    ASSERT_FALSE(markets.empty());
    // The delisted shares take entries 1 to this count in the share listing, so with 3 of them
    // entry 4 is the first live share.
    const int delisted = std::stoi(fields(markets[0], '\t')[4]);
    // With a count of 0, entry 1 would be a live share and the refusal below would not be tested.
    ASSERT_GT(delisted, 0);
    const auto shares = test::outputLines(test::runCli(data + "shares ALD").out);
    const std::string live = fields(shares[size_t(delisted + 1)], '\t')[1];
    const std::string dead = fields(shares[1], '\t')[1];

    auto run = [&](const std::string& args) { return test::runCli(data + args); };
    test::CliRun r = run("portfolio add Growth ALD " + live + " --paid 12½ --held 300 --date 2004-03-15");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run("portfolio add Growth ALD " + dead + " --paid 1 --held 1");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("You cannot add this share because it has been delisted."), std::string::npos) << r.err;
    // Exit code 2 is for arguments that cannot be accepted, here a name with a path in it and a
    // number with a trailing letter; 1 is for a well-formed request that cannot be met.
    EXPECT_EQ(run("portfolio add ../Growth ALD " + live + " --paid 1 --held 1").exitCode, 2);
    EXPECT_EQ(run("portfolio add Growth ALD " + live + " --paid 1 --held 2x").exitCode, 2);
    EXPECT_EQ(run("portfolio show Nothing").exitCode, 1);

    EXPECT_EQ(run("portfolio list").out, "Growth\n");
    auto lines = test::outputLines(run("portfolio show Growth").out);
    // Heading, one row and the total: the refused adds left no row behind.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Name of Share\tChange on Day\tTotal %Ch\tAv Pos\tPrice Now\tPrice Paid\tDate of "
                        "Purchase\tNo. Held\tValue Paid\tValue Now");
    const auto row = fields(lines[1], '\t');
    ASSERT_EQ(row.size(), 10u);
    EXPECT_EQ(row[0], "ALD " + live);
    EXPECT_EQ(row[5], "12½");
    EXPECT_EQ(row[6], "15-Mar-04");
    EXPECT_EQ(row[7], "300");
    EXPECT_EQ(row[8], "38"); // 300 x 12.5 / 100 = 37.5, to the even 38
    // rfind from position 0 tests for a prefix. The profit after it depends on the sample prices
    // and is left open.
    EXPECT_EQ(lines[2].rfind("Total Paid 38, Now " + row[9] + ", Profit ", 0), 0u) << lines[2];
    EXPECT_EQ(fields(test::outputLines(run("portfolio show Growth --affix suffix").out)[1], '\t')[0], live + " ALD");

    // A second add keeps the first generation as the backup.
    ASSERT_EQ(run("portfolio add Growth ALD " + live + " --paid 3 --held 1").exitCode, 0);
    EXPECT_EQ(test::outputLines(run("portfolio show Growth").out).size(), 4u);
    // The lines were captured before the second add, so the backup must show the portfolio as it
    // was then, total included.
    EXPECT_EQ(test::outputLines(run("portfolio show Growth --backup").out), lines);

    // The export holds the same cells, comma-separated, in the Windows character set.
    r = run("portfolio export Growth --backup --out '" + (dir / "g.csv").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Binary mode keeps the line ends as they were written, so that the \r\n can be compared.
    std::ifstream in(dir / "g.csv", std::ios::binary);
    const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string expected;
    // The heading and the one row; the total line is not part of the export.
    for (size_t i = 0; i < 2; ++i) {
        std::string line = lines[i];
        for (char& c : line)
            if (c == '\t')
                c = ',';
        expected += line + "\r\n";
    }
    // The fractions ½, ¼ and ¾ take two bytes in UTF-8 and one in the export: C2 BD becomes BD.
    // Each replacement removes a C2, so the loops end.
    size_t at;
    while ((at = expected.find("\xC2\xBD")) != std::string::npos)
        expected.replace(at, 2, "\xBD");
    while ((at = expected.find("\xC2\xBC")) != std::string::npos)
        expected.replace(at, 2, "\xBC");
    while ((at = expected.find("\xC2\xBE")) != std::string::npos)
        expected.replace(at, 2, "\xBE");
    EXPECT_EQ(csv, expected);
}

} // namespace
} // namespace trendmill
