/*
 * Fetches the histories of one market's shares on several threads and merges each into the market.
 * The workers draw positions from one locked counter, so no two work on the same series, plan or
 * start parameter, and these need no lock. They also share a table of new days, which is used for
 * the majority days once all of them have ended.
 */
#include "acquisition/ShareHistoryStage.h"

#include "common/Worker.h"
#include "store/MarketStore.h"

namespace trendmill {

TGetHistorical::TGetHistorical(StageState& state, std::unique_ptr<RequestChannel> channel)
    : m_state(state), m_channel(std::move(channel))
{
}

void TGetHistorical::execute()
{
    StageJob& job = *m_state.job;
    m_channel->newClient(false, true);
    for (;;) {
        int p;
        {
            std::lock_guard<std::mutex> hold(m_state.shareLock);
            // The counter is raised before use, so position 0 is not fetched. With n = 3 the first
            // two draws give 1 and 2, and the next, 3, ends the worker that made it.
            p = ++m_state.nextShare;
            m_state.progress->setProgress(p);
        }
        if (p >= m_state.n)
            return;
        MarketSlot& market = *job.market;
        const std::string url =
            shareHistoryUrl(job.endpoints, market.codeAt(p), job.endParams, job.startParams[size_t(p)]);
        const Fetched answer = m_channel->get(url);
        mergeShareHistory(market.series[size_t(p)], answer.text(), market.days, job.d0, job.plans[size_t(p)],
                          job.column, p, m_state.table);
        if (m_state.stop->load())
            return;
    }
}

ShareHistoryStage::ShareHistoryStage(ChannelFactory& channels, UpdateProgress& progress, const std::atomic<bool>& stop,
                                     int workers)
    : m_channels(channels), m_progress(progress), m_stop(stop), m_workers(workers)
{
}

bool ShareHistoryStage::run(StageJob& job)
{
    StageState state;
    state.job = &job;
    state.n = job.market->shareCount();
    state.table.reset(state.n);
    state.progress = &m_progress;
    state.stop = &m_stop;

    // Each worker is owned here; its hand-overs (none wait) run where it runs.
    std::vector<std::unique_ptr<TGetHistorical>> jobs;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < m_workers; ++i) {
        jobs.push_back(std::make_unique<TGetHistorical>(state, m_channels.openChannel()));
        workers.push_back(std::make_unique<Worker>(Worker::Executor()));
    }
    for (int i = 0; i < m_workers; ++i)
        workers[size_t(i)]->start([job = jobs[size_t(i)].get()](Worker::Context&) { job->execute(); });
    // Every worker must have ended before this function goes on or returns, because they hold
    // references to the local state and still change the market.
    for (auto& w : workers)
        w->wait();
    if (m_stop.load())
        return false;
    insertMajorityDays(*job.market, state.table, state.n);
    return true;
}

} // namespace trendmill
