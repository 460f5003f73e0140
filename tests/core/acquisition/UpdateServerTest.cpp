// The Update run through libcurl against the reference price server on a small master.
#include "acquisition/HttpChannels.h"
#include "acquisition/TGetPrices.h"
#include "platform/curl/CurlHttpClient.h"
#include "settings/AccountNumber.h"
#include "store/MarketActivation.h"
#include "store/PriceFile.h"
#include "support/PricedServer.h"
#include "support/RunCli.h"
#include "support/ScriptedPrompts.h"
#include "support/SmallMaster.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

namespace trendmill::test {
namespace {

using V = std::vector<float>;
using Clock = std::chrono::steady_clock;

// The window's side of a run, without a window: hand-overs run at once.
struct DirectOwner : PriceRunOwner {
    MarketStore market;
    ScriptedPrompts scripted;
    // Stays empty as long as the run ends without a message, which is how a test tells a quiet
    // finish.
    std::string message;
    std::string url;
    UpdateChoices picked{true, false}; // unadjusted: Close is the stored price

    MarketStore& store() override { return market; }
    Prompts& prompts() override { return scripted; }
    void showStatus(const std::string&) override {}
    void endWithMessage(const std::string& text) override { message = text; }
    void closeDialog() override {}
    void refreshLists() override {}
    UpdateChoices choices() override { return picked; }
    void setPriceServerUrl(const std::string& u) override { url = u; }
};

struct NoProgress : UpdateProgress {
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    void stepProgress() override {}
};

// A failed read is reported but does not stop the test, since a function that returns a value
// can't use ASSERT.
MarketSlot readMarket(const std::filesystem::path& file)
{
    MarketSlot slot;
    EXPECT_TRUE(readPriceFile(file, slot)) << file;
    return slot;
}

// What a download stores of a master series (right-aligned to the same days):
// it starts on the share's first day with a price of its own; a day without
// one repeats the element before it, after the last such day the price is
// carried forward. `from` is where the download began (earlier elements kept).
V storedFromServed(const V& master, size_t from = 0)
{
    // For {0, 5, 0, 6, 0, 0} from 0, first becomes 1 and last becomes 4. The result is {5, 5, 6,
    // -6, -6}: the gap repeats the 5, and the days after the last price carry the 6 with a minus
    // sign.
    size_t first = from;
    if (from == 0)
        while (first < master.size() && master[first] <= 0)
            ++first;
    size_t last = master.size();
    while (last > first && master[last - 1] <= 0)
        --last;
    V out(master.begin(), master.begin() + long(from));
    for (size_t j = first; j < master.size(); ++j) {
        if (master[j] > 0)
            out.push_back(master[j]);
        else if (out.empty())
            out.push_back(0);
        else if (j < last)
            out.push_back(out.back());
        else
            out.push_back(out.back() == 0 ? 0.0f : -std::fabs(out.back()));
    }
    return out;
}

// The master folder and its server are made once for the whole suite, while each test gets its own
// data folder and owner. Requests recorded by s_server therefore add up over the tests, so a test
// must look for its own request and not count on an empty list.
class UpdateServer : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        s_master = new TempDir;
        SmallMaster::write(s_master->path());
        s_server = new PricedServer(s_master->path());
    }
    static void TearDownTestSuite()
    {
        // The server reads from the master folder, so it has to go before the folder does.
        delete s_server;
        delete s_master;
    }

    // A data folder with the markets list on `server`, loaded.
    void makeData(PricedServer& server, const std::vector<std::string>& behind = {}, int days = 5)
    {
        // The list carries the address of the server under test, so a faulty or slow server needs
        // its own call of makeData.
        writeMarketsListFile(data / "indices.lst", shippedMarketsListText(server.hostPort()));
        for (const std::string& code : behind) {
            MarketSlot m = readMarket(s_master->path() / (code + ".mkt"));
            // Series are aligned to the last day, so cutting days from the end of the list means
            // cutting as many elements from the end of each series. A share with no more than
            // `days` elements ends up empty. The master must hold at least `days` days, or the
            // unsigned subtraction wraps.
            m.days.resize(m.days.size() - size_t(days));
            for (auto& s : m.series)
                s.resize(s.size() > size_t(days) ? s.size() - size_t(days) : 0);
            // A share delisted only within the days just cut is live again in the shortened
            // market, so the delisted block has to be rebuilt before the file is encoded.
            regroupDelisted(m);
            const auto bytes = encodePriceFile(m);
            std::ofstream(data / (code + ".mkt"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // Loading comes last because it has to find both the list and the price files in the
        // folder.
        processMarketsFile(owner.market, data.path(), owner.scripted);
    }
    // Ticks a market without price files: it gets an empty slot.
    void tick(const std::string& code)
    {
        // The code must be in the loaded list: the key is used as an index without a check.
        owner.market.known[size_t(owner.market.keyOfMarket(padCode(code)))].ticked = true;
        lstMarketsClickCheck(owner.market, data.path(), owner.scripted);
    }

    // Runs one whole update on the calling thread. `base` replaces the server address, while the
    // locator stays on `server`. `during` gets the running TGetPrices on a second thread, which is
    // how tests cancel.
    PriceRunEnd run(PricedServer& server, const std::string& base = {},
                    const std::function<void(TGetPrices&)>& during = {})
    {
        PriceRunSetup setup;
        setup.dataDir = data.path();
        setup.baseUrl = base.empty() ? server.url("") : base;
        setup.locatorUrl = server.url("/source.htm");
        setup.account = "1";
        setup.target = {2026, 12, 14};
        // Worked out from the slots as they are now, so markets must be loaded or ticked before
        // run() is called.
        setup.needsUpdate = marketsNeedingUpdate(owner.market, setup.target);
        NoProgress progress;
        HttpChannels channels([] { return std::make_unique<CurlHttpClient>(); }, progress);
        TGetPrices getPrices(
            setup, owner, [](const std::function<void()>& work) { work(); }, channels, progress);
        std::thread side;
        if (during)
            side = std::thread([&] { during(getPrices); });
        const PriceRunEnd end = getPrices.execute();
        // The side thread holds a reference to getPrices, so it must end before that object and
        // the channels are destroyed. A run that finishes early still waits here for `during`.
        if (side.joinable())
            side.join();
        return end;
    }

    // Returns the live slot, not a copy. A test that compares with the state before a run must
    // copy it first, as the tests do with `before`.
    const MarketSlot& slotOf(const std::string& code)
    {
        return owner.market.slots[size_t(owner.market.slotOfMarket(owner.market.keyOfMarket(padCode(code))))];
    }
    static V seriesOf(const MarketSlot& m, const std::string& code)
    {
        const int p = MarketStore::positionOfCode(m, padCode(code));
        return p < 0 ? V{} : m.series[size_t(p)].toVector();
    }
    // Every series right-aligned: none longer than the day list.
    static void expectAligned(const MarketSlot& m)
    {
        // A series may be shorter than the day list, for a share that started later, but a longer
        // one would have elements without a day.
        for (int p = 0; p < m.shareCount(); ++p)
            EXPECT_LE(m.series[size_t(p)].size(), m.days.size()) << std::string(m.codeAt(p));
        EXPECT_TRUE(std::is_sorted(m.days.begin(), m.days.end()));
    }

    static TempDir* s_master;
    static PricedServer* s_server;
    TempDir data;
    DirectOwner owner;
};
TempDir* UpdateServer::s_master = nullptr;
PricedServer* UpdateServer::s_server = nullptr;

TEST_F(UpdateServer, AFirstDownloadStoresWhatTheServerServes)
{
    makeData(*s_server);
    tick("ALD");
    ASSERT_EQ(run(*s_server), PriceRunEnd::Finished);
    EXPECT_TRUE(owner.message.empty()) << owner.message;
    const MarketSlot& got = slotOf("ALD");
    const MarketSlot master = readMarket(s_master->path() / "ALD.mkt");
    EXPECT_EQ(got.days, master.days);
    EXPECT_EQ(seriesOf(got, "^ALD"), seriesOf(master, "^ALD"));
    // Every live share of the master, none of its delisted ones.
    EXPECT_EQ(got.shareCount(), master.shareCount() - master.delisted);
    // Position 0 is the index and positions 1 to master.delisted are the delisted shares, so the
    // live ones start one after that block.
    for (int p = master.delisted + 1; p < master.shareCount(); ++p) {
        const std::string code(master.codeAt(p));
        EXPECT_EQ(seriesOf(got, code), storedFromServed(master.series[size_t(p)].toVector())) << code;
    }
    EXPECT_TRUE(got.modified);
}

TEST_F(UpdateServer, MarketsDaysBehindCatchUp)
{
    // Both markets lose their last five days, so the run has to update two markets one after the
    // other.
    makeData(*s_server, {"ALD", "CAL"});
    const MarketSlot before = slotOf("ALD");
    ASSERT_EQ(run(*s_server), PriceRunEnd::Finished);
    const MarketSlot master = readMarket(s_master->path() / "ALD.mkt");
    const MarketSlot& got = slotOf("ALD");
    EXPECT_EQ(got.days, master.days);
    // Starts at 1 to take in the delisted shares too: they stay in the market and get carried
    // elements for the new days.
    for (int p = 1; p < master.shareCount(); ++p) {
        const std::string code(master.codeAt(p));
        const V old = seriesOf(before, code);
        if (old.empty())
            continue; // S119 had no prices yet
        // old.size() is the first new position in the share's own series. What lies before it must
        // be unchanged, and only the five days after it follow the rule for served prices.
        EXPECT_EQ(seriesOf(got, code), storedFromServed(master.series[size_t(p)].toVector(), old.size())) << code;
    }
    EXPECT_EQ(got.delisted, master.delisted); // STOP joined GONE in the delisted block
    expectAligned(slotOf("CAL"));
    // The master of ALD serves for CAL as well, because both markets have the same days.
    EXPECT_EQ(slotOf("CAL").days, master.days);
}

TEST_F(UpdateServer, FaultyAnswersLeaveWholeAlignedMarkets)
{
    // Three shares get a failing history, each in a different way, and the constituents get a
    // fault of their own. The run must still finish, with the other shares filled as usual.
    PricedServer faulty(s_master->path(),
                        {"--fault", "share-history:S003=500", "--fault", "share-history:S010=truncate", "--fault",
                         "share-history:S020=reset", "--fault", "constituents=500,after:1"});
    makeData(faulty, {"ALD"});
    const MarketSlot before = slotOf("ALD");
    ASSERT_EQ(run(faulty), PriceRunEnd::Finished);
    const MarketSlot& got = slotOf("ALD");
    expectAligned(got);
    ASSERT_EQ(got.days.size(), before.days.size() + 5);
    for (const char* code : {"S003", "S010", "S020"}) {
        const V old = seriesOf(before, code);
        V expected = old;
        // With a last price of 12 this adds five times -12. The fifth is then replaced by the
        // stored value, so for that day only the check for a positive price says anything.
        for (int i = 0; i < 5; ++i)
            expected.push_back(-std::fabs(old.back()));
        // The quote day's price came from the pages.
        expected.back() = seriesOf(got, code).back();
        EXPECT_GT(expected.back(), 0) << code;
        EXPECT_EQ(seriesOf(got, code), expected) << code;
    }
    // Every share that existed gained exactly the new days.
    for (int p = 0; p < before.shareCount(); ++p) {
        const std::string code(before.codeAt(p));
        EXPECT_EQ(seriesOf(got, code).size(), before.series[size_t(p)].size() + 5) << code;
    }
}

TEST_F(UpdateServer, TheLocatorFindsTheServerWhenTheBaseCannotBeReached)
{
    makeData(*s_server, {"ALD"});
    // The port has just been found free, so a connection to it should be refused and the run has
    // to turn to the locator, which is still on the working server.
    const int closed = freeLoopbackPort();
    ASSERT_EQ(run(*s_server, "http://127.0.0.1:" + std::to_string(closed)), PriceRunEnd::Finished);
    EXPECT_EQ(owner.url, s_server->url(""));
    EXPECT_EQ(slotOf("ALD").days.size(), SmallMaster::days().size());
}

TEST_F(UpdateServer, ANewMarketsListKeepsThisRunsPrices)
{
    makeData(*s_server, {"ALD"});
    // An old list: the server sends its own.
    struct utimbuf old {};
    // With this time the list counts as outdated. The run then replaces it, and the prices fetched
    // in the same run must survive the reload.
    old.actime = old.modtime = 946684800; // 2000-01-01
    ASSERT_EQ(utime((data / "indices.lst").c_str(), &old), 0);
    ASSERT_EQ(run(*s_server), PriceRunEnd::Finished);
    EXPECT_EQ(slotOf("ALD").days.size(), SmallMaster::days().size());
    EXPECT_TRUE(slotOf("ALD").modified);
    struct stat st {};
    ASSERT_EQ(stat((data / "indices.lst").c_str(), &st), 0);
    EXPECT_GT(st.st_mtime, old.modtime);
    // The name used while the new list arrives must not remain once it has taken its place.
    EXPECT_FALSE(std::filesystem::exists(data / "newIndices.lst"));
    EXPECT_TRUE(owner.scripted.errors.empty());
}

TEST_F(UpdateServer, CancelOnASlowServerEndsWithinTwoSeconds)
{
    PricedServer slow(s_master->path(), {"--fault", "share-history=drip:20"});
    makeData(slow, {"ALD"});
    const MarketSlot before = slotOf("ALD");
    // Written by the side thread and read only after run() has joined it, so it needs no lock.
    Clock::time_point asked;
    const PriceRunEnd end = run(slow, {}, [&](TGetPrices& r) {
        // The quote, index history and pages take moments; then the histories drip.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        asked = Clock::now();
        r.requestStop();
    });
    // Measured from the stop request and not from the start, so the 800 ms of waiting do not count
    // towards the two seconds.
    const auto took = Clock::now() - asked;
    EXPECT_EQ(end, PriceRunEnd::Cancelled);
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(slotOf("ALD").days, before.days);
    EXPECT_EQ(slotOf("ALD").series, before.series);
    EXPECT_FALSE(slotOf("ALD").modified);
}

TEST_F(UpdateServer, CancelsAtRandomMomentsNeverTearAMarket)
{
    makeData(*s_server, {"ALD", "CAL"});
    // Copies, because each round puts them back into the slots to start again from the same state.
    const MarketSlot ald0 = slotOf("ALD"), cal0 = slotOf("CAL");
    // The moments are drawn from the span of a whole run on this machine as it
    // is loaded now, so most of them fall inside a run.
    const auto started = Clock::now();
    // This first run is not cancelled. It gives the length from which the delays are drawn, so
    // they scale with the speed of the machine.
    ASSERT_EQ(run(*s_server), PriceRunEnd::Finished);
    const int wholeUs = int(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count());
    // The fixed seed repeats the same draws, but the delays still differ between machines because
    // their upper bound is the measured time.
    std::mt19937 random(20261214);
    int cancelled = 0;
    for (int i = 0; i < 50; ++i) {
        // Keys 0 and 5 are ALD and CAL here. The copies also bring back the unmodified flag, which
        // the checks below rely on.
        owner.market.slots[size_t(owner.market.slotOfMarket(0))] = ald0;
        owner.market.slots[size_t(owner.market.slotOfMarket(5))] = cal0;
        const int delayUs = std::uniform_int_distribution<int>(0, wholeUs)(random);
        const PriceRunEnd end = run(*s_server, {}, [&](TGetPrices& r) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            r.requestStop();
        });
        cancelled += end == PriceRunEnd::Cancelled;
        // Each market is as it was, or wholly updated.
        for (const char* code : {"ALD", "CAL"}) {
            const MarketSlot& m = slotOf(code);
            const MarketSlot& was = std::string(code) == "ALD" ? ald0 : cal0;
            expectAligned(m);
            // The day list tells which state a market is in. If it is unchanged, the series must
            // be too; new days with old series, or the reverse, would be a torn market. The two
            // markets are judged apart, since a cancel may fall between them.
            if (m.days == was.days) {
                EXPECT_EQ(m.series, was.series) << code;
                EXPECT_FALSE(m.modified) << code;
            } else {
                EXPECT_EQ(m.days, SmallMaster::days()) << code;
                EXPECT_TRUE(m.modified) << code;
            }
        }
    }
    // Without this the test would pass even if no cancel ever arrived during a run. Ten is far
    // below 50, which leaves room for runs that end before their delay does.
    EXPECT_GT(cancelled, 10) << wholeUs;
}

TEST_F(UpdateServer, TheCommandLineUpdateSavesWhatItGot)
{
    makeData(*s_server, {"ALD"});
    const std::string server = s_server->url("");
    const std::string common = "--data " + data.path().string() + " update --server " + server + " --locator " +
                               server + "/source.htm --account 42 ";
    // ALD catches up; CAL, asked for by code, is downloaded for the first time.
    CliRun r = runCli(common + "--today 2026-12-11 --market CAL");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // ALD: the index, GONE, STOP and the 120 live shares; CAL: the index and its two live shares.
    EXPECT_EQ(outputLines(r.out), (std::vector<std::string>{"ALD\t123\t30", "CAL\t3\t30"}));
    // 26 is the length of the expected line with its newline, so this checks that it is the first
    // thing on stderr.
    EXPECT_EQ(r.err.substr(0, 26), "Communicating with server\n");
    EXPECT_NE(r.err.find("Downloading CAL constituent prices\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(data / "CAL.mkt"));
    EXPECT_TRUE(std::filesystem::exists(data / "ALD.bak"));
    const std::vector<std::string> targets = s_server->targets();
    EXPECT_NE(std::find(targets.begin(), targets.end(), "/getPrices431.php?t=42&m=" + marketsListFileDate(data.path())),
              targets.end());

    // The next weekday nothing is new yet.
    r = runCli(common + "--today 2026-12-14");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Closing prices for ALD, CAL are not yet available.\n");

    // No server, no locator.
    const std::string closed = "http://127.0.0.1:" + std::to_string(freeLoopbackPort());
    // Failing to connect gives exit code 1 and leaves stdout empty, whereas the wrong arguments
    // below give 2.
    r = runCli("--data " + data.path().string() + " update --server " + closed + " --locator " + closed +
               "/source.htm --account 42 --today 2026-12-14");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(kCouldNotConnect), std::string::npos);

    for (const char* wrong : {"--today 12/11/2026", "--market NOPE", "--account x1", "--server ftp://x", "extra"})
        EXPECT_EQ(runCli("--data " + data.path().string() + " update " + wrong).exitCode, 2) << wrong;
}

TEST_F(UpdateServer, TheCommandLineKeepsTheWindowsAccountNumber)
{
    makeData(*s_server);
    TempDir config;
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned. The pointer
    // itself is later only compared with null, to tell an unset variable from an empty one.
    const std::string saved = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    std::filesystem::create_directories(config / "Brackfern");
    // The settings start without an account number, so the first run has to add one and the second
    // has to find it. The other entry must survive the writing.
    std::ofstream(config / "Brackfern" / "Trendmill.conf") << "[General]\ndefaults=5\n";
    const std::string server = s_server->url("");
    const std::string args = "--data " + data.path().string() + " update --no-save --server " + server + " --locator " +
                             server + "/source.htm --today 2026-12-11";
    // These are EXPECT and not ASSERT, because leaving the test here would skip restoring the
    // environment.
    EXPECT_EQ(runCli(args).exitCode, 0);
    EXPECT_EQ(runCli(args).exitCode, 0);
    if (before)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::ifstream in(config / "Brackfern" / "Trendmill.conf");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<std::string> account = accountInSettingsText(text);
    ASSERT_TRUE(account);
    EXPECT_NE(text.find("defaults=5"), std::string::npos);
    // Both runs sent the one account number.
    int sent = 0;
    // The "&" closes the number, so 42 would not match a request sent with 421.
    for (const std::string& t : s_server->targets())
        sent += t.find("getPrices431.php?t=" + *account + "&") != std::string::npos;
    EXPECT_GE(sent, 2);
}

} // namespace
} // namespace trendmill::test
