// Importing CSV price files against reading the same bytes: a 20,000-line
// history file and a 3,000-line one-day file (into a new market, filling in a
// day of a 3,000-share market, and adding a new last day to it; and the
// one-day file read into its lines alone).
//
//   build/import_bench
#include "BenchReport.h"
#include "importexport/CsvText.h"
#include "importexport/OneDayFile.h"
#include "importexport/PriceImport.h"
#include "support/ScriptedPrompts.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace trendmill;

namespace {

constexpr int kHistoryLines = 20000;
constexpr int kOneDayLines = 3000;
constexpr int kMarketDays = 250;

struct Files {
    fs::path dir, history, oneDay;
};

const Files& files()
{
    static Files f = [] {
        Files r;
        r.dir = fs::temp_directory_path() / ("trendmill-import-bench-" + std::to_string(::getpid()));
        fs::create_directories(r.dir);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> step(-0.02, 0.02);

        // Business days back from Friday 11 December 2026, newest first.
        r.history = r.dir / "HIST.csv";
        std::ofstream h(r.history, std::ios::binary);
        h << "Date,Open,High,Low,Close,Volume,Adj Close\r\n";
        CivilDate d{2026, 12, 11};
        double price = 250.0;
        char line[160];
        for (int i = 0; i < kHistoryLines; ++i) {
            while (dayOfWeek(d) == 0 || dayOfWeek(d) == 6)
                d = addDays(d, -1);
            price *= 1.0 + step(rng);
            std::snprintf(line, sizeof line, "%04d-%02d-%02d,%.2f,%.2f,%.2f,%.2f,%d,%.2f\r\n", d.year, d.month, d.day,
                          price * 0.99, price * 1.01, price * 0.98, price, 100000 + i, price * 0.97);
            h << line;
            d = addDays(d, -1);
        }

        r.oneDay = r.dir / "ODAY_20261211.csv";
        std::ofstream o(r.oneDay, std::ios::binary);
        o << "Symbol,Date,Close,Volume\r\n";
        for (int i = 1; i <= kOneDayLines; ++i) {
            std::snprintf(line, sizeof line, "S%04d,11/12/2026,%.2f,%d\r\n", i, 10.0 + i * 0.37, 1000 + i);
            o << line;
        }
        return r;
    }();
    return f;
}

// The market the one-day file fills in or extends: the index and the file's
// 3,000 shares over 250 days ending on `lastDay`.
MarketStore oneDayMarket(CivilDate lastDay)
{
    MarketStore store;
    store.known.push_back({padCode("ODAY"), "ODAY", true});
    store.resizeSlots(1);
    MarketSlot& s = store.slots[0];
    s.key = 0;
    for (int i = 0; i < kMarketDays; ++i)
        s.days.push_back(encodeDayDate(addDays(lastDay, i - (kMarketDays - 1))));
    char code[16];
    for (int i = 0; i <= kOneDayLines; ++i) {
        std::snprintf(code, sizeof code, i == 0 ? "^ODAY" : "S%04d", i);
        s.codes += padCode(code);
        s.series.emplace_back(size_t(kMarketDays), float(5 + i % 17));
    }
    return store;
}

uint64_t size(const fs::path& p)
{
    return fs::file_size(p);
}

// The floor: the file's bytes read whole into a fresh buffer, as plainly as
// the system allows (no zero-filling, one read).
size_t readPlainly(const fs::path& file, std::unique_ptr<char[]>& bytes)
{
    const int fd = ::open(file.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    const size_t n = size_t(st.st_size);
    bytes.reset(new char[n]);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, bytes.get() + got, n - got);
        if (r <= 0)
            break;
        got += size_t(r);
    }
    ::close(fd);
    return got;
}

// The floor the import's goals were first set against: the file read as the
// import once read it, through a file stream into a zero-filled string.
size_t readThroughStream(const fs::path& file, std::string& bytes)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff n = in.tellg();
    if (!in || n < 0)
        return 0;
    bytes.resize(size_t(n));
    in.seekg(0);
    in.read(bytes.data(), n);
    return size_t(in.gcount());
}

void readStream(benchmark::State& state, const fs::path& file)
{
    for (auto _ : state) {
        std::string bytes;
        benchmark::DoNotOptimize(readThroughStream(file, bytes));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size(file)));
}

void read(benchmark::State& state, const fs::path& file)
{
    for (auto _ : state) {
        std::unique_ptr<char[]> bytes;
        benchmark::DoNotOptimize(readPlainly(file, bytes));
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size(file)));
}

// For scale: the same, and then every line found, as any line reader must.
void readLines(benchmark::State& state, const fs::path& file)
{
    for (auto _ : state) {
        std::unique_ptr<char[]> bytes;
        const size_t size = readPlainly(file, bytes);
        LineReader lines(std::string_view(bytes.get(), size));
        std::string_view line;
        size_t n = 0;
        while (lines.next(line))
            n += line.size();
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size(file)));
}

void readHistory(benchmark::State& state)
{
    read(state, files().history);
}
void readOneDay(benchmark::State& state)
{
    read(state, files().oneDay);
}
void readHistoryStream(benchmark::State& state)
{
    readStream(state, files().history);
}
void readOneDayStream(benchmark::State& state)
{
    readStream(state, files().oneDay);
}
void readHistoryLines(benchmark::State& state)
{
    readLines(state, files().history);
}
void readOneDayLines(benchmark::State& state)
{
    readLines(state, files().oneDay);
}

void importHistory(benchmark::State& state)
{
    MarketStore store;
    ScriptedPrompts prompts;
    for (auto _ : state) {
        importPriceFiles(store, files().dir, {files().history}, {}, prompts);
        store.slots[0].modified = false;
    }
    if (store.slots[0].days.size() != size_t(kHistoryLines))
        state.SkipWithError("history file not imported");
    state.SetBytesProcessed(int64_t(state.iterations() * size(files().history)));
}

// The one-day file read into its lines only, as the import reads it first.
void parseOneDay(benchmark::State& state)
{
    OneDayFile lines;
    for (auto _ : state) {
        CsvFileSource source;
        if (!source.open(files().oneDay) || parseOneDayFile(source, lines) != ImportParse::Ok)
            state.SkipWithError("one-day file not read");
        benchmark::DoNotOptimize(lines.lines().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size(files().oneDay)));
}

// Into a market that does not exist yet: every symbol becomes a new share.
void importOneDayNewMarket(benchmark::State& state)
{
    ScriptedPrompts prompts;
    for (auto _ : state) {
        MarketStore store;
        importPriceFiles(store, files().dir, {files().oneDay}, {}, prompts);
        benchmark::DoNotOptimize(store.slots.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size(files().oneDay)));
}

// Filling in the market's last day.
void importOneDayFill(benchmark::State& state)
{
    MarketStore store = oneDayMarket({2026, 12, 11});
    ScriptedPrompts prompts;
    for (auto _ : state)
        importPriceFiles(store, files().dir, {files().oneDay}, {}, prompts);
    if (store.slots[0].series[1].back() != 10.37f)
        state.SkipWithError("one-day file not imported");
    state.SetBytesProcessed(int64_t(state.iterations() * size(files().oneDay)));
}

// Adding a new last day: every series moves up by one day.
void importOneDayNewDay(benchmark::State& state)
{
    const MarketStore fresh = oneDayMarket({2026, 12, 10});
    MarketStore store;
    ScriptedPrompts prompts;
    for (auto _ : state) {
        state.PauseTiming();
        store = fresh;
        state.ResumeTiming();
        importPriceFiles(store, files().dir, {files().oneDay}, {}, prompts);
    }
    if (store.slots[0].days.back() != encodeDayDate(11, 12, 2026))
        state.SkipWithError("one-day file not imported");
    state.SetBytesProcessed(int64_t(state.iterations() * size(files().oneDay)));
}

} // namespace

BENCHMARK(readHistory)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(readHistoryStream)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(readHistoryLines)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(importHistory)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(readOneDay)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(readOneDayStream)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(readOneDayLines)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(parseOneDay)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(importOneDayNewMarket)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(importOneDayFill)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(importOneDayNewDay)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const Files& f = files();
    std::printf("history file %.0f KiB, %d lines; one-day file %.0f KiB, %d lines\n", double(size(f.history)) / 1024,
                kHistoryLines, double(size(f.oneDay)) / 1024, kOneDayLines);
    bench::TimeCollector reporter("import_bench");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printFigure("readHistory");
    reporter.printFigure("readOneDay");
    auto ratio = [&](const char* a, const char* b) { reporter.printRatio(a, b); };
    ratio("importHistory", "readHistory");
    ratio("readHistoryLines", "readHistory");
    ratio("parseOneDay", "readOneDay");
    ratio("importOneDayNewMarket", "readOneDay");
    ratio("importOneDayFill", "readOneDay");
    ratio("importOneDayNewDay", "readOneDay");
    ratio("readOneDayLines", "readOneDay");
    // The same against the file stream read, the floor of the first measurements.
    ratio("importHistory", "readHistoryStream");
    ratio("parseOneDay", "readOneDayStream");
    ratio("importOneDayNewMarket", "readOneDayStream");
    ratio("importOneDayFill", "readOneDayStream");
    ratio("importOneDayNewDay", "readOneDayStream");
    std::error_code ec;
    fs::remove_all(f.dir, ec);
    return 0;
}
