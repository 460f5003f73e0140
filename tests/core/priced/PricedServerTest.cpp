// The reference price server's answers on a small master, fetched over HTTP.
#include "support/PricedServer.h"

#include "common/Text.h"
#include "platform/curl/CurlHttpClient.h"
#include "store/DayDate.h"
#include "store/MarketsList.h"
#include "support/SmallMaster.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace trendmill {
namespace {

using test::PricedServer;
using test::SmallMaster;
using test::TempDir;

std::vector<std::string> lines(const std::string& body)
{
    std::vector<std::string> out = split(body, '\n');
    if (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

class PricedServerTest : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        SmallMaster::write(s_dir->path());
        s_server = new PricedServer(s_dir->path());
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_dir;
    }
    static HttpResponse get(const std::string& target)
    {
        CurlHttpClient client;
        return client.get(s_server->url(target));
    }
    static std::string body(const std::string& target)
    {
        HttpResponse r = get(target);
        EXPECT_TRUE(r.ok()) << target << ": " << r.error;
        return r.body;
    }

    static TempDir* s_dir;
    static PricedServer* s_server;
};
TempDir* PricedServerTest::s_dir = nullptr;
PricedServer* PricedServerTest::s_server = nullptr;

TEST_F(PricedServerTest, OpeningAnswerAndLocator)
{
    std::ifstream in(s_dir->path() / "indices.lst", std::ios::binary);
    std::ostringstream list;
    list << in.rdbuf();
    // An older list (or none) gets the served list file; a current one nothing.
    EXPECT_EQ(body("/getPrices431.php?t=12345&m=000000"), list.str());
    EXPECT_EQ(body("/getPrices431.php?t=12345&m=991231"), "");
    EXPECT_EQ(body("/source.htm"), s_server->hostPort());
}

TEST_F(PricedServerTest, QuotesCarryTheLastCloseAfterTheClosingTime)
{
    EXPECT_EQ(body("/quote.csv?s=%5EALD&f=ldtcv"), "1029,\"12/11/2026\",\"8:35am\",+1.00,0\n");
    EXPECT_EQ(body("/quote.csv?s=%5ECAL&f=ldtcv"), "2029,\"12/11/2026\",\"5:35pm\",+1.00,0\n");
    EXPECT_EQ(get("/quote.csv?s=%5EXYZ&f=ldtcv").status, 404);
}

TEST_F(PricedServerTest, HistoriesHoldTheDaysAskedForNewestFirst)
{
    struct Case {
        const char* target;
        size_t records;
        const char* newest;
        const char* oldest;
    };
    const Case cases[] = {
        {"/table.csv?s=%5EALD", 30, "2026-12-11", "2026-11-02"},
        {"/table.csv?s=%5EALD&d=11&e=10&f=2026&g=d&a=11&b=7&c=2026", 4, "2026-12-10", "2026-12-07"},
        {"/table.csv?s=%5EALD&a=11&b=11&c=2026", 1, "2026-12-11", "2026-12-11"},
        {"/table.csv?s=%5EALD&d=10&e=3&f=2026&g=d", 2, "2026-11-03", "2026-11-02"},
        {"/table.csv?s=%5EALD&d=10&e=1&f=2026&g=d", 0, "", ""},
        {"/table.csv?s=%5EALD&a=11&b=12&c=2026", 0, "", ""},
        {"/g/table.csv?s=%5ECAL&a=11&b=10&c=2026", 2, "2026-12-11", "2026-12-10"},
        // Carried-forward and missing prices are days without a record.
        {"/table.csv?s=S005", 29, "2026-12-11", "2026-11-02"},
        {"/table.csv?s=S006", 29, "2026-12-11", "2026-11-02"},
        {"/table.csv?s=S119", 5, "2026-12-11", "2026-12-07"},
        {"/table.csv?s=GONE", 10, "2026-11-13", "2026-11-02"},
        {"/table.csv?s=STOP", 25, "2026-12-04", "2026-11-02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::vector<std::string> l = lines(body(c.target));
        ASSERT_EQ(l.size(), c.records + 1);
        EXPECT_EQ(l[0], "Date,Open,High,Low,Close,Volume,Adj Close");
        if (c.records) {
            EXPECT_EQ(l[1].substr(0, 10), c.newest);
            EXPECT_EQ(l.back().substr(0, 10), c.oldest);
        }
    }
    EXPECT_EQ(get("/table.csv?s=NOPE").status, 404);
}

TEST_F(PricedServerTest, CloseIsTheStoredPriceAndAdjCloseAdjustsSomeShares)
{
    const std::vector<DayDate> days = SmallMaster::days();
    int adjustedShares = 0;
    for (int s = 0; s < 119; ++s) {
        char code[8];
        std::snprintf(code, sizeof code, "S%03d", s);
        const std::vector<std::string> l = lines(body(std::string("/table.csv?s=") + code));
        bool adjusted = false;
        int day = 29;
        for (size_t i = 1; i < l.size(); ++i, --day) {
            const std::vector<std::string> f = split(l[i], ',');
            ASSERT_EQ(f.size(), 7u) << l[i];
            if (s == 5 && day == 20)
                --day;
            if (s == 6 && day == 21)
                --day;
            ASSERT_EQ(f[0], isoDate(days[size_t(day)])) << code;
            // Open has at least two characters: the program reads past the first 13 of a record.
            EXPECT_GE(f[1].size(), 2u);
            const float close = std::stof(f[4]);
            EXPECT_EQ(close, SmallMaster::aldPrice(s, day)) << code << " " << f[0];
            const double adj = std::stod(f[6]);
            if (f[6] != f[4]) {
                adjusted = true;
                EXPECT_LT(adj, close);
                EXPECT_GT(adj, close * 0.95);
            }
        }
        adjustedShares += adjusted;
    }
    EXPECT_GT(adjustedShares, 5);
    EXPECT_LT(adjustedShares, 60);
}

TEST_F(PricedServerTest, ConstituentsComeIn51LinePagesAtThePageStep)
{
    // 120 live shares, pages at offsets 0, 50, 100 (the list's page step): a
    // page of 51 lines overlaps the next one by a line.
    struct Case {
        int offset;
        size_t count;
        const char* first;
        const char* last;
    };
    for (const Case& c : {Case{0, 51, "S000", "S050"}, Case{50, 51, "S050", "S100"}, Case{100, 20, "S100", "S119"}}) {
        const std::vector<std::string> l = lines(body("/quote.csv?s=@%5EALD&f=sldtcv&p=" + std::to_string(c.offset)));
        ASSERT_EQ(l.size(), c.count) << c.offset;
        EXPECT_EQ(l.front().substr(0, 6), std::string("\"") + c.first + "\"");
        EXPECT_EQ(l.back().substr(0, 6), std::string("\"") + c.last + "\"");
    }
    const std::string s003 = lines(body("/quote.csv?s=@%5EALD&f=sldtcv&p=0"))[3];
    EXPECT_TRUE(startsWith(s003, "\"S003\",20.25,\"12/11/2026\",\"8:35am\",+0.25,")) << s003;
    EXPECT_EQ(get("/quote.csv?s=@%5EALD&f=sldtcv&p=120").status, 404);
    // A market with a group server: its own path; a share without a price on
    // the last day carries the date of its last price.
    const std::vector<std::string> cal = lines(body("/g/quote.csv?s=@%5ECAL&f=sldtcv&p=0"));
    ASSERT_EQ(cal.size(), 3u);
    EXPECT_TRUE(startsWith(cal[0], "\"C1\",5.29,\"12/11/2026\",\"5:35pm\",")) << cal[0];
    EXPECT_TRUE(startsWith(cal[2], "\"C3\",5.28,\"12/10/2026\",\"5:35pm\",")) << cal[2];
}

TEST_F(PricedServerTest, MalformedRequestsGet400AndUnknownOnes404)
{
    const char* bad[] = {
        "/quote.csv?s=%5EALD",                           // suffix missing
        "/quote.csv?s=%5EALD&f=other",                   // suffix changed
        "/quote.csv?s=%5EALD&f=ldtcv&x=1",               // unknown parameter
        "/quote.csv?s=%5EALD&s=%5EALD&f=ldtcv",          // a parameter twice
        "/quote.csv?s=@%5EALD&f=sldtcv&p=x",             // page not a number
        "/quote.csv?s=@%5EALD&f=sldtcv&p=-50",           // negative page
        "/quote.csv?s=@%5EALD&f=sldtcv",                 // page missing
        "/table.csv?s=S000&a=12&b=1&c=2026",             // month 13
        "/table.csv?s=S000&a=1&b=30&c=2026",             // 30 February
        "/table.csv?s=S000&a=0&b=0&c=2026",              // day 0
        "/table.csv?s=S000&a=0&b=1&c=1899",              // before day dates
        "/table.csv?s=S000&a=0&b=1&c=99999",             // absurd year
        "/table.csv?s=S000&a=0&b=1",                     // start without year
        "/table.csv?s=S000&d=0&e=1&f=2026",              // end without g
        "/table.csv?s=S000&d=0&e=1&f=2026&g=w",          // g not d
        "/table.csv?s=S000&a=0&b=1&c=20260000000000000", // too many digits
        "/table.csv",                                    // no symbol
        "/getPrices431.php?t=1",                         // no list date
        "/getPrices431.php?t=x&m=000000",                // account not a number
        "/getPrices431.php?t=1&m=1234567",               // list date too long
        "/getPrices431.php?t=1&m=261301",                // month 13
        "/source.htm?x=1",                               // the locator takes nothing
        "/table.csv?s=..%2Findices.lst",                 // ".."
    };
    for (const char* target : bad) {
        const HttpResponse r = get(target);
        EXPECT_EQ(r.status, 400) << target;
        EXPECT_FALSE(r.ok());
    }
    for (const char* target :
         {"/nothing.htm", "/table.csv?s=S999", "/g/quote.csv?s=@%5EXYZ&f=sldtcv&p=0", "/fundamentals.htm?s=NOPE"})
        EXPECT_EQ(get(target).status, 404) << target;
}

TEST_F(PricedServerTest, FundamentalsLinkWorksWithAndWithoutAGroupServer)
{
    // "http://" + group server + header line 12 + display name.
    const std::string line12 = s_server->hostPort() + "/fundamentals.htm?s=";
    for (const std::string& url : {"http://" + line12 + "S003", "http://" + line12 + "ALD%20S003",
                                   "http://" + s_server->hostPort() + "/" + line12 + "C2"}) {
        CurlHttpClient client;
        const HttpResponse r = client.get(url);
        EXPECT_TRUE(r.ok()) << url << ": " << r.error;
        EXPECT_NE(r.body.find("<h1>"), std::string::npos);
    }
}

// Every request the program builds from the shipped markets list, put
// together as the program does ("http://" before the hosts and group
// servers), reaches the server: the list and the server agree.
TEST_F(PricedServerTest, ShippedListAddressesReachTheServer)
{
    const std::optional<MarketsList> list = parseMarketsList(test::shippedMarketsListText(s_server->hostPort()));
    ASSERT_TRUE(list);
    const MarketsListHeader& h = list->header;
    const std::string end = "&d=11&e=10&f=2026&g=d", start = "&a=11&b=1&c=2026";
    int served = 0;
    for (const MarketsListEntry& m : list->markets) {
        const std::string code = trimRight(m.code);
        if (code != "ALD" && code != "CAL")
            continue; // the small master holds these two
        const std::string symbol = code[0] == '^' ? code.substr(1) : h.quoteSymbolPrefix + code;
        const bool group = !m.groupServer.empty();
        const std::string constituentsBase = group ? m.groupServer + h.groupPath + h.quotePath : h.quoteHost;
        const std::string share = code == "ALD" ? "S010" : "C2";
        const std::vector<std::string> urls = {
            "http://" + h.quoteHost + symbol + h.quoteSuffix,
            "http://" + (group ? h.groupHistoryHost : h.historyHost) + symbol + end + start,
            "http://" + (group ? h.groupHistoryHost : h.historyHost) + symbol + start,
            "http://" + (group ? h.groupHistoryHost : h.historyHost) + symbol,
            "http://" + constituentsBase + h.constituentsPath + symbol + h.constituentsSuffix + h.pageParameter + "0",
            "http://" + h.historyHost + share + end + start,
            "http://" + m.groupServer + h.fundamentalsPath + share,
        };
        for (const std::string& url : urls) {
            CurlHttpClient client;
            const HttpResponse r = client.get(url);
            EXPECT_TRUE(r.ok()) << url << ": " << r.error;
            EXPECT_FALSE(r.body.empty()) << url;
        }
        ++served;
    }
    EXPECT_EQ(served, 2);
    EXPECT_EQ(h.pageStep, 50); // 51-line pages overlap by one line
}

// The moment the server answers for: before the closing time the quote is the
// day's price so far and the histories end the day before.
TEST(PricedServerNow, BeforeTheCloseTheDayIsNotOver)
{
    TempDir dir;
    SmallMaster::write(dir.path());
    struct Case {
        const char* now;
        std::vector<std::string> faults;
        const char* quote;
        const char* newestRecord;
    };
    const Case cases[] = {
        {"2026-12-11 08:00", {}, "1028.5,\"12/11/2026\",\"8:00am\",+0.50,0\n", "2026-12-10"},
        {"2026-12-11 08:30", {}, "1029,\"12/11/2026\",\"8:35am\",+1.00,0\n", "2026-12-11"},
        {"2026-12-12 10:00", {}, "1029,\"12/11/2026\",\"8:35am\",+1.00,0\n", "2026-12-11"},
        {"2026-12-03 23:00", {}, "1023,\"12/3/2026\",\"8:35am\",+1.00,0\n", "2026-12-03"},
        {"2026-12-12 10:00", {"--fault", "quote=stale"}, "1028,\"12/10/2026\",\"8:35am\",+1.00,0\n", "2026-12-11"},
        {"2026-12-12 10:00",
         {"--fault", "quote:ALD=stale:2026-11-08"},
         "1004,\"11/6/2026\",\"8:35am\",+1.00,0\n",
         "2026-12-11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        std::vector<std::string> args{"--now", c.now};
        args.insert(args.end(), c.faults.begin(), c.faults.end());
        PricedServer server(dir.path(), args);
        CurlHttpClient client;
        EXPECT_EQ(client.get(server.url("/quote.csv?s=%5EALD&f=ldtcv")).body, c.quote);
        const std::vector<std::string> history = lines(client.get(server.url("/table.csv?s=S000")).body);
        ASSERT_GE(history.size(), 2u);
        EXPECT_EQ(history[1].substr(0, 10), c.newestRecord);
    }
}

// The constituents pages know nothing of later days: a share that went after
// the moment is listed (after the live ones) with that day's price; one that
// went before it is not.
TEST(PricedServerNow, PagesListTheSharesQuotedAtThatMoment)
{
    TempDir dir;
    SmallMaster::write(dir.path());
    struct Case {
        const char* now;
        size_t lines;
        const char* last; // the page's last line begins so
    };
    // STOP has prices up to 4 December, GONE up to 13 November.
    for (const Case& c :
         {Case{"2026-12-04 23:00", 20, "\"STOP\",84,\"12/4/2026\","}, Case{"2026-12-07 23:00", 20, "\"S119\","}}) {
        SCOPED_TRACE(c.now);
        PricedServer server(dir.path(), {"--now", c.now});
        CurlHttpClient client;
        const std::vector<std::string> page = lines(client.get(server.url("/quote.csv?s=@%5EALD&f=sldtcv&p=100")).body);
        ASSERT_EQ(page.size(), c.lines);
        EXPECT_TRUE(startsWith(page.back(), c.last)) << page.back();
        for (const std::string& l : page)
            EXPECT_FALSE(startsWith(l, "\"GONE\"")) << l;
    }
}

} // namespace
} // namespace trendmill
