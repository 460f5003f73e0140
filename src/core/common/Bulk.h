#pragma once

#include <cstddef>
#include <vector>

namespace trendmill {

// How a computation over many price series runs. Every way gives the same
// results to the last bit; they differ only in speed.
enum class VectorLevel {
    Scalar,  // one series after another: the plain reference way
    Generic, // several series side by side, in the vectors every x86-64 (or other) processor has
    Avx2,    // sixteen series side by side in 256-bit registers
    Avx512,  // thirty-two series side by side in 512-bit registers
};

// The fastest level this processor runs.
VectorLevel bestVectorLevel();
// Whether this processor runs the level.
bool runsVectorLevel(VectorLevel level);
// Every level this processor runs, Scalar first.
std::vector<VectorLevel> runnableVectorLevels();

struct BulkOptions {
    // Threads: 0 shares big computations out over every core; 1 keeps to the calling thread.
    int threads = 0;
    VectorLevel level = bestVectorLevel();
};

// The threads to use for `work` prices: below about a millisecond of work one
// thread, since starting threads costs more than they save.
int threadsFor(const BulkOptions& options, size_t work);

// Visiting a share for a price or two, far in memory from the other shares'
// prices, costs about as much as reading this many prices in a row.
constexpr size_t kPricesPerShareVisit = 512;

} // namespace trendmill
