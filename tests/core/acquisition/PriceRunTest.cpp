/*
 * Runs whole price updates against scripted web answers and checks what reaches the store and the
 * window. Each test scripts answers by URL, calls run(), which builds a TGetPrices over the
 * fixture's store and executes it, and then reads what RecordingOwner noted. A run opens with a
 * request to the price server, tries the locator if that fails, updates the markets, and installs
 * a new list last if the opening answer carried one. The store lives in the owner, so a second
 * run() in one test starts from the first one's results.
 */
#include "UpdateFixture.h"
#include "acquisition/TGetPrices.h"
#include "store/MarketsList.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <fstream>

namespace trendmill::test {
namespace {

using V = std::vector<float>;

// The window's side of a run, recorded; hand-overs run at once.
struct RecordingOwner : PriceRunOwner {
    MarketStore market;
    ScriptedPrompts scripted;
    std::vector<std::string> statuses;
    std::string message;
    bool closed = false;
    int refreshes = 0;
    std::string url;
    std::vector<int> installed;
    int listInstalls = 0;

    MarketStore& store() override { return market; }
    Prompts& prompts() override { return scripted; }
    void showStatus(const std::string& text) override { statuses.push_back(text); }
    void endWithMessage(const std::string& text) override { message = text; }
    void closeDialog() override { closed = true; }
    void refreshLists() override { ++refreshes; }
    UpdateChoices choices() override { return {}; }
    void setPriceServerUrl(const std::string& u) override { url = u; }
    void marketInstalled(int slot) override { installed.push_back(slot); }
    void marketsListInstalled() override { ++listInstalls; }
};

// Answers are scripted by exact URL, so this text must match the request in full. It joins the
// base URL and the account "7" that run() sets up.
const std::string kOpening = "http://srv/getPrices431.php?t=7&m=000000";
const std::string kLocator = "http://loc/source.htm";

class PriceRun : public testing::Test {
  protected:
    TempDir dir;
    RecordingOwner owner;
    ScriptedServices services;
    RecordedEvents progress;

    // Two markets stored up to Wednesday 12 March 2008.
    void SetUp() override
    {
        MarketStore& s = owner.market;
        s.header = testHeader();
        for (const char* code : {"ALD", "BRW"}) {
            // The three lists are parallel: entry i of each belongs to the same market, so they
            // must grow together.
            s.known.push_back({padCode(code), code, true});
            s.groupServers.push_back("");
            s.closingTimes.push_back(1630);
            MarketSlot slot;
            // The key is the index of the entry just added, so ALD has slot 0 and key 0, BRW slot
            // 1 and key 1. The list test later swaps these keys.
            slot.key = int(s.known.size()) - 1;
            slot.codes = padCode(std::string("^") + code) + padCode("AAA");
            slot.days = {day("2008-03-12")};
            slot.series = {{100}, {10}};
            s.slots.push_back(slot);
        }
        s.listedMarkets = 2;
    }

    PriceRunEnd run(const std::function<void(TGetPrices&)>& onStart = {})
    {
        PriceRunSetup setup;
        setup.dataDir = dir.path();
        setup.baseUrl = "http://srv";
        setup.locatorUrl = kLocator;
        setup.account = "7";
        setup.target = {2008, 3, 14};
        // Worked out from the store at each call. With data up to 12 March and a target of 14
        // March, both markets start out two days behind.
        setup.needsUpdate = marketsNeedingUpdate(owner.market, setup.target);
        // The channels need a stop callback before the run object exists, since its constructor
        // takes the channels. The callback therefore holds a reference to this pointer, which is
        // filled in before execute() can trigger it.
        TGetPrices* running = nullptr;
        HttpChannels& channels = services.channels(progress, [&running] { running->requestStop(); });
        TGetPrices getPrices(
            setup, owner, [](const std::function<void()>& work) { work(); }, channels, progress);
        running = &getPrices;
        if (onStart)
            onStart(getPrices);
        return getPrices.execute();
    }

    // ALD closes on 14 March with one new day; its only share is priced on the page.
    void aldUpdates()
    {
        services.answer("http://q/IX:ALD", "1234.5,3/14/2008,4:35pm\n");
        // Months in these URLs count from zero, so d=2 and a=2 mean March. The range both starts
        // and ends on 13 March: it begins the day after the last stored day and stops before the
        // 14th, whose price comes from the quote instead.
        services.answer("http://h/IX:ALD&d=2&e=13&f=2008&g=d&a=2&b=13&c=2008", historyAnswer({{"2008-03-13", 1200}}));
        services.answer("http://q/c/IX:ALD&p=0", "AAA,11,3/14/2008\n");
        services.answer("http://h/AAA&d=2&e=13&f=2008&g=d&a=2&b=13&c=2008", historyAnswer({{"2008-03-13", 10.5f}}));
    }
};

TEST_F(PriceRun, MarketsThatGetNothingAreNamedInSlotOrder)
{
    // An empty answer to the opening still counts as a connection, so the run goes on. No quotes
    // are scripted, so neither market gets a price.
    services.answer(kOpening, "");
    ASSERT_EQ(run(), PriceRunEnd::Finished);
    EXPECT_EQ(owner.message, "Closing prices for ALD, BRW are not yet available.");
    // The dialog stays open when there is a message to show. The lists are refreshed all the same,
    // because the run finished.
    EXPECT_FALSE(owner.closed);
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_EQ(owner.statuses.front(), "Communicating with server");
    EXPECT_EQ(owner.market.slots[0].days.size(), 1u);
    EXPECT_FALSE(owner.market.slots[0].modified);
}

TEST_F(PriceRun, AnUpdatedMarketIsInstalledAndTheDialogCloses)
{
    services.answer(kOpening, "x"); // one byte: the markets list is current
    aldUpdates();
    // This quote carries the date of the last stored day, so it adds nothing and BRW is named in
    // the message.
    services.answer("http://q/IX:BRW", "1,3/12/2008,5:00pm\n"); // BRW: nothing new
    ASSERT_EQ(run(), PriceRunEnd::Finished);
    EXPECT_EQ(owner.installed, std::vector<int>{0});
    // 10 was stored, 10.5 comes from the history for the 13th and 11 from the share page for the
    // 14th.
    EXPECT_EQ(owner.market.slots[0].series[1], (V{10, 10.5f, 11}));
    EXPECT_TRUE(owner.market.slots[0].modified);
    EXPECT_EQ(owner.message, "Closing prices for BRW are not yet available.");
    EXPECT_EQ(owner.listInstalls, 0);

    // The owner still holds the first run's message, which would hide whether the second run sends
    // one.
    owner.message.clear();
    services.reset();
    services.answer(kOpening, "");
    services.answer("http://q/IX:ALD", "1234.5,3/14/2008,4:35pm\n");
    services.answer("http://q/IX:BRW", "1234.5,3/14/2008,4:35pm\n");
    ASSERT_EQ(run(), PriceRunEnd::Finished);
    // Both quotes are now dated on the target day, so no market is reported as unavailable and the
    // dialog closes without a message.
    EXPECT_TRUE(owner.message.empty());
    EXPECT_TRUE(owner.closed);
}

TEST_F(PriceRun, TheServerLocatorMovesThePriceServer)
{
    services.answer(kLocator, "newhost:81\r\n");
    services.answer("http://newhost:81/getPrices431.php?t=7&m=000000", "");
    ASSERT_EQ(run(), PriceRunEnd::Finished);
    EXPECT_EQ(owner.url, "http://newhost:81");
    const auto urls = services.urls();
    ASSERT_GE(urls.size(), 3u);
    EXPECT_EQ(urls[0], kOpening);
    EXPECT_EQ(urls[1], kLocator);
    // The opening client does not follow redirects.
    EXPECT_FALSE(services.http().requests()[0].followRedirects);
}

TEST_F(PriceRun, CouldNotConnectTouchesNoMarket)
{
    // Three ways to fail: neither server answers, the locator replies with something that is no
    // usable host, or the opening answer starts with the byte 253.
    for (const char* locator : {"", "bad host/x", "ok"}) {
        services.reset();
        owner.message.clear();
        if (std::string(locator) == "ok") {
            services.answer(kOpening, std::string(1, char(253)) + "rest"); // begins with 253
        } else if (*locator) {
            services.answer(kLocator, locator);
        }
        ASSERT_EQ(run(), PriceRunEnd::CouldNotConnect) << locator;
        EXPECT_EQ(owner.message, kCouldNotConnect);
        // The run ends before the first quote is requested, so no market can have changed and the
        // lists need no refresh.
        EXPECT_FALSE(services.asked("http://q/IX:ALD"));
        EXPECT_EQ(owner.refreshes, 0);
    }
}

TEST_F(PriceRun, ANewMarketsListIsInstalledAfterThePrices)
{
    // The new order swaps the two markets and adds a third. ALD's key goes from 0 to 1 and BRW's
    // from 1 to 0, while their slots stay where they are.
    services.answer(kOpening, marketsListBytes({"BRW,Brenwick", "ALD,Aldmoor", "NEW,New one"}));
    aldUpdates();
    ASSERT_EQ(run(), PriceRunEnd::Finished);
    EXPECT_EQ(owner.listInstalls, 1);
    const MarketStore& s = owner.market;
    ASSERT_EQ(s.known.size(), 3u);
    EXPECT_EQ(s.known[1].lineText, "Group Aldmoor (ALD)");
    EXPECT_EQ(s.slots[0].key, 1);
    EXPECT_EQ(s.slots[0].series[1], (V{10, 10.5f, 11})); // this run's prices kept
    EXPECT_EQ(s.slots[1].key, 0);
    // The temporary directory had no list at the start, so a readable file here was written by the
    // install.
    std::ifstream in(dir / "indices.lst", std::ios::binary);
    EXPECT_TRUE(in.good());
}

TEST_F(PriceRun, ACancelLeavesTheMarketInProgressAsItWas)
{
    services.answer(kOpening, marketsListBytes({"ALD,Aldmoor"}));
    aldUpdates();
    // The odd value 99 shows that the slot is left alone, not restored to its earlier price of 10.
    owner.market.slots[1].series[1] = {99}; // an unsaved edit in BRW
    services.answer("http://q/IX:BRW", "1234.5,3/14/2008,4:35pm\n");
    // The stop arrives at BRW's history request, after its quote has been fetched. What was
    // gathered for BRW so far must not reach its slot.
    services.closeOn("http://h/IX:BRW&d=2&e=13&f=2008&g=d&a=2&b=13&c=2008");
    ASSERT_EQ(run(), PriceRunEnd::Cancelled);
    EXPECT_EQ(owner.installed, std::vector<int>{0}); // ALD finished before the cancel
    EXPECT_EQ(owner.market.slots[1].days.size(), 1u);
    EXPECT_EQ(owner.market.slots[1].series[1], V{99});
    EXPECT_TRUE(owner.message.empty());
    EXPECT_EQ(owner.refreshes, 0);
    // The list came with the opening answer, but it is installed after the prices, so a cancelled
    // run never gets to it.
    EXPECT_EQ(owner.listInstalls, 0);
    EXPECT_EQ(owner.market.known.size(), 2u);
}

} // namespace
} // namespace trendmill::test
