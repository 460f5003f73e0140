/*
 * Decides how a bulk computation runs: which vector levels the processor supports and how many
 * threads to use. bestVectorLevel and runnableVectorLevels both rest on runsVectorLevel.
 */
#include "common/Bulk.h"

#include "common/Parallel.h"

namespace trendmill {

bool runsVectorLevel(VectorLevel level)
{
    switch (level) {
    case VectorLevel::Scalar:
    case VectorLevel::Generic:
        return true;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    case VectorLevel::Avx2:
        return __builtin_cpu_supports("avx2");
    case VectorLevel::Avx512:
        // All four feature sets must be present; one missing rules the level out.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
#endif
    default:
        // On other compilers or processors the AVX levels have no case of their own and end here.
        return false;
    }
}

VectorLevel bestVectorLevel()
{
    // Tried from widest to narrowest once, then kept for later calls.
    static const VectorLevel best = runsVectorLevel(VectorLevel::Avx512) ? VectorLevel::Avx512
                                    : runsVectorLevel(VectorLevel::Avx2) ? VectorLevel::Avx2
                                                                         : VectorLevel::Generic;
    return best;
}

std::vector<VectorLevel> runnableVectorLevels()
{
    std::vector<VectorLevel> levels;
    for (VectorLevel l : {VectorLevel::Scalar, VectorLevel::Generic, VectorLevel::Avx2, VectorLevel::Avx512})
        if (runsVectorLevel(l))
            levels.push_back(l);
    return levels;
}

int threadsFor(const BulkOptions& options, size_t work)
{
    // A thread count set by the caller wins whatever the amount of work.
    if (options.threads > 0)
        return options.threads;
    constexpr size_t kWorthAThread = 1000000;
    return work < kWorthAThread ? 1 : coreCount();
}

} // namespace trendmill
