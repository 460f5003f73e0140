#pragma once

#include "acquisition/MarketUpdate.h"
#include "acquisition/ShareHistoryStage.h"
#include "acquisition/UpdateChannel.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace trendmill::test {

// Answers of the price services by URL, for the channels of an update.
class ScriptedServices : public ChannelFactory {
  public:
    void answer(const std::string& url, std::string body) { m_answers[url] = std::move(body); }
    // The request ends as a cancel ends it, and cancels the run (as Cancel would).
    void closeOn(const std::string& url) { m_closeOn = url; }
    std::vector<std::string> urls() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_urls;
    }
    bool asked(const std::string& url) const
    {
        for (const auto& u : urls())
            if (u == url)
                return true;
        return false;
    }
    // Forgets every answer and request.
    void reset()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_answers.clear();
        m_urls.clear();
        m_closeOn.clear();
        m_cancelled = false;
    }
    std::atomic<bool>* stopOnClose = nullptr;

    std::unique_ptr<RequestChannel> openChannel() override;
    void cancelAll() override { m_cancelled = true; }

  private:
    friend class ScriptedChannel;
    Fetched fetch(const std::string& url);

    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_answers;
    std::string m_closeOn;
    std::vector<std::string> m_urls;
    std::atomic<bool> m_cancelled{false};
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
