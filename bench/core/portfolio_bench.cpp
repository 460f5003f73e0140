// Valuing a 1,000-row portfolio over the large sample folder as the Portfolios
// page does (read the file, find every share, value every row, totals), with
// simple and with exponential averages, against one plain pass that sums the
// last prices of the same rows' shares (the floor: reading each row's last
// price once), in the same run.
//
//   build/portfolio_bench        (makes build/bench-data/large on first use;
//                                 TRENDMILL_BENCH_DATA=DIR keeps it elsewhere)
#include "BenchData.h"
#include "BenchReport.h"
#include "portfolio/PortfolioFile.h"
#include "store/MarketActivation.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace trendmill;
namespace pf = trendmill::portfolio;

namespace {

constexpr int kRows = 1000;

// 1,000 live shares spread evenly over every loaded market.
const std::vector<ShareRef>& holdings()
{
    static const std::vector<ShareRef> refs = [] {
        const MarketStore& store = bench::largeStore();
        std::vector<ShareRef> all;
        for (int slot = 0; slot < store.slotCount(); ++slot) {
            if (!store.marketTicked(slot))
                continue;
            const MarketSlot& s = store.slots[size_t(slot)];
            for (int pos = s.delisted + 1; pos < s.shareCount(); ++pos)
                all.push_back({slot, pos});
        }
        std::vector<ShareRef> picked;
        for (int i = 0; i < kRows && !all.empty(); ++i)
            picked.push_back(all[size_t(i) * all.size() / kRows]);
        return picked;
    }();
    return refs;
}

// The portfolio file of those holdings, in a folder of its own.
const std::filesystem::path& portfolioFolder()
{
    static const std::filesystem::path dir = [] {
        const MarketStore& store = bench::largeStore();
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("trendmill-portfolio-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        pf::Portfolio p;
        for (const ShareRef& r : holdings())
            pf::addPortfolioShare(p, -1, store, r, {2020, 6, 1}, {});
        for (pf::Row& row : p.rows)
            row[pf::ColNoHeld] = "1000";
        if (!pf::savePortfolio(p, store, d, "Bench").ok)
            std::abort();
        return d;
    }();
    return dir;
}

void valuePortfolio(benchmark::State& state, AverageKind kind)
{
    const MarketStore& store = bench::largeStore();
    const pf::ValuationSettings settings{27, 87, kind, '.'};
    pf::Portfolio p;
    std::string total;
    for (auto _ : state) {
        if (!pf::updatePortfolioGrid(p, store, portfolioFolder(), "Bench", settings))
            state.SkipWithError("the portfolio could not be read");
        total = pf::updatePortfolioTotal(p);
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = double(p.rows.size());
}

void simpleKind(benchmark::State& state)
{
    valuePortfolio(state, AverageKind::Simple);
}

void exponentialKind(benchmark::State& state)
{
    valuePortfolio(state, AverageKind::Exponential);
}

void lastPrices(benchmark::State& state)
{
    const MarketStore& store = bench::largeStore();
    const std::vector<ShareRef>& refs = holdings();
    for (auto _ : state) {
        double now = 0;
        for (const ShareRef& r : refs)
            now += std::fabs(store.slots[size_t(r.slot)].series[size_t(r.position)].back()) * 1000.0;
        benchmark::DoNotOptimize(now);
    }
    state.counters["rows"] = double(refs.size());
}

BENCHMARK(lastPrices)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(simpleKind)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(exponentialKind)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::largeStore();
    portfolioFolder();
    bench::TimeCollector reporter("portfolio_bench");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printFigure("lastPrices");
    reporter.printRatio("simpleKind", "lastPrices");
    reporter.printRatio("exponentialKind", "lastPrices");
    std::filesystem::remove_all(portfolioFolder());
    benchmark::Shutdown();
    return 0;
}
