/*
 * Runs the graph, backtest and optimise commands on the sample folder and checks their exit code,
 * stdout, stderr and written files. Reports go to stdout and warnings to stderr, so a command can
 * warn and still succeed. Code 2 stands for options that are refused and code 1 for a window end
 * the data does not allow.
 */
#include "common/Text.h"
#include "support/RunCli.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace trendmill::test {
namespace {

class ChartCommands : public SampleFolderTest {};

TEST_F(ChartCommands, GraphPrintsWindowRangeAveragesAndCrossover)
{
    CliRun r = runCli(data() + "graph ALD ^ALD");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto l = outputLines(r.out);
    ASSERT_EQ(l.size(), 4u);
    auto window = split(l[0], '\t');
    ASSERT_EQ(window.size(), 3u);
    EXPECT_EQ(window[0], "window");
    EXPECT_EQ(std::stol(window[2]) - std::stol(window[1]), 1260);
    EXPECT_EQ(l[1].rfind("range\t", 0), 0u);
    EXPECT_EQ(l[2], "averages\t27\t87");
    EXPECT_EQ(l[3].rfind("crossover\t", 0), 0u);
    EXPECT_NE(l[3], "crossover\t-");

    // One month scrolled back, one average: the points of the window, no crossover price.
    const long end = std::stol(window[2]) - 100;
    // The periods are given as 5 and 1 but printed as 1 and 5, smaller first. A period of 1 leaves
    // one real average, hence no crossover.
    r = runCli(data() + "graph ALD ^ALD --range 0 --a 5 --b 1 --kind exp --points --end " + std::to_string(end));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    l = outputLines(r.out);
    // Four head lines, then one line per day from end - 21 to end, both included, which makes 22.
    ASSERT_EQ(l.size(), 4u + 22u);
    EXPECT_EQ(l[0], "window\t" + std::to_string(end - 21) + "\t" + std::to_string(end));
    EXPECT_EQ(l[2], "averages\t1\t5");
    EXPECT_EQ(l[3], "crossover\t-");
    auto point = split(l[4], '\t');
    ASSERT_EQ(point.size(), 4u);
    EXPECT_EQ(point[0], std::to_string(end - 21));
    EXPECT_NE(point[2], "-");
    EXPECT_EQ(point[3], "-");

    EXPECT_EQ(runCli(data() + "graph ALD ^ALD --end 5").exitCode, 1); // before the scroll bar's minimum
    EXPECT_EQ(runCli(data() + "graph ALD ^ALD --range 8").exitCode, 2);
}

TEST_F(ChartCommands, BacktestPrintsTheMemoAndWarnsOnStderr)
{
    CliRun r = runCli(data() + "backtest ALD ^ALD --a 10 --b 50 --list-trades");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto l = outputLines(r.out);
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[0].rfind("Trading \"^ALD\" from ", 0), 0u);
    EXPECT_NE(l[0].find(", going long only, using 10-day and 50-day simple moving averages."), std::string::npos);
    EXPECT_EQ(l[2], "Trades executed (period held & profit):");
    EXPECT_EQ(l.back(), std::string(52, '-'));
    EXPECT_TRUE(r.err.empty());

    // The unusable bet falls back to 1 and the run goes on. With no periods given, the report uses
    // a single 200-day average.
    r = runCli(data() + "backtest ALD ^ALD --spread-bet --min-bet abc --type both --kind exp");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "Invalid minimum bet specified. Defaulting to 1.\n");
    EXPECT_EQ(r.out.rfind("Spread betting \"^ALD\" from ", 0), 0u);
    EXPECT_NE(r.out.find("going both long and short, using a single 200-day exponential moving average.\n"),
              std::string::npos);

    EXPECT_EQ(runCli(data() + "backtest ALD ^ALD --a 5 --b 5").exitCode, 2); // Start is disabled
    EXPECT_EQ(runCli(data() + "backtest ALD ^ALD --type sideways").exitCode, 2);
}

TEST_F(ChartCommands, OptimiseWritesMatrixAndMap)
{
    TempDir out;
    const std::string matrix = (out / "m.csv").string();
    const std::string map = (out / "m.pgm").string();
    CliRun r = runCli(data() + "optimise ALD ^ALD --matrix " + matrix + " --map " + map);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto l = outputLines(r.out);
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], "Best results from optimization backtest:");
    EXPECT_EQ(l[1].rfind("Trading \"^ALD\" from ", 0), 0u);
    EXPECT_EQ(l.back(), std::string(52, '-'));

    std::ifstream m(matrix);
    std::string line;
    int count = 0;
    std::string first;
    while (std::getline(m, line)) {
        if (count++ == 0)
            first = line;
    }
    // 19701 is 199 * 198 / 2, the number of pairs of two different periods from 1 to 199. The
    // first row is the pair of the two largest.
    EXPECT_EQ(count, 19701);
    EXPECT_EQ(first.rfind("198,199,", 0), 0u);

    std::ifstream pgm(map, std::ios::binary);
    std::stringstream bytes;
    bytes << pgm.rdbuf();
    const std::string header = "P5\n241 241\n255\n";
    EXPECT_EQ(bytes.str().rfind(header, 0), 0u);
    // A P5 image has one byte per pixel when its maximum is 255, so 241 * 241 = 58081 bytes follow
    // the header of 15. Both the writing and the reading must be binary for this to hold.
    EXPECT_EQ(bytes.str().size(), header.size() + 241u * 241u);
}

} // namespace
} // namespace trendmill::test
