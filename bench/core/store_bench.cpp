// Loading and saving the large sample folder against reading and writing the
// same bytes with plain file I/O, and the memory a loaded store takes.
//
//   build/store_bench            (makes build/bench-data/large on first use)
#include "BenchData.h"
#include "BenchReport.h"
#include "store/MarketActivation.h"
#include "store/PriceFile.h"
#include "support/ScriptedPrompts.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace trendmill;

namespace {

// Takes the .mkt files directly in the folder, not those in folders below it. A directory is
// listed in no particular order, so sorting makes the order the same on each run.
std::vector<fs::path> priceFiles(const fs::path& dir)
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".mkt")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

uint64_t totalBytes(const std::vector<fs::path>& files)
{
    uint64_t n = 0;
    for (const auto& f : files)
        n += fs::file_size(f);
    return n;
}

// Reads the process's resident memory from the Linux status file. stol skips the blanks after the
// label and stops at the unit, so a line ending in 51200 kB gives 51200. If there is no such line
// the result is 0.
long residentKiB()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void loadStore(benchmark::State& state)
{
    fs::path dir = bench::largeDataFolder();
    for (auto _ : state) {
        // Each pass starts with an empty store, so nothing from the pass before is reused. Freeing
        // the store at the end of the pass is timed as well.
        MarketStore store;
        ScriptedPrompts prompts;
        processMarketsFile(store, dir, prompts);
        benchmark::DoNotOptimize(store.slots.data());
    }
    // Both load benchmarks count the size of the files on disk, so their bytes per second can be
    // compared directly.
    state.SetBytesProcessed(int64_t(state.iterations() * totalBytes(priceFiles(dir))));
}

// The floor: each file read whole into a buffer of its own. The buffers are
// made once, outside the timing, so only the reading is measured.
void loadPlain(benchmark::State& state)
{
    auto files = priceFiles(bench::largeDataFolder());
    std::vector<std::vector<char>> buffers;
    for (const auto& f : files)
        buffers.emplace_back(fs::file_size(f));
    for (auto _ : state) {
        for (size_t i = 0; i < files.size(); ++i) {
            int fd = ::open(files[i].c_str(), O_RDONLY);
            std::vector<char>& buf = buffers[i];
            size_t got = 0;
            // read may return fewer bytes than asked for, so it is repeated until the buffer is
            // full. A result of 0 or less, at the end of the file or on an error, ends the loop.
            while (got < buf.size()) {
                ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
                if (n <= 0)
                    break;
                got += size_t(n);
            }
            ::close(fd);
        }
        benchmark::DoNotOptimize(buffers.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * totalBytes(files)));
}

// What the two save benchmarks share: the loaded store, each slot's encoded file in slot order,
// and the folder both write to.
struct Loaded {
    MarketStore store;
    std::vector<std::vector<uint8_t>> bytes;
    fs::path out;
};

Loaded& loaded()
{
    // Made on the first call and kept, so loading and encoding happen once and stay outside the
    // timing.
    static Loaded l = [] {
        Loaded r;
        ScriptedPrompts prompts;
        processMarketsFile(r.store, bench::largeDataFolder(), prompts);
        for (const auto& s : r.store.slots)
            r.bytes.push_back(encodePriceFile(s));
        // The output goes to a folder beside the sample data, so saving never overwrites the files
        // that the load benchmarks read.
        r.out = bench::largeDataFolder().parent_path() / "save-out";
        fs::create_directories(r.out);
        return r;
    }();
    return l;
}

void saveStore(benchmark::State& state)
{
    Loaded& l = loaded();
    // The encoded sizes are counted here as in savePlain, which gives both the same basis for
    // bytes per second.
    uint64_t bytes = 0;
    for (auto& b : l.bytes)
        bytes += b.size();
    for (auto _ : state) {
        for (int slot = 0; slot < l.store.slotCount(); ++slot) {
            SaveResult r = savePriceFile(l.store, l.out, l.store.marketFileCode(slot), slot);
            if (!r.ok)
                state.SkipWithError(r.error.c_str());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

// The floor: the same bytes written to one file per market and flushed to the
// disk, as a save must do to be safe.
void savePlain(benchmark::State& state)
{
    Loaded& l = loaded();
    uint64_t bytes = 0;
    for (auto& b : l.bytes)
        bytes += b.size();
    // Argument 1 flushes each file to the disk and 0 leaves that to the system; the gap between
    // the two is the cost of flushing.
    const bool sync = state.range(0) != 0;
    for (auto _ : state) {
        for (size_t i = 0; i < l.bytes.size(); ++i) {
            // The names repeat from pass to pass and O_TRUNC empties the old file, so the folder
            // does not grow with the number of passes.
            fs::path f = l.out / ("plain" + std::to_string(i));
            int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            size_t put = 0;
            // write may also take only part of the data, so the loop carries on from the first
            // byte not yet written.
            while (put < l.bytes[i].size()) {
                ssize_t n = ::write(fd, l.bytes[i].data() + put, l.bytes[i].size() - put);
                if (n <= 0)
                    break;
                put += size_t(n);
            }
            if (sync)
                ::fsync(fd);
            ::close(fd);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

} // namespace

BENCHMARK(loadStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(loadPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(saveStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(savePlain)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fs::path dir = bench::largeDataFolder();

    // Memory first, in a clean process state.
    const uint64_t dataBytes = totalBytes(priceFiles(dir));
    // This has to come before any other load: memory freed by an earlier store could be used
    // again, and the growth would look too small.
    long before = residentKiB();
    {
        MarketStore store;
        ScriptedPrompts prompts;
        processMarketsFile(store, dir, prompts);
        // Read while the store is still alive. The block then frees it before the benchmarks
        // begin.
        long after = residentKiB();
        // The growth is in KiB, so it is divided by 1024 for MiB and multiplied by 1024 to compare
        // it with bytes. Growth of 51,200 KiB for 40 MiB of files prints as 50.0 MiB and a ratio
        // of 1.250.
        std::printf("price data %.1f MiB, resident growth after load %.1f MiB, ratio %.3f\n",
                    double(dataBytes) / 1048576.0, double(after - before) / 1024.0,
                    double(after - before) * 1024.0 / double(dataBytes));
        bench::printResult("store_bench/memoryAfterLoad", double(after - before) / 1024.0, "MiB",
                           double(after - before) * 1024.0 / double(dataBytes), "priceFileBytes");
    }

    bench::TimeCollector reporter("store_bench");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printFigure("loadPlain");
    reporter.printFigure("savePlain/1");
    reporter.printFigure("savePlain/0");
    // Saving is set against both plain writes, with and without the flush, to show how much of its
    // time the disk accounts for.
    reporter.printRatio("loadStore", "loadPlain");
    reporter.printRatio("saveStore", "savePlain/1");
    reporter.printRatio("saveStore", "savePlain/0");
    return 0;
}
