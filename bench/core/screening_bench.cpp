// The core builders of a full list rebuild over the large sample folder,
// against one plain pass that sums every price of every series (the floor set
// by reading the prices once), in the same run.
//
//   build/screening_bench        (makes build/bench-data/large on first use;
//                                 TRENDMILL_BENCH_DATA=DIR keeps it elsewhere)
#include "BenchData.h"
#include "BenchReport.h"
#include "screening/Crossings.h"
#include "screening/HighsLows.h"
#include "screening/Movers.h"
#include "screening/ShareLists.h"
#include "store/MarketActivation.h"
#include "support/ScriptedPrompts.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

using namespace trendmill;

namespace {

const MarketStore& largeStore()
{
    static const MarketStore store = [] {
        MarketStore s;
        ScriptedPrompts prompts;
        processMarketsFile(s, bench::largeDataFolder(), prompts);
        return s;
    }();
    return store;
}

// The list settings as the window starts with them.
struct Settings {
    PriceFilter filter;
    int recentDays = 1;
    CrossingSettings crossings;
    MoversChoice movers;
    int closeness = 0;
    int highLowRange = 4;
};

Settings startSettings(const MarketStore& store)
{
    Settings s;
    s.crossings.periods = orderAveragePeriods(27, 87);
    s.crossings.crossingCheck = true;
    s.crossings.crossingDays = 1;
    DayDate last = 0;
    for (const auto& slot : store.slots)
        if (!slot.days.empty() && slot.days.back() > last)
            last = slot.days.back();
    s.movers.to = decodeDayDate(last);
    s.movers.period = kPeriodDay;
    s.movers = afterPeriodChange(s.movers);
    return s;
}

size_t buildAll(const MarketStore& store, const Settings& s)
{
    size_t items = 0;
    items += buildAllSharesList(store, s.filter).items.size();
    items += buildDelistedList(store).items.size();
    items += buildRecentIssues(store, s.filter, s.recentDays).items.size();
    CrossingLists c = populateUpDownLists(store, s.filter, s.crossings);
    items += c.above.items.size() + c.below.items.size();
    MoversLists m = updateMoversLists(store, s.filter, s.movers);
    items += m.risers.items.size() + m.fallers.items.size();
    HighLowLists h = updateHighLowLists(store, s.filter, s.closeness, s.highLowRange);
    items += h.highs.items.size() + h.lows.items.size();
    return items;
}

void plainSum(benchmark::State& state)
{
    const MarketStore& store = largeStore();
    size_t prices = 0;
    for (auto _ : state) {
        double total = 0;
        prices = 0;
        for (int slot = 0; slot < store.slotCount(); ++slot) {
            if (!store.marketTicked(slot))
                continue;
            for (const auto& series : store.slots[size_t(slot)].series) {
                for (float v : series)
                    total += v;
                prices += series.size();
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["prices"] = double(prices);
}

void allBuilders(benchmark::State& state)
{
    const MarketStore& store = largeStore();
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
    const MarketStore& store = largeStore();
    Settings s = startSettings(store);
    s.crossings.kind = AverageKind::Exponential;
    s.crossings.crossingDays = 99;
    s.crossings.rising = s.crossings.falling = true;
    s.movers.period = kPeriodAllYears;
    s.highLowRange = 6;
    size_t items = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(items = buildAll(store, s));
    state.counters["items"] = double(items);
}

template <typename Fn> void one(benchmark::State& state, Fn fn)
{
    const MarketStore& store = largeStore();
    const Settings s = startSettings(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(fn(store, s));
}

BENCHMARK(plainSum)->Unit(benchmark::kMillisecond);
BENCHMARK(allBuilders)->Unit(benchmark::kMillisecond);
BENCHMARK(allBuildersLongest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one, allShares, [](const MarketStore& st, const Settings& s) {
    return buildAllSharesList(st, s.filter).items.size();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one, crossingsSimple, [](const MarketStore& st, const Settings& s) {
    return populateUpDownLists(st, s.filter, s.crossings).above.items.size();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one, crossingsExponential, [](const MarketStore& st, Settings s) {
    s.crossings.kind = AverageKind::Exponential;
    return populateUpDownLists(st, s.filter, s.crossings).above.items.size();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one, movers, [](const MarketStore& st, const Settings& s) {
    return updateMoversLists(st, s.filter, s.movers).risers.items.size();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one, moversAllYears, [](const MarketStore& st, Settings s) {
    s.movers.period = kPeriodAllYears;
    return updateMoversLists(st, s.filter, s.movers).risers.items.size();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one, highsLowsAllYears, [](const MarketStore& st, Settings s) {
    s.highLowRange = 6;
    return updateHighLowLists(st, s.filter, s.closeness, s.highLowRange).highs.items.size();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(one, highsLows, [](const MarketStore& st, const Settings& s) {
    return updateHighLowLists(st, s.filter, s.closeness, s.highLowRange).highs.items.size();
})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    largeStore();
    bench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each full rebuild against the plain pass; goal: at most 3.
    reporter.printRatio("allBuilders", "plainSum");
    reporter.printRatio("allBuildersLongest", "plainSum");
    benchmark::Shutdown();
    return 0;
}
