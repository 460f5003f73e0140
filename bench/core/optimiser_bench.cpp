// The optimiser: every pair of periods the straightforward way (calculateGraph
// and an engine walk per pair) against the fast path (shared average columns,
// crossing scan, both cores), on a 1,260-price and a 5,000-price window, both
// kinds. The floor: reading the two float columns of every pair once, on the
// same number of threads.
//
//   build/optimiser_bench
#include "BenchReport.h"
#include "backtest/Optimiser.h"
#include "charting/AverageKernel.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace trendmill;

namespace {

// 5,000 daily prices: a random walk in quarter points with carried-forward
// days and a few days without a price, the same every run.
const std::vector<float>& series()
{
    // The series is built on the first call and shared after that. The benchmarks reach it through
    // job before their timing loops start, so making the prices is not timed.
    static const std::vector<float> s = [] {
        // The generator's own output is fixed by the C++ standard, but the two distributions are
        // not, so another standard library may give other prices from the same seed.
        std::mt19937 rng(20240101);
        std::normal_distribution<double> step(0.0002, 0.015);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::vector<float> v(5000);
        double price = 400;
        for (size_t j = 0; j < v.size(); ++j) {
            price *= std::exp(step(rng));
            // Only the stored value is rounded to a quarter; price keeps its full precision, so
            // rounding never builds up along the walk. For example 401.13 * 4 = 1604.52, which
            // rounds to 1605 and is stored as 401.25.
            v[j] = float(std::round(price * 4) / 4);
            // One draw settles both special cases: below 0.003 the day repeats the previous price
            // as a negative number, and from there up to 0.0035 it becomes 0. Over 5,000 days that
            // is about 15 carried days and two or three empty ones. The fabs keeps a run of
            // carried days negative, and j > 0 leaves the first day a real price.
            const double roll = u(rng);
            if (j > 0 && roll < 0.003)
                v[j] = -std::fabs(v[j - 1]);
            else if (j > 0 && roll < 0.0035)
                v[j] = 0;
        }
        return v;
    }();
    return s;
}

GraphWindow windowOf(int points)
{
    // Both ends are inclusive and the window always closes on the newest price: 1,260 points give
    // days 3740 to 4999, and 5,000 give 0 to 4999. More points than the series holds would make
    // the first day negative.
    return {int(series().size()) - points, int(series().size()) - 1};
}

OptimiserJob job(const benchmark::State& state)
{
    // Argument 0 is the window length and argument 1 the kind, 0 for simple and 1 for exponential;
    // the benchmarks that read a thread count take it from argument 2.
    OptimiserJob j;
    j.series = series();
    j.window = windowOf(int(state.range(0)));
    j.kind = state.range(1) ? AverageKind::Exponential : AverageKind::Simple;
    j.params = engineParams(TradeType::LongOnly, BetOptions{}, 1.0f);
    return j;
}

void label(benchmark::State& state)
{
    state.SetLabel(std::to_string(state.range(0)) + (state.range(1) ? " exp" : " simple"));
    state.counters["pairs"] = optimiserBounds(windowOf(int(state.range(0)))).pairCount();
}

void pairByPair(benchmark::State& state)
{
    const OptimiserJob j = job(state);
    // The matrix stays outside the loop, so each pass writes to the same object. Handing the best
    // result to DoNotOptimize keeps the compiler from dropping the search.
    ResultMatrix m;
    for (auto _ : state)
        benchmark::DoNotOptimize(findProfitsPairByPair(j, m).best);
    label(state);
}

void fast(benchmark::State& state)
{
    const OptimiserJob j = job(state);
    // The value goes to findProfits as it stands; main prints the runs with 0 as all cores and
    // those with 1 as one thread.
    const int threads = int(state.range(2));
    ResultMatrix m;
    for (auto _ : state)
        benchmark::DoNotOptimize(findProfits(j, m, {}, threads).best);
    label(state);
}

// One thread, and only the baseline 4-lane compares.
void fastBaseline(benchmark::State& state)
{
    const OptimiserJob j = job(state);
    ResultMatrix m;
    for (auto _ : state)
        benchmark::DoNotOptimize(findProfits(j, m, {}, 1, false).best);
    label(state);
}

// The floor: the average columns of the window laid out as the fast path lays
// them out, and for every pair both columns read once from where its walk
// starts, with nothing done but folding the bits together.
void floor2(benchmark::State& state)
{
    const OptimiserJob j = job(state);
    const int threads = int(state.range(2));
    const OptimiserBounds b = optimiserBounds(j.window);
    // F and E are day numbers in the full series, while last and the positions inside a column
    // count from F. For the 1,260-price window F = 3740, E = 4999 and last = 1259, so a column
    // takes 1,260 floats.
    const int F = j.window.first, E = j.window.last, last = E - F;
    const size_t stride = size_t(last) + 1;
    // Carried-forward days are stored negative, so the averages need absolute values. The copy
    // starts at day 0 rather than F, which keeps the days before the window within reach of the
    // average at its first day.
    std::vector<float> prices(size_t(E) + 1);
    for (int k = 0; k <= E; ++k)
        prices[size_t(k)] = std::fabs(j.series[size_t(k)]);
    // Column n begins at stride * n, so the places for 0 and 1 stay unused in return for plain
    // indexing.
    std::vector<float> columns(stride * size_t(b.bmax + 1));
    for (int n = 2; n <= b.bmax; ++n) {
        // The writer turns day k into position k - F, so the average may only be written for days
        // from F on.
        float* col = columns.data() + stride * size_t(n);
        computeAverage([&](int k) { return prices[size_t(k)]; }, [&](int k) -> float& { return col[k - F]; }, n, F, E,
                       j.kind);
    }
    // A one-day average is the price itself, which is why the loop above starts at 2 and period 1
    // points straight into prices.
    auto column = [&](int n) { return n == 1 ? prices.data() + F : columns.data() + stride * size_t(n); };
    auto readPair = [&](const float* x, const float* y, int from) {
        uint32_t acc = 0;
        int i = from;
#if defined(__SSE2__)
        __m128i v = _mm_setzero_si128();
        // The loads are unaligned because a walk can start at any position. With from = 0 and last
        // = 9 this loop takes positions 0 to 7 and leaves 8 and 9 to the loop below.
        for (; i + 4 <= last + 1; i += 4)
            v = _mm_or_si128(
                v, _mm_or_si128(_mm_castps_si128(_mm_loadu_ps(x + i)), _mm_castps_si128(_mm_loadu_ps(y + i))));
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
        acc = lanes[0] | lanes[1] | lanes[2] | lanes[3];
#endif
        // Without SSE2 this loop does the whole walk. The memcpy reads a float's bits without
        // breaking the aliasing rules.
        for (; i <= last; ++i) {
            uint32_t a, c;
            std::memcpy(&a, x + i, 4);
            std::memcpy(&c, y + i, 4);
            acc |= a | c;
        }
        return acc;
    };
    for (auto _ : state) {
        // Both atomics are made afresh for each pass, so every pass goes through all the pairs
        // again.
        std::atomic<int> next{b.amax};
        std::atomic<uint32_t> total{0};
        auto work = [&] {
            uint32_t acc = 0;
            // Each thread takes the next short period as soon as it is free, since a small a has
            // more partners than a large one. With bmax 199 and amax 198 the pairs add up to
            // 19,701. A pair's walk starts on the first day with bb prices behind it: with F = 0
            // and bb = 50 that is position 49, and with F = 3740 it is 0.
            for (int a = next--; a >= 1; a = next--)
                for (int bb = b.bmax; bb >= a + 1; --bb)
                    acc |= readPair(column(a), column(bb), std::max(F, bb - 1) - F);
            // Each thread folds into its own acc and touches the shared total once, so the threads
            // do not slow each other inside the walk.
            total |= acc;
        };
        std::vector<std::thread> pool;
        // The calling thread works too, so only threads - 1 are started. All are joined before
        // total is read.
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(work);
        work();
        for (auto& t : pool)
            t.join();
        benchmark::DoNotOptimize(total.load());
    }
    label(state);
}

// hardware_concurrency may return 0 when the count is unknown, hence the lower limit.
const int kCores = int(std::max(2u, std::thread::hardware_concurrency()));

} // namespace

// The arguments, the repetitions and UseRealTime all become part of the benchmark's name, such as
// pairByPair/1260/0/repeats:3/real_time. main looks the times up by these exact names, so a change
// here needs the same change there.
BENCHMARK(pairByPair)
    ->ArgsProduct({{1260, 5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);
BENCHMARK(fast)
    ->ArgsProduct({{1260, 5000}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK(fastBaseline)
    ->ArgsProduct({{1260, 5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK(floor2)
    ->ArgsProduct({{1260, 5000}, {0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto get = [&](const std::string& name) { return reporter.real(name); };
    std::printf("\nfastest of the repetitions, milliseconds per full search of 19,701 pairs\n");
    std::printf("(fast: all cores; 4-lane: one thread without the 8-lane compares; the floor reads the two\n"
                " columns of every pair once and leaves out computing the columns)\n");
    std::printf("%-12s %12s %10s %9s %11s %11s %11s %11s %s\n", "window", "pair-by-pair", "fast", "speed-up",
                "fast 1 thr", "4-lane 1 th", "floor 1 thr", "floor 2 thr", "fast/floor; speed-up on one thread");
    // These values repeat the argument lists of the registrations, in the same order within the
    // name.
    for (int points : {1260, 5000})
        for (int kind : {0, 1}) {
            const std::string args = std::to_string(points) + "/" + std::to_string(kind);
            const double slow = get("pairByPair/" + args + "/repeats:3/real_time");
            const double all = get("fast/" + args + "/0/repeats:5/real_time");
            const double one = get("fast/" + args + "/1/repeats:5/real_time");
            const double base = get("fastBaseline/" + args + "/repeats:5/real_time");
            const double f1 = get("floor2/" + args + "/1/repeats:5/real_time");
            const double f2 = get("floor2/" + args + "/2/repeats:5/real_time");
            // A time of 0 or less counts as not measured, as when a filter on the command line
            // leaves a benchmark out. The other columns may be missing without losing the row;
            // their ratios then print as 0.
            if (slow <= 0 || all <= 0)
                continue;
            std::printf("%-12s %12.1f %10.2f %8.1fx %11.2f %11.2f %11.2f %11.2f %.2f (1 thr), %.2f (%d thr); %.1fx\n",
                        (std::to_string(points) + (kind ? " exp" : " simple")).c_str(), slow, all, slow / all, one,
                        base, f1, f2, f1 > 0 ? one / f1 : 0.0, f2 > 0 ? all / f2 : 0.0, kCores,
                        one > 0 ? slow / one : 0.0);
            const std::string tag = std::to_string(points) + (kind ? "/exp" : "/simple");
            // The two fast figures are given as multiples of the floor, so lower is better. The
            // pair-by-pair figure is given as a multiple of the fast path, which makes it the
            // speed-up: 300 ms against 5 ms gives 60.
            bench::printResult("optimiser_bench/fast/" + tag, all, "ms", f2 > 0 ? all / f2 : 0.0,
                               "floor/" + tag + "/all-threads");
            bench::printResult("optimiser_bench/fast1thread/" + tag, one, "ms", f1 > 0 ? one / f1 : 0.0,
                               "floor/" + tag + "/1-thread");
            bench::printResult("optimiser_bench/pairByPair/" + tag, slow, "ms", all > 0 ? slow / all : 0.0,
                               "fast/" + tag);
        }
    return 0;
}
