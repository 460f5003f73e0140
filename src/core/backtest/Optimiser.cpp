#include "backtest/Optimiser.h"

#include "backtest/TradeBook.h"
#include "charting/AverageKernel.h"
#include "charting/GraphPoints.h"
#include "common/Parallel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
// Eight-lane compares where the processor has them, chosen when the program runs.
#define TRENDMILL_WIDE_MASKS 1
#include <immintrin.h>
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

// Where one column of a pair lies below and above the other, one bit per
// offset: lt bit k is x[k] < y[k], gt bit k is x[k] > y[k] (equal values set
// neither, so they never cross). Built in one pass over both columns; the
// walk then jumps from crossing to crossing.
#if defined(__SSE2__)
// Four comparison results (all ones or zero per lane) as 16 bits, lane order kept.
inline unsigned bits16(__m128 c0, __m128 c1, __m128 c2, __m128 c3)
{
    const __m128i a = _mm_packs_epi32(_mm_castps_si128(c0), _mm_castps_si128(c1));
    const __m128i b = _mm_packs_epi32(_mm_castps_si128(c2), _mm_castps_si128(c3));
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
}

// Whole 64-offset words of both masks from offset k up to fullEnd (both multiples of 64).
void maskWords(const float* x, const float* y, int k, int fullEnd, uint64_t* lt, uint64_t* gt)
{
    for (; k < fullEnd; k += 64) {
        uint64_t l = 0, g = 0;
        for (int q = 0; q < 4; ++q) {
            const float* xs = x + k + 16 * q;
            const float* ys = y + k + 16 * q;
            const __m128 x0 = _mm_loadu_ps(xs), x1 = _mm_loadu_ps(xs + 4);
            const __m128 x2 = _mm_loadu_ps(xs + 8), x3 = _mm_loadu_ps(xs + 12);
            const __m128 y0 = _mm_loadu_ps(ys), y1 = _mm_loadu_ps(ys + 4);
            const __m128 y2 = _mm_loadu_ps(ys + 8), y3 = _mm_loadu_ps(ys + 12);
            l |=
                uint64_t(bits16(_mm_cmplt_ps(x0, y0), _mm_cmplt_ps(x1, y1), _mm_cmplt_ps(x2, y2), _mm_cmplt_ps(x3, y3)))
                << (16 * q);
            g |=
                uint64_t(bits16(_mm_cmplt_ps(y0, x0), _mm_cmplt_ps(y1, x1), _mm_cmplt_ps(y2, x2), _mm_cmplt_ps(y3, x3)))
                << (16 * q);
        }
        lt[k >> 6] = l;
        gt[k >> 6] = g;
    }
}
#endif

#if defined(TRENDMILL_WIDE_MASKS)
// Eight comparison results of four 8-lane compares as 32 bits, lane order kept.
__attribute__((target("avx2"))) inline unsigned bits32(__m256 c0, __m256 c1, __m256 c2, __m256 c3)
{
    const __m256i a = _mm256_packs_epi32(_mm256_castps_si256(c0), _mm256_castps_si256(c1));
    const __m256i b = _mm256_packs_epi32(_mm256_castps_si256(c2), _mm256_castps_si256(c3));
    // The packs work within 128-bit halves: put the 4-lane groups back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    return unsigned(_mm256_movemask_epi8(_mm256_permutevar8x32_epi32(_mm256_packs_epi16(a, b), order)));
}

// The same words with 8-lane compares. Ordered, quiet compares answer exactly
// as the scalar < and > do, also for a NaN.
__attribute__((target("avx2"))) void maskWordsWide(const float* x, const float* y, int k, int fullEnd, uint64_t* lt,
                                                   uint64_t* gt)
{
    for (; k < fullEnd; k += 64) {
        uint64_t l = 0, g = 0;
        for (int q = 0; q < 2; ++q) {
            const float* xs = x + k + 32 * q;
            const float* ys = y + k + 32 * q;
            const __m256 x0 = _mm256_loadu_ps(xs), x1 = _mm256_loadu_ps(xs + 8);
            const __m256 x2 = _mm256_loadu_ps(xs + 16), x3 = _mm256_loadu_ps(xs + 24);
            const __m256 y0 = _mm256_loadu_ps(ys), y1 = _mm256_loadu_ps(ys + 8);
            const __m256 y2 = _mm256_loadu_ps(ys + 16), y3 = _mm256_loadu_ps(ys + 24);
            l |= uint64_t(bits32(_mm256_cmp_ps(x0, y0, _CMP_LT_OQ), _mm256_cmp_ps(x1, y1, _CMP_LT_OQ),
                                 _mm256_cmp_ps(x2, y2, _CMP_LT_OQ), _mm256_cmp_ps(x3, y3, _CMP_LT_OQ)))
                 << (32 * q);
            g |= uint64_t(bits32(_mm256_cmp_ps(x0, y0, _CMP_GT_OQ), _mm256_cmp_ps(x1, y1, _CMP_GT_OQ),
                                 _mm256_cmp_ps(x2, y2, _CMP_GT_OQ), _mm256_cmp_ps(x3, y3, _CMP_GT_OQ)))
                 << (32 * q);
        }
        lt[k >> 6] = l;
        gt[k >> 6] = g;
    }
}
#endif

// Where one column of a pair lies below and above the other, one bit per
// offset: lt bit k is x[k] < y[k], gt bit k is x[k] > y[k] (equal values set
// neither, so they never cross). Built in one pass over both columns; the
// walk then jumps from crossing to crossing.
class CrossMasks {
  public:
    explicit CrossMasks(bool wide) : m_wide(wide) {}

    // x and y must be readable up to the end of the 64-offset word that holds `last`.
    void build(const float* x, const float* y, int from, int last)
    {
        const size_t words = size_t(last) / 64 + 1;
        if (m_lt.size() < words) {
            m_lt.resize(words);
            m_gt.resize(words);
        }
        m_lastWord = int(words) - 1;
        m_last = last;
        int k = from & ~63;
        const int end = int(words) * 64;
#if defined(TRENDMILL_WIDE_MASKS)
        if (m_wide && k < end) {
            maskWordsWide(x, y, k, end, m_lt.data(), m_gt.data());
            k = end;
        }
#endif
#if defined(__SSE2__)
        if (k < end) {
            maskWords(x, y, k, end, m_lt.data(), m_gt.data());
            k = end;
        }
#endif
        for (; k < end; k += 64) {
            uint64_t lt = 0, gt = 0;
            for (int t = 0; t < 64; ++t) {
                lt |= uint64_t(x[k + t] < y[k + t]) << t;
                gt |= uint64_t(x[k + t] > y[k + t]) << t;
            }
            m_lt[size_t(k >> 6)] = lt;
            m_gt[size_t(k >> 6)] = gt;
        }
        // Nothing past the window's end crosses.
        const uint64_t keep = ~uint64_t(0) >> (63 - (last & 63));
        m_lt[size_t(m_lastWord)] &= keep;
        m_gt[size_t(m_lastWord)] &= keep;
    }

    // First offset from `from` on where x < y (downward) or x > y, or last + 1.
    int next(bool downward, int from) const
    {
        if (from > m_last)
            return m_last + 1;
        const std::vector<uint64_t>& bits = downward ? m_lt : m_gt;
        int w = from >> 6;
        uint64_t word = bits[size_t(w)] & (~uint64_t(0) << (from & 63));
        while (word == 0) {
            if (++w > m_lastWord)
                return m_last + 1;
            word = bits[size_t(w)];
        }
        return (w << 6) + std::countr_zero(word);
    }

  private:
    bool m_wide;
    std::vector<uint64_t> m_lt;
    std::vector<uint64_t> m_gt;
    int m_lastWord = 0;
    int m_last = 0;
};

// The engine walk of one pair over columns that hold the window F..E at
// offsets 0..last: the same decisions as the step-by-step walk, taken at the
// crossings only.
float pairValue(const float* p, const float* x, const float* y, int start, int last, int lastPosition,
                const EngineParams& params, CrossMasks& masks)
{
    TradeBook book(params, lastPosition);
    int i = start;
    if (i < last) {
        masks.build(x, y, i + 1, last);
        auto price = [p](int k) { return p[k]; };
        bool above = x[i] > y[i];
        int entry = -1;
        for (;;) {
            i = masks.next(above, i + 1);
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

OptimiserOutcome findProfits(const OptimiserJob& job, ResultMatrix& matrix, const OuterStepFn& step, int threads,
                             bool wideCompares)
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
        threads = coreCount();

    // Prices from the start (an average reaches back before F), and each
    // period's average over the window, computed once for all pairs.
    std::vector<float> prices(size_t(E) + 1);
    for (int j = 0; j <= E; ++j)
        prices[size_t(j)] = std::fabs(job.series[size_t(j)]);
    // Columns padded to whole 64-offset words, so the crossing masks need no
    // scalar tail; column 1 is the price itself.
    const size_t stride = (size_t(last) / 64 + 1) * 64;
    const int bmax = std::max(bounds.bmax, 1);
    std::vector<float> columns(stride * size_t(bmax + 1), 0.0f);
    for (int j = F; j <= E; ++j)
        columns[stride + size_t(j - F)] = prices[size_t(j)];
    {
        std::atomic<int> next{2};
        onThreads(std::min(threads, std::max(1, bmax - 1)), [&] {
            for (int n = next++; n <= bmax; n = next++) {
                float* col = columns.data() + stride * size_t(n);
                computeAverage([&](int j) { return prices[size_t(j)]; }, [&](int j) -> float& { return col[j - F]; }, n,
                               F, E, job.kind);
            }
        });
    }
    const float* p = columns.data() + stride;
    auto column = [&](int n) { return columns.data() + stride * size_t(n); };

    auto row = [&](int a, CrossMasks& masks) {
        for (int b = bounds.bmax; b >= a + 1; --b) {
            int start = averageStart(b, F);
            if (start == 0)
                start = 1;
            // Only this row's own cells: the mirrored cells of neighbouring
            // rows share cache lines, so they are filled after the threads end.
            matrix.set(a, b, pairValue(p, column(a), column(b), start - F, last, E, job.params, masks));
        }
    };

    std::mutex claim;
    int nextRow = bounds.amax;
    int cancelledAt = 0;
#if defined(TRENDMILL_WIDE_MASKS)
    const bool wide = wideCompares && __builtin_cpu_supports("avx2");
#else
    const bool wide = false;
#endif
    onThreads(std::min(threads, std::max(1, bounds.amax)), [&] {
        CrossMasks masks(wide);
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
            row(a, masks);
        }
    });

    std::vector<int> rows;
    for (int a = bounds.amax; a >= 1 && a > cancelledAt; --a)
        rows.push_back(a);
    if (out.cancelled) {
        CrossMasks masks(wide);
        row(1, masks);
        rows.push_back(1);
    }
    for (int a : rows)
        for (int b = bounds.bmax; b >= a + 1; --b)
            matrix.set(b, a, matrix.at(a, b));
    rankPairs(matrix, rows, bounds.bmax, out);
    return out;
}

} // namespace trendmill
