// The core builders of a full list rebuild over the large sample folder,
// against one plain pass that sums every price of every series (the floor set
// by reading the prices once, as fast as the processor can), in the same run.
//
//   build/screening_bench        (makes build/bench-data/large on first use;
//                                 TRENDMILL_BENCH_DATA=DIR keeps it elsewhere)
//
// The cpu figures are the whole process's (every thread's), so the cpu ratios
// compare the work done, which a busy machine disturbs less than the time.
#include "BenchData.h"
#include "BenchReport.h"
#include "screening/Crossings.h"
#include "screening/HighsLows.h"
#include "screening/Movers.h"
#include "screening/PriceScan.h"
#include "screening/ShareLists.h"
#include "store/MarketActivation.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace trendmill;

namespace {

// The list settings as the window starts with them.
struct Settings {
    // One filter serves every list that takes one and the shared price scan as well, so they all
    // choose from the same shares.
    PriceFilter filter;
    int recentDays = 1;
    CrossingSettings crossings;
    MoversChoice movers;
    int closeness = 0;
    // Passed on to the high and low lists; the benchmarks that cover whole series put 6 here.
    int highLowRange = 4;
};

Settings startSettings(const MarketStore& store)
{
    Settings s;
    s.crossings.periods = orderAveragePeriods(27, 87);
    s.crossings.crossingCheck = true;
    s.crossings.crossingDays = 1;
    // Finds the newest day over all slots, ticked or not. Only the last entry of each day list is
    // looked at, which relies on the days being in ascending order. Slots without days are passed
    // over, and last stays 0 if none has any.
    DayDate last = 0;
    for (const auto& slot : store.slots)
        if (!slot.days.empty() && slot.days.back() > last)
            last = slot.days.back();
    s.movers.to = decodeDayDate(last);
    s.movers.period = kPeriodDay;
    // afterPeriodChange works from the whole choice, so the end date and the period have to be set
    // before it.
    s.movers = afterPeriodChange(s.movers);
    return s;
}

// As the window rebuilds its lists: one scan of the prices for every list
// that reads whole series, then each list.
size_t buildAll(const MarketStore& store, const Settings& s)
{
    // Adding up the list sizes gives the caller one value that depends on every list, so none of
    // the building can be optimised away.
    size_t items = 0;
    items += buildAllSharesList(store, s.filter).items.size();
    // The needs of the crossing lists and of the high and low lists are merged before the scan is
    // made, so one reading of the prices serves both.
    PriceScanNeeds needs = crossingScanNeeds(s.crossings);
    needs.add(highLowScanNeeds(s.highLowRange));
    // The scan has to be made with the same filter and settings as the lists that use it, and has
    // to outlive both calls that take its address.
    const PriceScan scan(store, s.filter, needs);
    items += buildDelistedList(store).items.size();
    items += buildRecentIssues(store, s.filter, s.recentDays).items.size();
    CrossingLists c = populateUpDownLists(store, s.filter, s.crossings, {}, &scan);
    items += c.above.items.size() + c.below.items.size();
    // The movers take no scan: their needs were not added to it.
    MoversLists m = updateMoversLists(store, s.filter, s.movers);
    items += m.risers.items.size() + m.fallers.items.size();
    HighLowLists h = updateHighLowLists(store, s.filter, s.closeness, s.highLowRange, {}, &scan);
    items += h.highs.items.size() + h.lows.items.size();
    return items;
}

// The floor: one pass that reads every price of every ticked market once and
// sums it, as fast as the processor reads: sixty-four running sums in vector
// registers, on one thread (argument 1) or shared out over every core (0).
#if defined(__x86_64__)
__attribute__((target("avx512f"))) float sumAvx512(const float* p, size_t n)
{
    // Four separate registers let an addition start before the previous one has finished; a single
    // running sum would wait for each result in turn. With n = 150 the loop takes two blocks of 64
    // and leaves 22 prices to the plain loop at the end.
    __m512 s0 = _mm512_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        s0 = _mm512_add_ps(s0, _mm512_loadu_ps(p + i));
        s1 = _mm512_add_ps(s1, _mm512_loadu_ps(p + i + 16));
        s2 = _mm512_add_ps(s2, _mm512_loadu_ps(p + i + 32));
        s3 = _mm512_add_ps(s3, _mm512_loadu_ps(p + i + 48));
    }
    // The aligned store below faults on an address that is not a multiple of 64.
    alignas(64) float lanes[16];
    _mm512_store_ps(lanes, _mm512_add_ps(_mm512_add_ps(s0, s1), _mm512_add_ps(s2, s3)));
    float total = 0;
    for (float v : lanes)
        total += v;
    for (; i < n; ++i)
        total += p[i];
    return total;
}
// The same scheme with eight floats to a register, so thirty-two running sums: n = 150 gives four
// blocks of 32 and 22 left over. The target attribute lets this function use AVX2 whatever the
// build flags are, so it may only be called once the processor is known to have it.
__attribute__((target("avx2"))) float sumAvx2(const float* p, size_t n)
{
    __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        s0 = _mm256_add_ps(s0, _mm256_loadu_ps(p + i));
        s1 = _mm256_add_ps(s1, _mm256_loadu_ps(p + i + 8));
        s2 = _mm256_add_ps(s2, _mm256_loadu_ps(p + i + 16));
        s3 = _mm256_add_ps(s3, _mm256_loadu_ps(p + i + 24));
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, _mm256_add_ps(_mm256_add_ps(s0, s1), _mm256_add_ps(s2, s3)));
    float total = 0;
    for (float v : lanes)
        total += v;
    for (; i < n; ++i)
        total += p[i];
    return total;
}
#endif
// Eight separate sums leave the compiler free to use vector registers without changing the order
// of any float addition. For n = 150 that is 18 blocks of eight and six single prices. The
// variants add in different orders, so their totals can differ slightly in rounding.
float sumPlain(const float* p, size_t n)
{
    float s[8] = {};
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t k = 0; k < 8; ++k)
            s[k] += p[i + k];
    float total = 0;
    for (float v : s)
        total += v;
    for (; i < n; ++i)
        total += p[i];
    return total;
}

using SumFn = float (*)(const float*, size_t);
SumFn fastestSum()
{
#if defined(__x86_64__)
    // The check is made while running, widest registers first, so one build suits processors with
    // and without these instructions.
    if (__builtin_cpu_supports("avx512f"))
        return sumAvx512;
    if (__builtin_cpu_supports("avx2"))
        return sumAvx2;
#endif
    return sumPlain;
}

void plainSum(benchmark::State& state)
{
    const MarketStore& store = bench::largeStore();
    // The series are gathered before the timing starts, so the loop measures only the summing. The
    // pointers lead into the store, whose series must not be moved or resized while they are in
    // use.
    std::vector<const PriceSeries*> all;
    size_t prices = 0;
    for (int slot = 0; slot < store.slotCount(); ++slot)
        if (store.marketTicked(slot))
            for (const auto& series : store.slots[size_t(slot)].series) {
                all.push_back(&series);
                prices += series.size();
            }
    const SumFn sum = fastestSum();
    // Any argument other than 1 means every core. hardware_concurrency may return 0, and at least
    // one thread is needed for the worker that runs here.
    const unsigned threads = state.range(0) == 1 ? 1 : std::max(1u, std::thread::hardware_concurrency());
    for (auto _ : state) {
        std::vector<float> totals(threads);
        std::vector<std::thread> pool;
        // Worker t takes series t, t + threads, t + 2 * threads and so on: with four threads,
        // worker 1 sums series 1, 5 and 9. No two workers share a series, so no locking is needed.
        auto work = [&](unsigned t) {
            float total = 0;
            for (size_t k = t; k < all.size(); k += threads)
                total += sum(all[k]->data(), all[k]->size());
            // The sum is kept in a local and stored once, because neighbouring entries of totals
            // share a cache line and writing them for every series would slow the threads down.
            totals[t] = total;
        };
        // The calling thread is worker 0, so with one thread nothing is started. Starting and
        // joining the others is part of the measured time.
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(work, t);
        work(0);
        for (auto& t : pool)
            t.join();
        benchmark::DoNotOptimize(totals.data());
    }
    state.counters["prices"] = double(prices);
}

void allBuilders(benchmark::State& state)
{
    const MarketStore& store = bench::largeStore();
    // The settings are worked out once, outside the timing, since finding the newest day visits
    // every slot.
    const Settings s = startSettings(store);
    size_t items = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(items = buildAll(store, s));
    state.counters["items"] = double(items);
}

// The same with the choices that walk furthest: exponential averages with a
// 99-day crossing check and both trend checks, movers over all years, and
// highs and lows over whole series.
void allBuildersLongest(benchmark::State& state)
{
    const MarketStore& store = bench::largeStore();
    Settings s = startSettings(store);
    s.crossings.kind = AverageKind::Exponential;
    s.crossings.crossingDays = 99;
    s.crossings.rising = s.crossings.falling = true;
    // Only the period changes here; the rest of the movers choice stays as startSettings left it.
    s.movers.period = kPeriodAllYears;
    s.highLowRange = 6;
    size_t items = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(items = buildAll(store, s));
    state.counters["items"] = double(items);
}

// Runs one builder by itself. The settings are const, so a builder that wants others takes them by
// value and changes its own copy, which is made anew for each pass and leaves nothing behind for
// the next.
template <typename Fn> void one(benchmark::State& state, Fn fn)
{
    const MarketStore& store = bench::largeStore();
    const Settings s = startSettings(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(fn(store, s));
}

// UseRealTime makes elapsed time decide how many passes are run, which matters when most of the
// summing is done on other threads.
BENCHMARK(plainSum)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(3);
BENCHMARK(allBuilders)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Repetitions(3);
BENCHMARK(allBuildersLongest)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Repetitions(3);
// The second argument becomes part of the name, here one/allShares, and main asks for the figure
// by that name.
BENCHMARK_CAPTURE(one, allShares,
                  [](const MarketStore& st, const Settings& s) {
                      return buildAllSharesList(st, s.filter).items.size();
                  })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// No scan is handed over, unlike in buildAll, so the separate figures need not add up to that of a
// full rebuild.
BENCHMARK_CAPTURE(one, crossingsSimple,
                  [](const MarketStore& st, const Settings& s) {
                      return populateUpDownLists(st, s.filter, s.crossings).above.items.size();
                  })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// Settings is taken by value so that the kind can be changed.
BENCHMARK_CAPTURE(one, crossingsExponential,
                  [](const MarketStore& st, Settings s) {
                      s.crossings.kind = AverageKind::Exponential;
                      return populateUpDownLists(st, s.filter, s.crossings).above.items.size();
                  })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(one, movers,
                  [](const MarketStore& st, const Settings& s) {
                      return updateMoversLists(st, s.filter, s.movers).risers.items.size();
                  })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(one, moversAllYears,
                  [](const MarketStore& st, Settings s) {
                      s.movers.period = kPeriodAllYears;
                      return updateMoversLists(st, s.filter, s.movers).risers.items.size();
                  })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(one, highsLowsAllYears,
                  [](const MarketStore& st, Settings s) {
                      s.highLowRange = 6;
                      return updateHighLowLists(st, s.filter, s.closeness, s.highLowRange).highs.items.size();
                  })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(one, highsLows,
                  [](const MarketStore& st, const Settings& s) {
                      return updateHighLowLists(st, s.filter, s.closeness, s.highLowRange).highs.items.size();
                  })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Stops on a mistyped option instead of starting a long run without it.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The result is not used; the call has the sample folder made and loaded before the first
    // benchmark starts.
    bench::largeStore();
    bench::TimeCollector reporter("screening_bench");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each full rebuild against the plain pass, the faster of its two ways;
    // goal: at most 3.
    const std::string floor =
        reporter.real("plainSum/1") <= reporter.real("plainSum/0") || reporter.real("plainSum/0") <= 0 ? "plainSum/1"
                                                                                                       : "plainSum/0";
    // If plainSum/1 takes 12 ms and plainSum/0 takes 5 ms, floor is plainSum/0, and a rebuild of
    // 15 ms comes out at 3, just within the goal. If plainSum/0 has no time, floor is plainSum/1.
    reporter.printFigure("plainSum/1");
    reporter.printFigure("plainSum/0");
    reporter.printRatio("allBuilders", floor);
    reporter.printRatio("allBuildersLongest", floor);
    // These names have to match the second arguments of the BENCHMARK_CAPTURE registrations.
    for (const char* one : {"allShares", "crossingsSimple", "crossingsExponential", "movers", "moversAllYears",
                            "highsLows", "highsLowsAllYears"})
        reporter.printRatio(std::string("one/") + one, floor);
    benchmark::Shutdown();
    return 0;
}
