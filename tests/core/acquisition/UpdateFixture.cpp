/*
 * Supplies the update tests with a scripted HTTP layer and small hand-made markets. A test scripts
 * answers by URL, then run() opens a channel on the services, builds the history stage on the same
 * channels and passes both to updateMarket, which works on the fixture's market. Scripted answers,
 * the recorded requests and the channels live in ScriptedServices until its reset().
 */
#include "UpdateFixture.h"

#include "store/MarketsList.h"

#include <cstdio>

namespace trendmill::test {

bool ScriptedServices::asked(const std::string& url) const
{
    for (const auto& u : urls())
        if (u == url)
            return true;
    return false;
}

void ScriptedServices::reset()
{
    // The channels go first because they were built on the factory of m_http, which the next line
    // replaces.
    m_channels.reset();
    m_http = std::make_unique<ScriptedHttp>();
    m_answers.clear();
    m_closeOn.clear();
}

HttpChannels& ScriptedServices::channels(UpdateProgress& progress, std::function<void()> cancel)
{
    m_channels = std::make_unique<HttpChannels>(m_http->factory(), progress);
    HttpChannels* channels = m_channels.get();
    m_http->answerWith([this, channels, cancel](const std::string& url) {
        HttpResponse r;
        // Tested before the answers, so closeOn wins even over a URL that has a scripted body. The
        // lock is not yet held while cancel and cancelAll run.
        if (url == m_closeOn) {
            cancel();
            channels->cancelAll();
            r.outcome = HttpOutcome::ConnectionClosed;
            return r;
        }
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_answers.find(url);
        if (it != m_answers.end()) {
            r.outcome = HttpOutcome::Ok;
            r.status = 200;
            r.body = it->second;
        }
        return r;
    });
    return *channels;
}

MarketsListHeader testHeader()
{
    MarketsListHeader h;
    h.quoteSymbolPrefix = "IX:";
    h.historyHost = "h/";
    h.groupHistoryHost = "gh/";
    h.quotePath = "";
    h.constituentsPath = "c/";
    h.quoteHost = "q/";
    h.quoteSuffix = "";
    h.constituentsSuffix = "";
    h.pageParameter = "&p=";
    h.pageStep = 50;
    h.fundamentalsPath = "f/";
    h.groupPath = "g/";
    return h;
}

std::string marketsListBytes(const std::vector<std::string>& markets)
{
    std::string text;
    // These lines must agree with testHeader(): the same values in the same order, plus an empty
    // second line that has no field there.
    for (const char* h : {"IX:", "", "h/", "gh/", "", "c/", "q/", "", "", "&p=", "50", "f/", "g/"})
        text += std::string(h) + "\r\n";
    text += "1630Group\r\n";
    for (const auto& m : markets)
        text += m + "\r\n";
    const std::vector<uint8_t> bytes = compressMarketsList(text).value();
    return std::string(bytes.begin(), bytes.end());
}

std::string historyAnswer(const std::vector<std::pair<std::string, float>>& newestFirst)
{
    std::string s = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    for (const auto& [date, price] : newestFirst) {
        char line[128];
        // A pair of 2008-03-14 and 10.5 gives "2008-03-14,10.00,11.00,9.00,11.5,1000,10.5". The
        // differing last prices show which column a reader took.
        std::snprintf(line, sizeof line, "%s,10.00,11.00,9.00,%g,1000,%g\n", date.c_str(), double(price) + 1,
                      double(price));
        s += line;
    }
    return s;
}

DayDate day(const std::string& iso)
{
    CivilDate d;
    EXPECT_TRUE(parseIsoDate(iso, d)) << iso;
    return encodeDayDate(d);
}

MarketUpdateFixture::MarketUpdateFixture()
{
    in.header = testHeader();
    in.code = padCode("ALD");
    in.closingTime = 1630;
    in.target = {2008, 3, 14};
}

MarketOutcome MarketUpdateFixture::run()
{
    // Only closeOn sets stop, and nothing here clears it for a second run.
    HttpChannels& channels = services.channels(events, [this] { stop = true; });
    auto channel = channels.openChannel();
    ShareHistoryStage stage(channels, events, stop);
    return updateMarket(market, in, *channel, stage, events);
}

void MarketUpdateFixture::setMarket(const std::vector<std::string>& days, const std::vector<std::string>& codes,
                                    const std::vector<std::vector<float>>& series, int delisted)
{
    market = MarketSlot();
    for (const auto& d : days)
        market.days.push_back(day(d));
    // Codes lie end to end in one string, so series[p] must belong to codes[p].
    for (const auto& c : codes)
        market.codes += padCode(c);
    market.series.assign(series.begin(), series.end());
    market.delisted = uint16_t(delisted);
}

std::vector<float> MarketUpdateFixture::seriesOf(const std::string& code) const
{
    const int p = MarketStore::positionOfCode(market, padCode(code));
    // An unknown code and a share without prices both give an empty vector.
    return p < 0 ? std::vector<float>{} : market.series[size_t(p)].toVector();
}

} // namespace trendmill::test
