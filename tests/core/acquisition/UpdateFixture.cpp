#include "UpdateFixture.h"

#include <cstdio>

namespace trendmill::test {

class ScriptedChannel : public RequestChannel {
  public:
    explicit ScriptedChannel(ScriptedServices& services) : m_services(services) {}
    void newClient(bool, bool) override {}
    Fetched get(const std::string& url) override { return m_services.fetch(url); }

  private:
    ScriptedServices& m_services;
};

std::unique_ptr<RequestChannel> ScriptedServices::openChannel()
{
    return std::make_unique<ScriptedChannel>(*this);
}

Fetched ScriptedServices::fetch(const std::string& url)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_urls.push_back(url);
    if (m_cancelled)
        return {FetchStatus::Closed, {}};
    if (url == m_closeOn) {
        m_cancelled = true;
        if (stopOnClose)
            *stopOnClose = true;
        return {FetchStatus::Closed, {}};
    }
    auto it = m_answers.find(url);
    if (it == m_answers.end())
        return {FetchStatus::Failed, {}};
    return {FetchStatus::Ok, it->second};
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

std::string historyAnswer(const std::vector<std::pair<std::string, float>>& newestFirst)
{
    std::string s = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    for (const auto& [date, price] : newestFirst) {
        char line[128];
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
    services.stopOnClose = &stop;
}

MarketOutcome MarketUpdateFixture::run()
{
    auto channel = services.openChannel();
    ShareHistoryStage stage(services, events, stop);
    return updateMarket(market, in, *channel, stage, events);
}

void MarketUpdateFixture::setMarket(const std::vector<std::string>& days, const std::vector<std::string>& codes,
                                    const std::vector<std::vector<float>>& series, int delisted)
{
    market = MarketSlot();
    for (const auto& d : days)
        market.days.push_back(day(d));
    for (const auto& c : codes)
        market.codes += padCode(c);
    market.series = series;
    market.delisted = uint16_t(delisted);
}

std::vector<float> MarketUpdateFixture::seriesOf(const std::string& code) const
{
    const int p = MarketStore::positionOfCode(market, padCode(code));
    return p < 0 ? std::vector<float>{} : market.series[size_t(p)];
}

} // namespace trendmill::test
