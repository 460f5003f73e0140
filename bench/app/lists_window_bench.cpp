// A full rebuild of the window's lists (refreshLists: the core builders, the
// list boxes filled, the selection, the price grid) over the large sample
// folder, against the core builders alone with the same settings, in the
// same run. The window should add little to the builders; a rebuild that
// changes nothing adds next to nothing.
//
//   QT_QPA_PLATFORM=offscreen build/lists_window_bench
//   (makes build/bench-data/large on first use; TRENDMILL_BENCH_DATA=DIR keeps it elsewhere)
#include "BenchData.h"
#include "BenchReport.h"
#include "app/screening/AveragesPage.h"
#include "app/screening/HighLowPage.h"
#include "app/screening/MoversPage.h"
#include "app/shell/TForm1.h"
#include "app/store/DelistedPage.h"
#include "screening/Crossings.h"
#include "screening/HighsLows.h"
#include "screening/Movers.h"
#include "screening/ShareLists.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace trendmill;

namespace {

TForm1& window()
{
    static TForm1* form = [] {
        TForm1Options o;
        o.dataDir = bench::largeDataFolder();
        o.prompts = std::make_unique<ScriptedPrompts>();
        o.clock = std::make_unique<FixedClock>(CivilDate{2026, 12, 11});
        auto* f = new TForm1(std::move(o));
        f->show();
        QApplication::processEvents();
        return f;
    }();
    return *form;
}

// The core builders with the settings the window's controls hold.
size_t builders(TForm1& f)
{
    const MarketStore& store = f.store();
    const PriceFilter filter = f.priceFilter();
    size_t items = 0;
    items += buildAllSharesList(store, filter).items.size();
    items += buildDelistedList(store).items.size();
    items += buildRecentIssues(store, filter, f.page<DelistedPage>().spnRecentDays->value()).items.size();
    CrossingSettings c;
    c.periods = orderAveragePeriods(f.averaging().a, f.averaging().b);
    c.kind = f.page<AveragesPage>().optSimple->isChecked() ? AverageKind::Simple : AverageKind::Exponential;
    c.crossingCheck = f.page<AveragesPage>().chkRecentCrossing->isChecked();
    c.crossingDays = f.page<AveragesPage>().spnCrossing->value();
    CrossingLists cl = populateUpDownLists(store, filter, c);
    items += cl.above.items.size() + cl.below.items.size();
    MoversLists ml = updateMoversLists(store, filter, f.page<MoversPage>().choice());
    items += ml.risers.items.size() + ml.fallers.items.size();
    HighLowLists hl = updateHighLowLists(store, filter, f.page<HighLowPage>().spnHighLow->value(),
                                         f.page<HighLowPage>().lstHighLowRange->currentIndex());
    items += hl.highs.items.size() + hl.lows.items.size();
    return items;
}

// Every run switches the market affix on or off, so that every name changes
// and every list box is filled afresh.
void coreBuilders(benchmark::State& state)
{
    TForm1& f = window();
    size_t items = 0;
    for (auto _ : state) {
        f.store().affixOn = !f.store().affixOn;
        benchmark::DoNotOptimize(items = builders(f));
    }
    state.counters["items"] = double(items);
}

void windowRefreshLists(benchmark::State& state)
{
    TForm1& f = window();
    for (auto _ : state) {
        f.store().affixOn = !f.store().affixOn;
        f.refreshLists();
    }
    state.counters["allShares"] = double(f.lstAllShares->count());
}

// A rebuild that changes nothing (a setting that leaves the lists as they were).
void windowRefreshListsUnchanged(benchmark::State& state)
{
    TForm1& f = window();
    for (auto _ : state)
        f.refreshLists();
}

BENCHMARK(coreBuilders)->Unit(benchmark::kMillisecond);
BENCHMARK(windowRefreshLists)->Unit(benchmark::kMillisecond);
BENCHMARK(windowRefreshListsUnchanged)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            m_ms[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto base = m_ms.find("coreBuilders");
        if (base == m_ms.end() || base->second.real <= 0 || base->second.cpu <= 0)
            return;
        for (const char* name : {"windowRefreshLists", "windowRefreshListsUnchanged"}) {
            auto it = m_ms.find(name);
            if (it == m_ms.end())
                continue;
            const Times& t = it->second;
            const Times& b = base->second;
            std::printf("%s: %.1f ms (cpu %.1f), core builders %.1f ms (cpu %.1f), ratio %.2f (cpu %.2f)\n", name,
                        t.real, t.cpu, b.real, b.cpu, t.real / b.real, t.cpu / b.cpu);
            bench::printResult(std::string("lists_window_bench/") + name, t.real, "ms", t.real / b.real,
                               "coreBuilders");
        }
    }

  private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> m_ms;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window reads its settings at start: keep the user's away from it.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
