/*
 * Runs one findProfits search on a worker thread over the object's own data and turns running out
 * of memory into a flag.
 */
#include "backtest/OptimiserRun.h"

#include <new>

namespace trendmill {

OptimiserRun::OptimiserRun(std::vector<float> series, OptimiserJob job, const ResultMatrix& start,
                           Worker::Executor executor, Progress progress, Finished finished)
    : m_series(std::move(series)), m_job(job), m_matrix(start),
      m_worker(std::move(executor), std::move(progress), std::move(finished))
{
    // Repoints the span at the owned prices before the thread starts, so the run does not depend
    // on the storage the incoming job referred to.
    m_job.series = m_series;
    m_worker.start([this](Worker::Context& worker) { run(worker); });
}

void OptimiserRun::run(Worker::Context& worker)
{
    try {
        m_outcome = findProfits(m_job, m_matrix, [&worker](int a) {
            if (worker.stopRequested())
                return false;
            worker.progress(a);
            return true;
        });
    } catch (const std::bad_alloc&) {
        m_failed = true;
    }
}

} // namespace trendmill
