// Merging a 5,000-record share history answer into a series, against reading
// the answer's bytes once (a plain loop over them). Goal: within 3x. The
// stricter floor of a vector search for the line ends is shown beside it.
//
//   build/merge_bench
#include "BenchReport.h"
#include "acquisition/HistoryMerge.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace trendmill;

namespace {

constexpr int kRecords = 5000;

struct Answer {
    std::vector<DayDate> days; // the market's days, oldest first
    std::string text;          // header, then the records newest first
};

const Answer& answer()
{
    static Answer a = [] {
        Answer r;
        std::vector<CivilDate> dates;
        for (CivilDate d{2026, 12, 11}; dates.size() < size_t(kRecords); d = addDays(d, -1))
            if (dayOfWeek(d) != 0 && dayOfWeek(d) != 6)
                dates.push_back(d);
        for (auto it = dates.rbegin(); it != dates.rend(); ++it)
            r.days.push_back(encodeDayDate(*it));
        r.text = "Date,Open,High,Low,Close,Volume,Adj Close\n";
        char line[128];
        double price = 120.0;
        for (size_t i = 0; i < dates.size(); ++i) {
            const CivilDate& d = dates[i];
            price *= (i % 7 < 4) ? 1.001 : 0.9995;
            std::snprintf(line, sizeof line, "%04d-%02d-%02d,%.2f,%.2f,%.2f,%.2f,%d,%.2f\n", d.year, d.month, d.day,
                          price * 0.99, price * 1.01, price * 0.98, price, 100000 + int(i), price * 0.97);
            r.text += line;
        }
        return r;
    }();
    return a;
}

// The floor: the answer's bytes read once, in a plain loop counting line ends.
void readAnswer(benchmark::State& state)
{
    const std::string& text = answer().text;
    for (auto _ : state) {
        size_t lines = 0;
        for (char ch : text)
            lines += ch == '\n';
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}

// A stricter floor: every line end found with the library's vector search.
void findLines(benchmark::State& state)
{
    const std::string& text = answer().text;
    for (auto _ : state) {
        size_t lines = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (const void* lf = std::memchr(p, '\n', size_t(end - p))) {
            ++lines;
            p = static_cast<const char*>(lf) + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}

// A share's whole history merged into a new series (a first download).
void mergeNewShare(benchmark::State& state, PriceColumn column)
{
    const Answer& a = answer();
    NewDaysTable table(2);
    PriceSeries series;
    for (auto _ : state) {
        series.clear();
        mergeShareHistory(series, a.text, a.days, 0, {}, column, 1, table);
        benchmark::DoNotOptimize(series.data());
    }
    if (series.size() != a.days.size() || table.size() != 0)
        state.SkipWithError("the answer was not merged whole");
    state.SetBytesProcessed(int64_t(state.iterations() * a.text.size()));
}

void mergeAdjClose(benchmark::State& state)
{
    mergeNewShare(state, PriceColumn::AdjClose);
}
void mergeClose(benchmark::State& state)
{
    mergeNewShare(state, PriceColumn::Close);
}

} // namespace

BENCHMARK(readAnswer)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(findLines)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(mergeAdjClose)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(mergeClose)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    trendmill::bench::TimeCollector collector("merge_bench");
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\nMerging a %d-record history answer against reading its bytes once (goal: within 3x):\n", kRecords);
    collector.printRatio("mergeAdjClose", "readAnswer");
    collector.printRatio("mergeClose", "readAnswer");
    std::printf("Against finding every line end with memchr:\n");
    collector.printRatio("mergeAdjClose", "findLines");
    collector.printRatio("mergeClose", "findLines");
    benchmark::Shutdown();
    return 0;
}
