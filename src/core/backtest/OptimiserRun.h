#pragma once

#include "backtest/Optimiser.h"
#include "backtest/ResultMatrix.h"
#include "common/Worker.h"

#include <functional>
#include <vector>

namespace trendmill {

// One optimisation on a worker thread, so that the window stays responsive
// and a cancel gets through at once. The run works on its own copy of the
// prices and of the result matrix; the owner takes the matrix over when the
// run has ended. Destroying the run cancels it and waits for its thread.
class OptimiserRun {
  public:
    // Called on the owner's thread through the executor: `progress` once per
    // outer step with its period A, `finished` once at the very end.
    using Progress = std::function<void(int a)>;
    using Finished = std::function<void()>;

    // Starts the run; throws std::system_error when its thread cannot be made.
    OptimiserRun(std::vector<float> series, OptimiserJob job, const ResultMatrix& start, Worker::Executor executor,
                 Progress progress, Finished finished);
    OptimiserRun(const OptimiserRun&) = delete;
    OptimiserRun& operator=(const OptimiserRun&) = delete;

    // Asks the run to stop at its next outer step; callable from any thread.
    void cancel() { m_worker.stop(); }
    // Waits for the run to end (on the owner's thread).
    void wait() { m_worker.wait(); }

    // After wait(): the results.
    const ResultMatrix& matrix() const { return m_matrix; }
    const OptimiserOutcome& outcome() const { return m_outcome; }
    // The search could not be carried out (out of memory).
    bool failed() const { return m_failed; }

  private:
    void run(Worker::Context& worker);

    std::vector<float> m_series;
    OptimiserJob m_job;
    ResultMatrix m_matrix;
    OptimiserOutcome m_outcome;
    bool m_failed = false;
    Worker m_worker; // last: stopped and joined before the members above go
};

} // namespace trendmill
