// The first full download of the 600-share sample market (ALD of the small
// sample) from the reference price server on loopback, as the Update command
// makes it, against the same requests fetched by plain clients without
// parsing: the requests before the share histories one after another on one
// client, the share histories by five clients side by side. Goal: within 1.25x.
//
//   build/update_bench
#include "BenchData.h"
#include "BenchReport.h"
#include "acquisition/HttpChannels.h"
#include "acquisition/TGetPrices.h"
#include "common/Text.h"
#include "platform/curl/CurlHttpClient.h"
#include "store/MarketActivation.h"
#include "store/MarketsList.h"
#include "support/ScriptedPrompts.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace trendmill;

extern char** environ;

namespace {

constexpr int kWorkers = 5;

// The reference server on the small sample folder, on a free loopback port.
struct Server {
    pid_t pid = -1;
    std::string hostPort;
    fs::path dir, log;

    Server()
    {
        dir = fs::temp_directory_path() / ("trendmill-update-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        log = dir / "requests.log";
        const fs::path out = dir / "server.out";
        const std::string master = bench::smallDataFolder().string();
        std::vector<std::string> args{TRENDMILL_PRICED, "--master", master, "--port", "0", "--log", log.string()};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, TRENDMILL_PRICED, &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 200 && hostPort.empty(); ++i) {
            std::ifstream in(out);
            std::string line;
            std::getline(in, line);
            const size_t at = line.find("on http://");
            if (at != std::string::npos)
                hostPort = line.substr(at + 10);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~Server()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The path and query of every request logged so far. The server writes a
    // line just after its answer has gone, so the log is read until it stays
    // the same for a moment.
    std::vector<std::string> targets() const
    {
        std::vector<std::string> out = logged();
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::vector<std::string> again = logged();
            if (again.size() == out.size())
                break;
            out = std::move(again);
        }
        return out;
    }
    std::vector<std::string> logged() const
    {
        std::vector<std::string> out;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            const std::vector<std::string> f = split(line, '\t');
            if (f.size() == 4)
                out.push_back(f[1]);
        }
        return out;
    }
};

Server& server()
{
    static Server s;
    return s;
}

// A data folder with the markets list on the server and nothing else.
fs::path dataFolder()
{
    static fs::path dir = [] {
        const fs::path d = server().dir / "Data";
        fs::create_directories(d);
        std::ifstream in(bench::smallDataFolder() / "indices.lst", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::optional<std::string> text =
            inflateMarketsList(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        const std::optional<std::vector<uint8_t>> list =
            compressMarketsList(replaceAll(text.value_or(""), "127.0.0.1:8431", server().hostPort));
        std::ofstream out(d / "indices.lst", std::ios::binary);
        if (list)
            out.write(reinterpret_cast<const char*>(list->data()), std::streamsize(list->size()));
        return d;
    }();
    return dir;
}

struct Owner : PriceRunOwner {
    MarketStore market;
    ScriptedPrompts scripted;
    MarketStore& store() override { return market; }
    Prompts& prompts() override { return scripted; }
    void showStatus(const std::string&) override {}
    void endWithMessage(const std::string&) override {}
    void closeDialog() override {}
    void refreshLists() override {}
    UpdateChoices choices() override { return {}; }
    void setPriceServerUrl(const std::string&) override {}
};

struct NoProgress : UpdateProgress {
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    void stepProgress() override {}
};

// The requests of one download, as the server logged them.
std::vector<std::string> g_before; // up to the last constituents page
std::vector<std::string> g_shares; // the share histories

// A first download as the Update command makes it. `timed` brackets the run
// itself; the data folder and the markets are set up outside it.
struct Download {
    Owner owner;
    PriceRunSetup setup;

    Download()
    {
        processMarketsFile(owner.market, dataFolder(), owner.scripted);
        owner.market.known[size_t(owner.market.keyOfMarket(padCode("ALD")))].ticked = true;
        lstMarketsClickCheck(owner.market, dataFolder(), owner.scripted);
        setup.dataDir = dataFolder();
        setup.baseUrl = "http://" + server().hostPort;
        setup.locatorUrl = setup.baseUrl + "/source.htm";
        setup.account = "1";
        setup.target = {2026, 12, 14};
        setup.needsUpdate = marketsNeedingUpdate(owner.market, setup.target);
    }
    void run()
    {
        NoProgress progress;
        HttpChannels channels([] { return std::make_unique<CurlHttpClient>(); }, progress);
        TGetPrices getPrices(
            setup, owner, [](const std::function<void()>& work) { work(); }, channels, progress);
        getPrices.execute();
    }
    size_t shares() const { return size_t(owner.market.slots.back().shareCount()); }
};

// One download before the timed runs: it warms the server's files and records
// the requests for the plain clients. False when the server did not start.
bool recordRequests()
{
    if (server().hostPort.empty())
        return false;
    const size_t logged = server().targets().size();
    Download d;
    d.run();
    const std::vector<std::string> all = server().targets();
    std::vector<std::string> mine(all.begin() + long(logged), all.end());
    size_t lastPage = 0;
    for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i].find("s=@") != std::string::npos)
            lastPage = i;
    g_before.assign(mine.begin(), mine.begin() + long(lastPage + 1));
    g_shares.assign(mine.begin() + long(lastPage + 1), mine.end());
    std::printf("one download: %zu shares, %zu requests (%zu share histories)\n", d.shares(),
                g_before.size() + g_shares.size(), g_shares.size());
    return !g_shares.empty();
}

void download(benchmark::State& state)
{
    if (g_shares.empty()) {
        state.SkipWithError("trendmill-priced did not start");
        return;
    }
    size_t shares = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Download d;
        state.ResumeTiming();
        d.run();
        state.PauseTiming();
        shares = d.shares();
        state.ResumeTiming();
    }
    state.counters["shares"] = double(shares);
}

// The same requests by plain clients: no parsing, the bodies dropped.
void plainFetch(benchmark::State& state)
{
    if (g_shares.empty()) {
        state.SkipWithError("trendmill-priced did not start");
        return;
    }
    const std::string base = "http://" + server().hostPort;
    for (auto _ : state) {
        {
            CurlHttpClient client;
            for (const std::string& t : g_before)
                benchmark::DoNotOptimize(client.get(base + t).body.size());
        }
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w)
            workers.emplace_back([&] {
                CurlHttpClient client;
                for (size_t i; (i = next++) < g_shares.size();)
                    benchmark::DoNotOptimize(client.get(base + g_shares[i]).body.size());
            });
        for (auto& t : workers)
            t.join();
    }
}

} // namespace

BENCHMARK(download)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9);
BENCHMARK(plainFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9);

int main(int argc, char** argv)
{
    // The two ways take turns, so a change in the machine's load falls on both.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    initHttp();
    recordRequests();
    bench::TimeCollector collector("update_bench");
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\nFirst download of the 600-share market against the same requests by plain clients (goal: within "
                "1.25x):\n");
    collector.printRatio("download", "plainFetch");
    benchmark::Shutdown();
    return 0;
}
