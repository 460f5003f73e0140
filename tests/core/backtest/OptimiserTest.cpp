/*
 * Checks the search for the best pair of averaging periods A < B, the map and gauge that show its
 * matrix, and the run that searches on a worker thread. findProfitsPairByPair is the reference:
 * findProfits must fill the same ResultMatrix and OptimiserOutcome, which expectSame compares by
 * bit pattern. The search goes from the largest A down to 1, and the cancel and tie tests depend
 * on that order. The run tests receive progress through a ManualExecutor that the test itself
 * pumps.
 */
#include "backtest/Optimiser.h"

#include "backtest/OptimiserRun.h"
#include "backtest/ResultMap.h"
#include "support/ManualExecutor.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace trendmill {
namespace {

// A price walk with quarter-point steps, some carried-forward days and a few
// days without any price.
std::vector<float> walk(int n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0.0, 0.012);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<float> s(static_cast<size_t>(n));
    double price = 250;
    for (int j = 0; j < n; ++j) {
        price *= std::exp(step(rng));
        s[size_t(j)] = float(std::round(price * 4) / 4);
        // One roll is drawn each day, whatever it leads to. About 1% of days repeat the day before
        // as a negative number, and another half percent become 0. The first day keeps its price,
        // having no day before it to carry.
        double roll = u(rng);
        if (j > 0 && roll < 0.01)
            s[size_t(j)] = -std::fabs(s[size_t(j - 1)]);
        else if (j > 0 && roll < 0.015)
            s[size_t(j)] = 0;
    }
    return s;
}

TEST(Optimiser, BoundsFromTheGraphWindow)
{
    // The width is last minus first, so {100, 160} gives 60. Pairs need A < B, hence bmax * (bmax
    // - 1) / 2 of them: 60 * 59 / 2 = 1770, and 199 * 198 / 2 = 19701 once the period limits
    // apply. A width of 1 leaves no pair.
    struct Row {
        int width;
        int amax, bmax, pairs;
    } rows[] = {
        {60, 59, 60, 1770},     {198, 198, 198, 19503}, // A = 198 finds no B above it
        {250, 198, 199, 19701}, {2, 1, 2, 1},           {1, 0, 1, 0},
    };
    for (const Row& r : rows) {
        OptimiserBounds b = optimiserBounds({100, 100 + r.width});
        EXPECT_EQ(b.amax, r.amax) << r.width;
        EXPECT_EQ(b.bmax, r.bmax) << r.width;
        EXPECT_EQ(b.pairCount(), r.pairs) << r.width;
        EXPECT_EQ(b.anyPair(), r.pairs > 0) << r.width;
    }
}

// Every matrix entry the two paths wrote, bit for bit, and the same best pair.
void expectSame(const ResultMatrix& slow, const OptimiserOutcome& so, const ResultMatrix& fast,
                const OptimiserOutcome& fo)
{
    ASSERT_EQ(so.pairs, fo.pairs);
    EXPECT_EQ(so.cancelled, fo.cancelled);
    EXPECT_EQ(so.bestA, fo.bestA);
    EXPECT_EQ(so.bestB, fo.bestB);
    // Comparing bits is stricter than ==, which takes -0.0 for 0.0, and it accepts two identical
    // NaNs.
    EXPECT_EQ(std::bit_cast<uint32_t>(so.best), std::bit_cast<uint32_t>(fo.best));
    EXPECT_EQ(std::bit_cast<uint32_t>(so.worst), std::bit_cast<uint32_t>(fo.worst));
    // Cells that neither search wrote are compared too, so a stray write shows up. Mismatches are
    // counted and reported once.
    int differing = 0;
    for (int a = 0; a < ResultMatrix::kSize; ++a)
        for (int b = 0; b < ResultMatrix::kSize; ++b)
            if (std::bit_cast<uint32_t>(slow.at(a, b)) != std::bit_cast<uint32_t>(fast.at(a, b)))
                ++differing;
    EXPECT_EQ(differing, 0);
}

TEST(Optimiser, FastPathEqualsPairByPairBitForBit)
{
    const std::vector<float> series = walk(700, 11);
    // The widths are 250, 60 and 210: the second is bounded by its own width, the others by the
    // period limits. The loops below make 36 combinations of them.
    const GraphWindow windows[] = {{449, 699}, {0, 60}, {120, 330}};
    int varied = 0;
    for (const GraphWindow& w : windows)
        for (AverageKind kind : {AverageKind::Simple, AverageKind::Exponential})
            for (TradeType type : {TradeType::LongOnly, TradeType::ShortOnly, TradeType::LongAndShort})
                for (bool spread : {false, true}) {
                    SCOPED_TRACE("window " + std::to_string(w.first) + ".." + std::to_string(w.last) + " kind " +
                                 std::to_string(int(kind)) + " type " + std::to_string(int(type)) + " spread " +
                                 std::to_string(spread));
                    OptimiserJob job;
                    job.series = series;
                    job.window = w;
                    job.kind = kind;
                    BetOptions bet;
                    bet.spreadBet = spread;
                    bet.margin = 20; // small margins: stakes change and margin calls happen
                    bet.maxBet = 7;
                    bet.spread = 1;
                    job.params = engineParams(type, bet, 1.5f);
                    ResultMatrix slow, fast;
                    OptimiserOutcome so = findProfitsPairByPair(job, slow);
                    // Threads and vector widths vary: none may change a bit.
                    OptimiserOutcome fo =
                        findProfits(job, fast, {}, type == TradeType::ShortOnly ? 1 : 3, type != TradeType::LongOnly);
                    expectSame(slow, so, fast, fo);
                    varied += so.best != so.worst;
                }
    // A stretch where every spread bet ends in a margin call gives all zeros;
    // nearly all combinations must compare real spreads of results.
    EXPECT_GE(varied, 32);
}

TEST(Optimiser, CancelRunsOneLastPassWithPeriodOne)
{
    const std::vector<float> series = walk(400, 5);
    OptimiserJob job;
    job.series = series;
    job.window = {0, 80};
    std::vector<int> seen;
    // Returning false stops the search before that A is evaluated, so 70 is seen but its row stays
    // unwritten. The closing pass with A = 1 makes no call. Both searches append to the same list,
    // which is why it is emptied between them.
    auto cancelAt70 = [&](int a) {
        seen.push_back(a);
        return a != 70;
    };
    ResultMatrix slow, fast;
    OptimiserOutcome so = findProfitsPairByPair(job, slow, cancelAt70);
    std::vector<int> slowSeen = seen;
    seen.clear();
    OptimiserOutcome fo = findProfits(job, fast, cancelAt70, 2);
    EXPECT_TRUE(so.cancelled);
    EXPECT_EQ(seen, slowSeen);
    ASSERT_EQ(slowSeen.size(), size_t(79 - 70 + 1));
    EXPECT_EQ(slowSeen.front(), 79);
    expectSame(slow, so, fast, fo);
    // Rows 79..71 and the last pass with A = 1 were written, nothing between.
    EXPECT_EQ(so.pairs, (80 - 79) + (80 - 78) + (80 - 77) + (80 - 76) + (80 - 75) + (80 - 74) + (80 - 73) + (80 - 72) +
                            (80 - 71) + (80 - 1));
    EXPECT_EQ(slow.at(70, 80), 0.0f);
    EXPECT_EQ(slow.at(2, 80), 0.0f);
}

TEST(Optimiser, AllEqualResultsChooseTheFirstPairAndDrawOnlyTheFrame)
{
    const std::vector<float> flat(300, 100.0f); // the averages never cross: every result is 0
    OptimiserJob job;
    job.series = flat;
    job.window = {0, 250};
    ResultMatrix matrix;
    OptimiserOutcome o = findProfits(job, matrix);
    // The search starts at A = 198, B = 199, and a later equal result does not replace the best so
    // far.
    EXPECT_EQ(o.bestA, 198);
    EXPECT_EQ(o.bestB, 199);
    EXPECT_EQ(o.best, 0.0f);
    EXPECT_EQ(o.pairs, 19701);
    // A pair is drawn at x = 25 + B, y = 203 - A. The frame corner (225, 3) therefore stands for
    // 200 on both axes, and the ticks at y = 23 and x = 45 stand for 180 and 20.
    GreyImage map = resultMap(matrix, o);
    EXPECT_EQ(map.width, 241);
    EXPECT_EQ(map.at(125, 103), 255); // inside the frame: blank
    EXPECT_EQ(map.at(25, 100), 0);    // frame
    EXPECT_EQ(map.at(225, 3), 0);
    EXPECT_EQ(map.at(21, 23), 0);  // tick on the vertical axis
    EXPECT_EQ(map.at(45, 207), 0); // tick on the horizontal axis
    EXPECT_EQ(map.at(45, 210), 255);
}

TEST(Optimiser, MapOfASixtyDayWindow)
{
    const std::vector<float> series = walk(200, 3);
    OptimiserJob job;
    job.series = series;
    job.window = {100, 160}; // W = 60
    ResultMatrix matrix;
    OptimiserOutcome o = findProfits(job, matrix);
    ASSERT_GT(o.best, o.worst);
    GreyImage map = resultMap(matrix, o);
    // The best pair is white, the worst black, everything beyond 60 blank.
    EXPECT_EQ(map.at(25 + o.bestB, 203 - o.bestA), 255);
    // The map is mirrored across the diagonal, so the worst pair also gives at least two black
    // points below.
    EXPECT_EQ(map.at(25 + o.bestA, 203 - o.bestB), 255);
    int black = 0;
    for (int a = 1; a <= 60; ++a)
        for (int b = 1; b <= 60; ++b)
            if (a != b && map.at(25 + b, 203 - a) == 0)
                ++black;
    EXPECT_GE(black, 2);
    EXPECT_EQ(map.at(25 + 61, 203 - 10), 255);
    EXPECT_EQ(map.at(25 + 10, 203 - 61), 255);
}

TEST(ResultMap, GaugeAndLabels)
{
    ResultMatrix matrix;
    // This cell is read back at x = 25 + 120, y = 203 - 30. The text shows the fraction as a
    // percentage and puts the horizontal period first.
    matrix.set(30, 120, 0.256f);
    EXPECT_TRUE(inResultMapHotArea(125, 103));
    EXPECT_FALSE(inResultMapHotArea(25, 103));
    EXPECT_FALSE(inResultMapHotArea(125, 203));
    GaugeReading g = updateGauge(matrix, 125, 103);
    EXPECT_EQ(g.a, 100);
    EXPECT_EQ(g.b, 100);
    EXPECT_EQ(g.text, "0.00%\r\n(100,100)");
    g = updateGauge(matrix, 145, 173);
    EXPECT_EQ(g.text, "25.60%\r\n(120,30)");
    // At y = 20 the tip starts 10 below the pointer, at y = 31 it starts 35 above, even if its top
    // becomes negative. It is centred on the pointer: 100 - 40 / 2 = 80.
    EXPECT_EQ(gaugeTipPlace(100, 20, 40).top, 30);
    EXPECT_EQ(gaugeTipPlace(100, 31, 40).top, -4);
    EXPECT_EQ(gaugeTipPlace(100, 31, 40).left, 80);

    auto labels = resultMapLabels();
    ASSERT_EQ(labels.size(), 22u);
    EXPECT_EQ(labels.front().text, "200");
    EXPECT_EQ(labels.front().y, -2);
    EXPECT_EQ(labels[10].text, "0");
    EXPECT_EQ(labels[11].text, "0");
    EXPECT_EQ(labels.back().text, "200");
    EXPECT_EQ(labels.back().x, 220);
}

TEST(OptimiserRun, SearchesOnItsThreadAndReportsToTheOwner)
{
    const std::vector<float> series = walk(400, 7);
    OptimiserJob job;
    job.series = series;
    job.window = {150, 399};
    ResultMatrix direct;
    const OptimiserOutcome expected = findProfits(job, direct);

    // The owner and the variables the callbacks change are declared before the run, so they
    // outlive it. They have no lock, so the callbacks have to run on this thread, inside runUntil.
    test::ManualExecutor owner;
    std::vector<int> steps;
    int finished = 0;
    OptimiserRun run(
        series, job, ResultMatrix(), owner.executor(), [&](int a) { steps.push_back(a); }, [&] { ++finished; });
    ASSERT_TRUE(owner.runUntil([&] { return finished == 1; }));
    run.wait();
    EXPECT_FALSE(run.failed());
    expectSame(direct, expected, run.matrix(), run.outcome());
    ASSERT_EQ(steps.size(), size_t(expected.bounds.amax));
    EXPECT_EQ(steps.front(), expected.bounds.amax);
    EXPECT_EQ(steps.back(), 1);
}

TEST(OptimiserRun, CancelAndDestructionWhileRunning)
{
    const std::vector<float> series = walk(2000, 9);
    OptimiserJob job;
    job.series = series;
    job.window = {0, 1999};
    ResultMatrix direct;
    const OptimiserOutcome full = findProfits(job, direct);
    test::ManualExecutor owner;
    int finished = 0;
    {
        // Cancelled while the first step reports (the run waits at that
        // moment, whatever the machine's load): the remaining steps are
        // skipped but for the last pass with A = 1.
        std::promise<void> cancelled;
        std::shared_future<void> gate = cancelled.get_future().share();
        // The flag and the gate are shared, so copies of the executor act as one. exchange makes
        // just the first call wait; later calls pass straight through.
        auto first = std::make_shared<std::atomic<bool>>(true);
        Worker::Executor held = [&owner, gate, first](Worker::Task task) {
            if (first->exchange(false))
                gate.wait();
            owner.executor()(std::move(task));
        };
        OptimiserRun run(
            series, job, ResultMatrix(), held, [](int) {}, [&] { ++finished; });
        // Cancel has to come before the gate opens, or the search might finish first. The gate has
        // to open before wait, or the blocked run would never end.
        run.cancel();
        cancelled.set_value();
        run.wait();
        EXPECT_TRUE(run.outcome().cancelled);
        // The last pass pairs A = 1 with B = 2 to bmax, which is bmax - 1 pairs.
        EXPECT_GE(run.outcome().pairs, run.outcome().bounds.bmax - 1);
        EXPECT_LT(run.outcome().pairs, full.pairs);
    }
    {
        // Destroyed at once: the run stops and its thread is joined.
        OptimiserRun run(
            series, job, ResultMatrix(), owner.executor(), [](int) {}, [&] { ++finished; });
    }
    // The callbacks queued by both runs are delivered here, after the runs are gone. A cancelled
    // run and a destroyed one each still report their end once, so finished has to outlive both.
    owner.runPending();
    EXPECT_EQ(finished, 2);
}

} // namespace
} // namespace trendmill
