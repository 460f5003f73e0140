// The HTTP client fetching 600 share histories of the large sample with five
// clients side by side (as the share history stage does), against the same
// 600 requests made by plain libcurl in five threads and by the curl program
// (--parallel-max 5), all against one reference price server in the same run.
//
//   build/http_client_bench          (makes build/bench-data/large on first use)
#include "BenchData.h"
#include "BenchReport.h"
#include "ServerBench.h"
#include "platform/curl/CurlHttpClient.h"
#include "sample/SampleData.h"
#include "support/PricedServer.h"

#include <atomic>
#include <cstdio>
#include <curl/curl.h>
#include <fstream>
#include <stdexcept>
#include <thread>

using namespace trendmill;

namespace {

constexpr int kClients = 5;
constexpr size_t kRequests = 600;
constexpr int kRuns = 5;

// Five workers take the next request from a shared counter until none is left.
template <typename Fetch> uint64_t inParallel(const std::vector<std::string>& urls, Fetch makeFetcher)
{
    // The shared counter gives each index to one worker, so no URL is fetched twice. A worker
    // stops at its first index past the end: with 600 URLs and five workers the counter finishes
    // at 605.
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> bytes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t)
        threads.emplace_back([&] {
            // Made inside the thread, so each worker has a client or curl handle of its own and
            // keeps it for all its requests. A curl easy handle must not be used by two threads at
            // once.
            auto fetch = makeFetcher();
            for (size_t i = next++; i < urls.size(); i = next++)
                bytes += fetch(urls[i]);
        });
    // The workers hold references to the locals above, and the byte total is complete only once
    // all have been joined.
    for (std::thread& t : threads)
        t.join();
    return bytes;
}

size_t appendBody(char* data, size_t size, size_t count, void* out)
{
    // libcurl takes any return value other than the number of bytes it passed as a write error and
    // ends the transfer.
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

} // namespace

int main()
{
    initHttp();
    const std::filesystem::path master = bench::largeDataFolder();
    // The markets list built with the program: a sample folder made earlier may hold an older one.
    test::PricedServer server(master, {"--list", sample::builtMarketsList().string()});
    std::vector<std::string> codes = bench::longHistories(master, "ALD", 5000);
    if (codes.size() < kRequests) {
        for (const std::string& more : bench::longHistories(master, "ALS", 5000))
            codes.push_back(more);
    }
    if (codes.size() < kRequests) {
        std::fprintf(stderr, "the large sample has too few long histories\n");
        return 1;
    }
    // Exactly kRequests codes must remain, because the requests per second below are worked out
    // from that constant, not from the list.
    codes.resize(kRequests);
    std::vector<std::string> urls;
    for (const std::string& c : codes)
        urls.push_back(server.url("/table.csv?s=" + c));

    // Each run overwrites its byte total, while `failures` adds up over all runs, the warm-up
    // included.
    uint64_t ourBytes = 0, plainBytes = 0;
    std::atomic<int> failures{0};
    auto ours = [&] {
        ourBytes = inParallel(urls, [&] {
            auto client = std::make_shared<CurlHttpClient>();
            // The returned lambda shares ownership of the client, which therefore lives until the
            // worker drops its fetcher.
            return [client, &failures](const std::string& url) -> uint64_t {
                const HttpResponse r = client->get(url);
                failures += !r.ok();
                return r.body.size();
            };
        });
    };
    auto plain = [&] {
        plainBytes = inParallel(urls, [&] {
            std::shared_ptr<CURL> easy(curl_easy_init(), curl_easy_cleanup);
            return [easy, &failures](const std::string& url) -> uint64_t {
                std::string body;
                curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
                curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, appendBody);
                // The body is a new string for each request, so its address has to be set again
                // before each transfer.
                curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &body);
                failures += curl_easy_perform(easy.get()) != CURLE_OK;
                return body.size();
            };
        });
    };
    const std::filesystem::path config = std::filesystem::temp_directory_path() / "trendmill-http-bench.cfg";
    {
        // The inner block closes the stream, so the whole list is on disk before curl reads it.
        // Each url needs its own output line, or curl would write that body to standard output.
        std::ofstream cfg(config);
        for (const std::string& url : urls)
            cfg << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }
    const std::string curlCommand = "curl -s --no-progress-meter -f --parallel --parallel-max 5 -K " + config.string();
    auto program = [&] {
        // A run of the program adds at most one failure, however many of its transfers went wrong.
        if (std::system(curlCommand.c_str()) != 0)
            ++failures;
    };

    // Warm up the server's page cache and the connections' first use.
    ours();
    plain();
    double oursS = 1e9, plainS = 1e9, programS = 1e9;
    // The three ways take turns within each round, so a change in the machine's load falls on all
    // of them, and the fastest round of each is kept. The program's time also covers starting the
    // shell and curl.
    for (int run = 0; run < kRuns; ++run) {
        oursS = std::min(oursS, bench::bestSeconds(1, ours));
        plainS = std::min(plainS, bench::bestSeconds(1, plain));
        programS = std::min(programS, bench::bestSeconds(1, program));
    }
    // Removed before the check below, so the early return leaves no file behind.
    std::filesystem::remove(config);
    // Equal byte totals are asked for as well as zero failures, since a shorter answer need not be
    // reported as a failed request. The curl program's bytes are not counted.
    if (failures || ourBytes != plainBytes) {
        std::fprintf(stderr, "%d requests failed; bytes %llu and %llu\n", failures.load(), (unsigned long long)ourBytes,
                     (unsigned long long)plainBytes);
        return 1;
    }
    const double mb = double(ourBytes) / 1e6;
    std::printf("%zu share histories (%.1f MB) with %d clients, best of %d runs:\n", kRequests, mb, kClients, kRuns);
    std::printf("  CurlHttpClient              %7.3f s  %8.1f MB/s  %7.0f requests/s\n", oursS, mb / oursS,
                double(kRequests) / oursS);
    std::printf("  plain libcurl, 5 threads    %7.3f s  %8.1f MB/s  %7.0f requests/s\n", plainS, mb / plainS,
                double(kRequests) / plainS);
    std::printf("  curl --parallel-max 5       %7.3f s  %8.1f MB/s  %7.0f requests/s\n", programS, mb / programS,
                double(kRequests) / programS);
    // Both figures are times, so above 1 means CurlHttpClient was slower: 0.60 s against 0.50 s
    // gives 1.20, just within the goal.
    std::printf("ratio CurlHttpClient / plain libcurl = %.2f (goal <= 1.2)\n", oursS / plainS);
    std::printf("ratio CurlHttpClient / curl program  = %.2f (goal <= 1.2)\n", oursS / programS);
    bench::printResult("http_client_bench/plainLibcurl", plainS, "s");
    bench::printResult("http_client_bench/curlProgram", programS, "s");
    bench::printResult("http_client_bench/CurlHttpClient", oursS, "s", oursS / plainS, "plainLibcurl");
    bench::printResult("http_client_bench/CurlHttpClient", oursS, "s", oursS / programS, "curlProgram");
    return 0;
}
