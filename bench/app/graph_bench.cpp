// One full refresh of the graph (calculateGraph, the value range and the paint
// of the paint box at its design size 433 x 353, with grid and both averages)
// at the last position of a 5,000-price series, "5 years" and "All years",
// against drawing the same price points as one polyline on the same image.
//
//   QT_QPA_PLATFORM=offscreen build/graph_bench
#include "BenchReport.h"
#include "app/charting/GraphPainter.h"
#include "app/shell/AppFont.h"
#include "charting/GraphModel.h"
#include "common/Clock.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace trendmill;

namespace {

constexpr int kPrices = 5000;
const QSize kDesignSize(433, 353);

// The vectors run in parallel, oldest first: series[i] is the price on days[i].
struct Share {
    std::vector<float> series;
    std::vector<DayDate> days;
};

const Share& share()
{
    static const Share s = [] {
        Share r;
        // A fixed seed gives the same series on each run, so timings stay comparable.
        std::mt19937 rng(7);
        std::normal_distribution<double> step(0.0002, 0.015);
        double price = 400;
        CivilDate d{2005, 1, 3};
        while (int(r.series.size()) < kPrices) {
            // Weekends get no price, though the date still moves on below; the start, 3 January
            // 2005, is a Monday.
            if (dayOfWeek(d) != 0 && dayOfWeek(d) != 6) {
                price *= std::exp(step(rng));
                // Only the stored price is rounded to quarters, 400.13 becoming 400.25; the walk
                // goes on from the unrounded one, so rounding errors don't build up.
                r.series.push_back(float(std::round(price * 4) / 4));
                r.days.push_back(encodeDayDate(d));
            }
            d = addDays(d, 1);
        }
        return r;
    }();
    return s;
}

GraphModel modelFor(int range)
{
    GraphModel m;
    m.setShare(share().series, share().days);
    m.setRange(range);
    m.setAveraging({27, 87, AverageKind::Simple});
    // polyline reads the window, points and vertical range without calling refreshGraph, so this
    // call has to leave all three filled.
    m.refreshGraphSelection();
    return m;
}

// Model and image are made outside the timed loop, which then covers the recalculation, the
// painter's setup and the painting.
void fullRefresh(benchmark::State& state)
{
    GraphModel model = modelFor(int(state.range(0)));
    QImage image(kDesignSize, QImage::Format_RGB32);
    const GraphStyle style;
    for (auto _ : state) {
        model.refreshGraph();
        QPainter p(&image);
        p.setFont(windowFont());
        paintGraphBox(p, model, kDesignSize, style);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * model.window().pointCount());
}

void polyline(benchmark::State& state)
{
    GraphModel model = modelFor(int(state.range(0)));
    const GraphGeometry g(kDesignSize.width(), kDesignSize.height(), kScreenMargins, model.window(),
                          *model.verticalRange());
    // The prices are mapped to pixels once, before timing, so the loop below holds just the
    // painter's setup, the fill and the line. The window's last index is included.
    QPolygon line;
    for (int j = model.window().first; j <= model.window().last; ++j)
        line << QPoint(g.pointX(j), g.valueY(model.points()[size_t(j)].price));
    QImage image(kDesignSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawPolyline(line);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * model.window().pointCount());
}

// Keeps the last time reported under a name, in the benchmark's own unit: microseconds here, as
// set at registration, which main prints as "us".
class Collector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration)
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(fullRefresh)->Arg(kDefaultRange)->Arg(kAllYears)->Unit(benchmark::kMicrosecond);
BENCHMARK(polyline)->Arg(kDefaultRange)->Arg(kAllYears)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Qt picks its platform when the application is constructed, so the default has to be set
    // first; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int range : {kDefaultRange, kAllYears}) {
        const std::string a = "fullRefresh/" + std::to_string(range);
        const std::string b = "polyline/" + std::to_string(range);
        // A command-line filter can leave a benchmark out; the check keeps the lookups below from
        // adding a zero entry and dividing by it.
        if (reporter.seconds.count(a) && reporter.seconds.count(b)) {
            std::printf("%-14s / %-11s = %.2f (%s)\n", a.c_str(), b.c_str(), reporter.seconds[a] / reporter.seconds[b],
                        rangeName(range));
            bench::printResult("graph_bench/" + a, reporter.seconds[a], "us", reporter.seconds[a] / reporter.seconds[b],
                               b);
        }
    }
    return 0;
}
