#include "backtest/Optimiser.h"

#include "backtest/TradeBook.h"
#include "charting/AverageKernel.h"
#include "charting/GraphPoints.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trendmill {

int OptimiserBounds::pairCount() const
{
    int n = 0;
    for (int a = amax; a >= 1; --a)
        n += std::max(0, bmax - a);
    return n;
}

OptimiserBounds optimiserBounds(const GraphWindow& window)
{
    const int w = window.last - window.first;
    OptimiserBounds b;
    b.bmax = w < 199 ? w : 199;
    b.amax = w < 198 ? w - 1 : 198;
    return b;
}

namespace {

// Best and worst over the rows in the order the pairs were visited; a later
// equal result never replaces the best.
void rankPairs(const ResultMatrix& matrix, const std::vector<int>& rows, int bmax, OptimiserOutcome& out)
{
    for (int a : rows)
        for (int b = bmax; b >= a + 1; --b) {
            const float r = matrix.at(a, b);
            ++out.pairs;
            if (r > out.best) {
                out.best = r;
                out.bestA = a;
                out.bestB = b;
            }
            if (r < out.worst)
                out.worst = r;
        }
}

// First position k in [from, last] where the first column crosses the second
// (downward: x < y; upward: x > y), or last + 1. Equal values never cross.
template <bool Downward>
int findCross(const float* x, const float* y, int from, int last)
{
    int i = from;
#if defined(__SSE2__)
    for (; i + 16 <= last + 1; i += 16) {
        __m128 m0, m1, m2, m3;
        if constexpr (Downward) {
            m0 = _mm_cmplt_ps(_mm_loadu_ps(x + i), _mm_loadu_ps(y + i));
            m1 = _mm_cmplt_ps(_mm_loadu_ps(x + i + 4), _mm_loadu_ps(y + i + 4));
            m2 = _mm_cmplt_ps(_mm_loadu_ps(x + i + 8), _mm_loadu_ps(y + i + 8));
            m3 = _mm_cmplt_ps(_mm_loadu_ps(x + i + 12), _mm_loadu_ps(y + i + 12));
        } else {
            m0 = _mm_cmpgt_ps(_mm_loadu_ps(x + i), _mm_loadu_ps(y + i));
            m1 = _mm_cmpgt_ps(_mm_loadu_ps(x + i + 4), _mm_loadu_ps(y + i + 4));
            m2 = _mm_cmpgt_ps(_mm_loadu_ps(x + i + 8), _mm_loadu_ps(y + i + 8));
            m3 = _mm_cmpgt_ps(_mm_loadu_ps(x + i + 12), _mm_loadu_ps(y + i + 12));
        }
        if (_mm_movemask_ps(_mm_or_ps(_mm_or_ps(m0, m1), _mm_or_ps(m2, m3))) != 0)
            break;
    }
#endif
    for (; i <= last; ++i)
        if (Downward ? x[i] < y[i] : x[i] > y[i])
            return i;
    return last + 1;
}

// The engine walk of one pair over columns that hold the window F..E at
// offsets 0..last: the same decisions as the step-by-step walk, taken at the
// crossings only.
float pairValue(const float* p, const float* x, const float* y, int start, int last, int lastPosition,
                const EngineParams& params)
{
    TradeBook book(params, lastPosition);
    int i = start;
    if (i < last) {
        auto price = [p](int k) { return p[k]; };
        bool above = x[i] > y[i];
        int entry = -1;
        for (;;) {
            i = above ? findCross<true>(x, y, i + 1, last) : findCross<false>(x, y, i + 1, last);
            if (i > last)
                break;
            bool closed = false;
            if (above) {
                above = false;
                if (entry >= 0 && p[entry] > 0 && params.allowLong) {
                    book.close(entry, i, true, p[entry], exitPrice(price, entry, i), nullptr);
                    closed = true;
                } else {
                    entry = i;
                }
            } else {
                above = true;
                if (entry >= 0 && p[entry] > 0 && params.allowShort) {
                    book.close(entry, i, false, p[entry], exitPrice(price, entry, i), nullptr);
                    closed = true;
                } else {
                    entry = i;
                }
            }
            if (closed && ((above && params.allowLong) || (!above && params.allowShort)))
                entry = i;
        }
    }
    return book.value();
}

template <class Fn>
void onThreads(int threads, Fn&& fn)
{
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(fn);
    fn();
    for (auto& t : pool)
        t.join();
}

} // namespace

OptimiserOutcome findProfitsPairByPair(const OptimiserJob& job, ResultMatrix& matrix, const OuterStepFn& step)
{
    OptimiserOutcome out;
    out.bounds = optimiserBounds(job.window);
    if (job.window.empty() || job.window.last >= int(job.series.size()))
        return out;
    TGraphArray points;
    std::vector<int> rows;
    for (int a = out.bounds.amax; a >= 1; --a) {
        if (!out.cancelled && step && !step(a)) {
            // The cancel leaves the periods at 1 and 2: this pass runs with A = 1.
            out.cancelled = true;
            a = 1;
        }
        rows.push_back(a);
        for (int b = out.bounds.bmax; b >= a + 1; --b) {
            const AveragingSettings settings{a, b, job.kind};
            calculateGraph(job.series, job.window, settings, points);
            const float r = runEngine(points, job.window, settings, job.params).value;
            matrix.set(a, b, r);
            matrix.set(b, a, r);
        }
    }
    rankPairs(matrix, rows, out.bounds.bmax, out);
    return out;
}

OptimiserOutcome findProfits(const OptimiserJob& job, ResultMatrix& matrix, const OuterStepFn& step, int threads)
{
    OptimiserOutcome out;
    const OptimiserBounds bounds = optimiserBounds(job.window);
    out.bounds = bounds;
    if (job.window.empty() || job.window.last >= int(job.series.size()))
        return out;
    const int F = job.window.first;
    const int E = job.window.last;
    const int last = E - F; // offsets 0..last
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));

    // Prices from the start (an average reaches back before F), and each
    // period's average over the window, computed once for all pairs.
    std::vector<float> prices(size_t(E) + 1);
    for (int j = 0; j <= E; ++j)
        prices[size_t(j)] = std::fabs(job.series[size_t(j)]);
    const size_t stride = size_t(last) + 1;
    const int bmax = std::max(bounds.bmax, 1);
    std::vector<float> columns(stride * size_t(bmax + 1), 0.0f);
    {
        std::atomic<int> next{2};
        onThreads(std::min(threads, std::max(1, bmax - 1)), [&] {
            for (int n = next++; n <= bmax; n = next++) {
                float* col = columns.data() + stride * size_t(n);
                computeAverage([&](int j) { return prices[size_t(j)]; },
                               [&](int j) -> float& { return col[j - F]; }, n, F, E, job.kind);
            }
        });
    }
    const float* p = prices.data() + F;
    auto column = [&](int n) { return n == 1 ? p : columns.data() + stride * size_t(n); };

    auto row = [&](int a) {
        for (int b = bounds.bmax; b >= a + 1; --b) {
            int start = averageStart(b, F);
            if (start == 0)
                start = 1;
            const float r = pairValue(p, column(a), column(b), start - F, last, E, job.params);
            matrix.set(a, b, r);
            matrix.set(b, a, r);
        }
    };

    std::mutex claim;
    int nextRow = bounds.amax;
    int cancelledAt = 0;
    onThreads(std::min(threads, std::max(1, bounds.amax)), [&] {
        for (;;) {
            int a;
            {
                std::lock_guard<std::mutex> lock(claim);
                if (out.cancelled || nextRow < 1)
                    return;
                a = nextRow--;
                if (step && !step(a)) {
                    out.cancelled = true;
                    cancelledAt = a;
                    return;
                }
            }
            row(a);
        }
    });

    std::vector<int> rows;
    for (int a = bounds.amax; a >= 1 && a > cancelledAt; --a)
        rows.push_back(a);
    if (out.cancelled) {
        row(1);
        rows.push_back(1);
    }
    rankPairs(matrix, rows, bounds.bmax, out);
    return out;
}

} // namespace trendmill
