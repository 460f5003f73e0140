/*
 * Runs one optimiser search on a thread that the constructor starts and the destructor cancels and
 * joins; the matrix, outcome and failure flag are unlocked members which that thread writes, so
 * they may be read only after wait().
 */
#include "app/backtest/OptimiserRun.h"

#include <new>

namespace trendmill {

OptimiserRun::OptimiserRun(std::vector<float> series, OptimiserJob job, const ResultMatrix& start, Progress progress,
                           Finished finished)
    : m_series(std::move(series)), m_job(job), m_matrix(start), m_progress(std::move(progress)),
      m_finished(std::move(finished))
{
    m_job.series = m_series;
    m_thread = std::thread([this] { run(); });
}

OptimiserRun::~OptimiserRun()
{
    cancel();
    wait();
}

void OptimiserRun::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void OptimiserRun::run()
{
    try {
        m_outcome = findProfits(m_job, m_matrix, [this](int a) {
            if (m_cancel)
                return false;
            if (m_progress)
                m_progress(a);
            return true;
        });
    } catch (const std::bad_alloc&) {
        m_failed = true;
    }
    // Reached after a cancel or a bad_alloc too, so the owner is told of those endings as well.
    if (m_finished)
        m_finished();
}

} // namespace trendmill
