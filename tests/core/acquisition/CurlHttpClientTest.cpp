// The libcurl client against the reference price server on loopback.
#include "platform/curl/CurlHttpClient.h"

#include "support/PricedServer.h"
#include "support/SmallMaster.h"
#include "support/StartedProgram.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace trendmill {
namespace {

using namespace std::chrono;
using test::PricedServer;
using test::SmallMaster;
using test::TempDir;

// One server process serves the whole suite. Faults are tied to single share codes, so a test
// picks its failure by the code it asks for, and the other codes are answered normally.
class CurlHttpClientTest : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // The folder must exist and be filled before the server is started on it.
        s_dir = new TempDir;
        SmallMaster::write(s_dir->path());
        s_server = new PricedServer(s_dir->path(), {"--fault", "share-history:S001=500",                  //
                                                    "--fault", "share-history:S002=truncate",             //
                                                    "--fault", "share-history:S003=reset",                //
                                                    "--fault", "share-history:S004=drip:100",             //
                                                    "--fault", "share-history:S007=redirect:/source.htm", //
                                                    "--fault", "share-history:S008=delay:3000"});
    }
    static void TearDownTestSuite()
    {
        // The server goes first, because it works on the folder that the next line deletes.
        delete s_server;
        delete s_dir;
    }
    // Usable only between the suite's set-up and tear-down, since it goes through s_server.
    static std::string history(const char* code) { return s_server->url(std::string("/table.csv?s=") + code); }

    static TempDir* s_dir;
    static PricedServer* s_server;
};
TempDir* CurlHttpClientTest::s_dir = nullptr;
PricedServer* CurlHttpClientTest::s_server = nullptr;

TEST_F(CurlHttpClientTest, GetReturnsTheBodyAndReportsItsBytesAsTheyArrive)
{
    CurlHttpClient client;
    std::vector<uint64_t> progress;
    client.setProgress([&](uint64_t bytes) { progress.push_back(bytes); });
    const HttpResponse r = client.get(history("S000"));
    // The checks below read the body's last character, which an empty body does not have.
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.substr(0, 10), "Date,Open,");
    EXPECT_EQ(r.body.back(), '\n');
    ASSERT_FALSE(progress.empty());
    // Each report is the running total of the request, not the size of the latest piece, so the
    // values never fall and the last equals the body's length.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), r.body.size());

    // The same client goes on with its next request; its progress starts again.
    progress.clear();
    const HttpResponse again = client.get(s_server->url("/source.htm"));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(progress.back(), again.body.size());
}

TEST_F(CurlHttpClientTest, FailuresAreToldApartFromACancel)
{
    struct Case {
        std::string url;
        bool follow;
        HttpOutcome outcome;
        int status;
    };
    // The status is kept even when the request fails: a reset after the headers still shows 200,
    // and 0 means that no HTTP answer came.
    const Case cases[] = {
        {history("S001"), true, HttpOutcome::Failed, 500},
        {history("S999"), true, HttpOutcome::Failed, 404},
        {s_server->url("/table.csv?s=S000&a=99&b=1&c=2026"), true, HttpOutcome::Failed, 400},
        {history("S003"), true, HttpOutcome::Failed, 200}, // reset mid-body
        {"http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/", true, HttpOutcome::Failed, 0},
        {history("S007"), true, HttpOutcome::Ok, 200},       // redirect followed
        {history("S007"), false, HttpOutcome::Failed, 302},  // redirect not followed
        {"ftp://127.0.0.1/x", true, HttpOutcome::Failed, 0}, // not http
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + (c.follow ? " following" : ""));
        // A new client for each case, so that no redirect setting or connection carries over from
        // the one before.
        CurlHttpClient client;
        client.setFollowRedirects(c.follow);
        const HttpResponse r = client.get(c.url);
        EXPECT_EQ(r.outcome, c.outcome) << r.error;
        EXPECT_EQ(r.status, c.status);
        // closed() is kept for a cancel; no server or network failure may set it.
        EXPECT_FALSE(r.closed());
        if (!r.ok()) {
            // What arrived before a failure is dropped: S003 sends part of its body, yet the
            // caller gets none of it.
            EXPECT_TRUE(r.body.empty());
            EXPECT_FALSE(r.error.empty());
        }
    }
    // A redirect followed gives the body of its target.
    CurlHttpClient client;
    client.setFollowRedirects(true);
    EXPECT_EQ(client.get(history("S007")).body, s_server->hostPort());
    // A truncated body arrives whole as sent: without its final line feed.
    const HttpResponse cut = client.get(history("S002"));
    ASSERT_TRUE(cut.ok());
    EXPECT_NE(cut.body.back(), '\n');
}

TEST_F(CurlHttpClientTest, DisconnectEndsASlowDripWithinASecond)
{
    CurlHttpClient client;
    // Atomic because the worker's request writes it while this thread polls it. The response and
    // the end time are plain variables, read only after the join.
    std::atomic<uint64_t> received{0};
    client.setProgress([&](uint64_t bytes) { received = bytes; });
    HttpResponse r;
    steady_clock::time_point ended;
    std::thread worker([&] {
        r = client.get(history("S004"));
        ended = steady_clock::now();
    });
    // Wait until the drip is under way.
    const auto until = steady_clock::now() + seconds(10);
    // Ten bytes show that the body has started; the deadline keeps a silent server from hanging
    // the test.
    while (received < 10 && steady_clock::now() < until)
        std::this_thread::sleep_for(milliseconds(5));
    ASSERT_GE(received.load(), 10u);
    const auto cancelled = steady_clock::now();
    // Called from this thread while get is still blocked in the worker.
    client.disconnect();
    worker.join();
    EXPECT_EQ(r.outcome, HttpOutcome::ConnectionClosed);
    EXPECT_TRUE(r.body.empty());
    EXPECT_LT(duration_cast<milliseconds>(ended - cancelled).count(), 1000);
    // The client stays closed: a request after the cancel ends at once.
    EXPECT_TRUE(client.get(history("S000")).closed());
}

TEST_F(CurlHttpClientTest, LimitsEndRequestsThatWouldHangOrGrowWithoutBound)
{
    HttpLimits small;
    // Far below the size of the S000 history, so the limit is met while the body is being read.
    small.maxBodyBytes = 100;
    CurlHttpClient bounded(small);
    const HttpResponse big = bounded.get(history("S000"));
    EXPECT_EQ(big.outcome, HttpOutcome::Failed);
    EXPECT_NE(big.error.find("larger"), std::string::npos) << big.error;

    HttpLimits impatient;
    impatient.lowSpeedSeconds = 1;
    CurlHttpClient client(impatient);
    const auto start = steady_clock::now();
    const HttpResponse silent = client.get(history("S008")); // answers after 3 s
    EXPECT_EQ(silent.outcome, HttpOutcome::Failed);
    // The bound lies below the server's delay of 3000 ms, so the request must have been ended by
    // the one-second limit and not by the answer.
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 2900);
}

TEST_F(CurlHttpClientTest, ClientsInSeveralThreadsRunSideBySide)
{
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    // The thread number is captured by value, because the loop changes it while the threads run.
    for (int t = 0; t < 5; ++t)
        threads.emplace_back([&, t] {
            CurlHttpClient client;
            for (int i = 0; i < 10; ++i) {
                char code[8];
                // Every request has its own code, from S010 (t 0, i 0) to S059 (t 4, i 9), clear
                // of the codes with faults.
                std::snprintf(code, sizeof code, "S%03d", 10 + t * 10 + i);
                // Adds 1 for a good answer and 0 otherwise; 5 threads of 10 requests must reach
                // 50.
                ok += client.get(history(code)).ok();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(ok.load(), 50);
}

TEST(CurlHttpClient, NamesTrendmillAndItsVersion)
{
    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(std::string(httpUserAgent()).rfind("Trendmill/", 0), 0u);
}

} // namespace
} // namespace trendmill
