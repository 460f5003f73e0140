#pragma once

#include "acquisition/HttpChannels.h"
#include "acquisition/MarketUpdate.h"
#include "acquisition/ShareHistoryStage.h"
#include "acquisition/UpdateChannel.h"
#include "support/ScriptedHttp.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace trendmill::test {

// The price services of an update on the scripted HTTP client: answers by URL,
// through the update's own channels (HttpChannels), one client per step.
class ScriptedServices {
  public:
    ScriptedServices() { reset(); }
    void answer(const std::string& url, std::string body)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_answers[url] = std::move(body);
    }
    // The request ends as a cancel ends it: Cancel was pressed during it.
    void closeOn(const std::string& url) { m_closeOn = url; }
    std::vector<std::string> urls() const { return m_http->urls(); }
    bool asked(const std::string& url) const;
    // Forgets every answer and request.
    void reset();

    // The channels of one run; at the URL of closeOn, `cancel` runs (as Cancel
    // would) and the request ends as cancelled.
    HttpChannels& channels(UpdateProgress& progress, std::function<void()> cancel);
    ScriptedHttp& http() { return *m_http; }

  private:
    std::unique_ptr<ScriptedHttp> m_http;
    std::unique_ptr<HttpChannels> m_channels;
    std::mutex m_lock;
    std::map<std::string, std::string> m_answers;
    std::string m_closeOn;
};

// Records what the update shows.
struct RecordedEvents : MarketUpdateEvents {
    std::vector<std::string> statuses;
    std::atomic<int> max{100}, position{0}, steps{0};
    void showStatus(const std::string& text) override { statuses.push_back(text); }
    void setProgressMax(int m) override { max = m; }
    void setProgress(int p) override { position = p; }
    void stepProgress() override { ++steps; }
};

// The header of the markets list the tests use: short hosts, so that URLs read easily.
MarketsListHeader testHeader();

// A markets list file (as bytes) with the header of testHeader(), one group
// closing at 16:30 and the given market lines ("CODE,Name").
std::string marketsListBytes(const std::vector<std::string>& markets);

// A history answer: the header, then "yyyy-mm-dd" and Adj Close pairs newest
// first (Close is the price plus one).
std::string historyAnswer(const std::vector<std::pair<std::string, float>>& newestFirst);

// One market update against scripted services.
class MarketUpdateFixture : public testing::Test {
  protected:
    MarketUpdateFixture();
    MarketOutcome run();
    // A market with days and shares: codes[0] is the index.
    void setMarket(const std::vector<std::string>& days, const std::vector<std::string>& codes,
                   const std::vector<std::vector<float>>& series, int delisted = 0);
    std::vector<float> seriesOf(const std::string& code) const;

    MarketSlot market;
    MarketUpdateInputs in;
    ScriptedServices services;
    RecordedEvents events;
    std::atomic<bool> stop{false};
};

DayDate day(const std::string& iso);

} // namespace trendmill::test
