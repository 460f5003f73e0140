#pragma once

#include "backtest/Optimiser.h"
#include "backtest/ResultMatrix.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace trendmill {

// One optimisation on a worker thread, so that the window stays responsive
// and a cancel gets through at once. The run works on its own copy of the
// prices and of the result matrix; the window takes the matrix over when the
// run has ended. Destroying the run cancels it and waits for its thread.
class OptimiserRun {
  public:
    // Called on the worker thread: `progress` once per outer step with its
    // period A, `finished` once at the very end. Neither may throw or block
    // on the GUI thread.
    using Progress = std::function<void(int a)>;
    using Finished = std::function<void()>;

    OptimiserRun(std::vector<float> series, OptimiserJob job, const ResultMatrix& start, Progress progress,
                 Finished finished);
    ~OptimiserRun();
    OptimiserRun(const OptimiserRun&) = delete;
    OptimiserRun& operator=(const OptimiserRun&) = delete;

    // Asks the run to stop at its next outer step; callable from any thread.
    void cancel() { m_cancel = true; }
    // Waits for the worker thread to end.
    void wait();

    // After wait(): the results.
    const ResultMatrix& matrix() const { return m_matrix; }
    const OptimiserOutcome& outcome() const { return m_outcome; }
    // The search could not be carried out (out of memory).
    bool failed() const { return m_failed; }

  private:
    void run();

    std::vector<float> m_series;
    OptimiserJob m_job;
    ResultMatrix m_matrix;
    OptimiserOutcome m_outcome;
    Progress m_progress;
    Finished m_finished;
    std::atomic<bool> m_cancel{false};
    bool m_failed = false;
    std::thread m_thread; // last: started when everything above is ready
};

} // namespace trendmill
