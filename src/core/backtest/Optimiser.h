#pragma once

#include "backtest/BacktestEngine.h"
#include "backtest/ResultMatrix.h"
#include "charting/Averaging.h"
#include "charting/GraphWindow.h"

#include <functional>
#include <span>

namespace trendmill {

// The periods the optimiser tries for a window of width W = E - F:
// A from amax down to 1, and for each A, B from bmax down to A + 1.
struct OptimiserBounds {
    int amax = 0;
    int bmax = 0;
    bool anyPair() const { return amax >= 1 && bmax >= 2; }
    int pairCount() const;
};
OptimiserBounds optimiserBounds(const GraphWindow& window);

// What the optimiser works on: the current share's prices, the graph window,
// the Backtest page's averaging kind and the engine parameters (minimum bet
// already checked).
struct OptimiserJob {
    std::span<const float> series;
    GraphWindow window;
    AverageKind kind = AverageKind::Simple;
    EngineParams params;
};

// Called once per outer step with its period A (descending), before that
// step's pairs; returning false cancels the run. A cancelled run still makes
// one last pass with A = 1 and then stops, as the window's cancel leaves the
// periods at 1 and 2. The fast path calls it from its worker threads, one call
// at a time and in order; it must not throw.
using OuterStepFn = std::function<bool(int a)>;

struct OptimiserOutcome {
    bool cancelled = false;
    OptimiserBounds bounds;
    int bestA = 0;
    int bestB = 0;
    float best = -1e38f;
    float worst = 1e38f;
    int pairs = 0; // pairs evaluated
};

// Every pair the straightforward way: calculateGraph and an engine walk per pair.
OptimiserOutcome findProfitsPairByPair(const OptimiserJob& job, ResultMatrix& matrix, const OuterStepFn& step = {});

// The same results to the last bit, fast: each period's average over the window
// is computed once and shared by every pair, the walk skips ahead to the next
// crossing a block at a time, and the pairs are spread over `threads` threads
// (0: one per processor). `wideCompares` off keeps to the baseline vector
// instructions even where wider ones exist (for tests and measurements).
OptimiserOutcome findProfits(const OptimiserJob& job, ResultMatrix& matrix, const OuterStepFn& step = {},
                             int threads = 0, bool wideCompares = true);

} // namespace trendmill
