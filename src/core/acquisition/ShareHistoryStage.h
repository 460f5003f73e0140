#pragma once

#include "acquisition/HistoryMerge.h"
#include "acquisition/UpdateChannel.h"
#include "acquisition/UpdateRequests.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace trendmill {

struct MarketSlot;

// One market's share history stage: what the market update fixed before it.
struct StageJob {
    MarketSlot* market = nullptr;
    int d0 = 0;                           // the market's days before the update
    std::vector<ShareMergePlan> plans;    // by share position
    std::vector<std::string> startParams; // by share position
    std::string endParams;                // possibly empty
    PriceColumn column = PriceColumn::AdjClose;
    MarketEndpoints endpoints;
};

// What the workers of one stage share.
struct StageState {
    StageJob* job = nullptr;
    int n = 0;            // shares 1 to n-1 are fetched
    std::mutex shareLock; // guards nextShare and the progress position
    int nextShare = 0;
    NewDaysTable table; // guarded by its own lock
    UpdateProgress* progress = nullptr;
    const std::atomic<bool>* stop = nullptr;
};

// One history worker: takes the next share, fetches its history and merges
// it, until the shares run out or a stop is asked for.
class TGetHistorical {
  public:
    TGetHistorical(StageState& state, std::unique_ptr<RequestChannel> channel);
    void execute();

  private:
    StageState& m_state;
    std::unique_ptr<RequestChannel> m_channel;
};

// The share history stage: five workers side by side, one share at a time
// each; after they have all ended, the majority days.
class ShareHistoryStage {
  public:
    ShareHistoryStage(ChannelFactory& channels, UpdateProgress& progress, const std::atomic<bool>& stop,
                      int workers = 5);
    // False when a stop ended it before every share was done; the market is
    // then incomplete and must not be kept.
    bool run(StageJob& job);

  private:
    ChannelFactory& m_channels;
    UpdateProgress& m_progress;
    const std::atomic<bool>& m_stop;
    int m_workers;
};

} // namespace trendmill
