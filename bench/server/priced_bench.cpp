// The reference price server's capacity: wrk at 5 connections for 10 seconds
// against the history of a share of the large sample with 5,000 days of
// prices, against the same server answering its smallest page (the cost of
// HTTP alone); and building that history answer against copying its bytes.
//
//   build/priced_bench               (makes build/bench-data/large on first use)
#include "Answers.h"
#include "BenchData.h"
#include "BenchReport.h"
#include "Master.h"
#include "ServerBench.h"
#include "sample/SampleData.h"
#include "support/PricedServer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

using namespace trendmill;

namespace {

struct WrkFigures {
    double requests = 0;
    std::string transfer;
};

WrkFigures wrk(const std::string& url)
{
    const std::string out = bench::commandOutput("wrk -t 2 -c 5 -d 10s '" + url + "' 2>&1");
    WrkFigures f;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Requests/sec:", 0) == 0)
            f.requests = std::stod(line.substr(13));
        else if (line.rfind("Transfer/sec:", 0) == 0)
            f.transfer = line.substr(line.find_first_not_of(' ', 13));
    }
    if (f.requests == 0)
        std::fprintf(stderr, "wrk said:\n%s\n", out.c_str());
    return f;
}

} // namespace

int main()
{
    const std::filesystem::path masterDir = bench::largeDataFolder();
    const std::vector<std::string> codes = bench::longHistories(masterDir, "ALD", 5000);
    if (codes.empty()) {
        std::fprintf(stderr, "no share with 5,000 days of prices in the large sample\n");
        return 1;
    }
    const std::string code = codes.front();

    // In the process: building the answer against copying it.
    // The markets list built with the program: a sample folder made earlier may hold an older one.
    const std::filesystem::path list = sample::builtMarketsList();
    const priced::Master master = priced::loadMaster(masterDir, list);
    const priced::ShareAt* at = master.share(code);
    const priced::ServedMarket& market = master.markets[at->market];
    const priced::Moment now{master.lastDay(), 2359};
    std::string answer;
    const int builds = 200;
    const double buildS = bench::bestSeconds(5, [&] {
        for (int i = 0; i < builds; ++i)
            answer = priced::historyAnswer(market, at->position, now, {});
    });
    std::string copy(answer.size(), '\0');
    const double copyS = bench::bestSeconds(5, [&] {
        for (int i = 0; i < builds; ++i) {
            std::memcpy(copy.data(), answer.data(), answer.size());
            asm volatile("" : : "r"(copy.data()) : "memory");
        }
    });

    test::PricedServer server(masterDir, {"--list", list.string()});
    const WrkFigures history = wrk(server.url("/table.csv?s=" + code));
    const WrkFigures tiny = wrk(server.url("/source.htm"));

    std::printf("history of %s: %zu records, %zu bytes\n", code.c_str(),
                size_t(std::count(answer.begin(), answer.end(), '\n') - 1), answer.size());
    std::printf("building the answer: %.1f us (copying its bytes: %.1f us), ratio %.1f\n", buildS / builds * 1e6,
                copyS / builds * 1e6, buildS / copyS);
    std::printf("wrk, 5 connections, 10 s:\n");
    std::printf("  history requests     %9.0f requests/s  %s/s\n", history.requests, history.transfer.c_str());
    std::printf("  locator page         %9.0f requests/s  %s/s\n", tiny.requests, tiny.transfer.c_str());
    if (tiny.requests > 0)
        std::printf("ratio history / locator requests per second = %.2f\n", history.requests / tiny.requests);
    bench::printResult("priced_bench/copyAnswer", copyS / builds * 1e6, "us");
    bench::printResult("priced_bench/buildAnswer", buildS / builds * 1e6, "us", buildS / copyS, "copyAnswer");
    bench::printResult("priced_bench/locatorRequests", tiny.requests, "req/s");
    bench::printResult("priced_bench/historyRequests", history.requests, "req/s",
                       tiny.requests > 0 ? history.requests / tiny.requests : 0, "locatorRequests");
    return history.requests > 0 ? 0 : 1;
}
