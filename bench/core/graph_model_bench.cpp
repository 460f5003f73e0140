// calculateGraph and the vertical range at the last position of a 5,000-price
// series (the work of one scroll step), both kinds (0 simple, 1 exponential),
// "5 years" and "All years", against the floor of reading the shown prices once.
//
//   build/graph_model_bench
#include "BenchReport.h"
#include "charting/GraphPoints.h"
#include "charting/GraphWindow.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace trendmill;

namespace {

const std::vector<float>& series()
{
    static const std::vector<float> s = [] {
        std::mt19937 rng(7);
        std::normal_distribution<double> step(0.0002, 0.015);
        std::vector<float> v(5000);
        double price = 400;
        for (float& x : v) {
            price *= std::exp(step(rng));
            x = float(std::round(price * 4) / 4);
        }
        return v;
    }();
    return s;
}

void refreshGraph(benchmark::State& state)
{
    const GraphWindow w = refreshGraphSelection(int(series().size()), int(state.range(0))).window;
    const AveragingSettings settings{27, 87, state.range(1) ? AverageKind::Exponential : AverageKind::Simple};
    TGraphArray points;
    for (auto _ : state) {
        calculateGraph(series(), w, settings, points);
        benchmark::DoNotOptimize(verticalRange(points, w, settings));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w.pointCount());
}

void readPrices(benchmark::State& state)
{
    const GraphWindow w = refreshGraphSelection(int(series().size()), int(state.range(0))).window;
    for (auto _ : state) {
        float lo = series()[size_t(w.first)], hi = lo;
        for (int j = w.first; j <= w.last; ++j) {
            lo = std::min(lo, std::fabs(series()[size_t(j)]));
            hi = std::max(hi, std::fabs(series()[size_t(j)]));
        }
        benchmark::DoNotOptimize(lo + hi);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w.pointCount());
}

} // namespace

BENCHMARK(refreshGraph)->ArgsProduct({{kDefaultRange, kAllYears}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(readPrices)->Arg(kDefaultRange)->Arg(kAllYears)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::TimeCollector reporter("graph_model_bench");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each refresh against reading its window's prices once. The averages are
    // chains of single-precision steps, each waiting for the one before: the
    // floor that no refresh reaches.
    for (int range : {kDefaultRange, kAllYears}) {
        const std::string r = std::to_string(range);
        reporter.printFigure("readPrices/" + r);
        reporter.printRatio("refreshGraph/" + r + "/0", "readPrices/" + r);
        reporter.printRatio("refreshGraph/" + r + "/1", "readPrices/" + r);
    }
    benchmark::Shutdown();
    return 0;
}
