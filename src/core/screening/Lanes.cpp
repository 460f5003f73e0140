#include "screening/Lanes.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TRENDMILL_X86_LEVELS 1
#include <immintrin.h>
#endif

// Vectors pass between inlined helpers only; their calling convention does not matter.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
// The compiler's own AVX-512 conversions start from an undefined register.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace trendmill {

namespace {

constexpr int kPieces = 4;
// Elements taken in per block: each lane's next K prices are copied side by
// side into a small buffer, which the steps then read a piece at a time.
constexpr size_t K = kLaneBlock;
// How far ahead of a block each lane's prices are fetched into the cache.
constexpr size_t kPrefetchAhead = 128;

#define TRENDMILL_EACH_PIECE _Pragma("GCC unroll 4") for (int q = 0; q < kPieces; ++q)

namespace plain {
// Copies K elements from s of eight series into eight columns of a block
// buffer (rows `stride` apart), one price at a time: the levels without a
// register of eight floats.
inline void copyEight(const float* const* series, size_t s, float* to, size_t stride)
{
    for (int j = 0; j < 8; ++j) {
        const float* from = series[j] + s;
        __builtin_prefetch(from + kPrefetchAhead);
        for (size_t k = 0; k < K; ++k)
            to[k * stride + size_t(j)] = from[k];
    }
}
} // namespace plain

#if defined(TRENDMILL_X86_LEVELS)

// Each level compiles the same kernels for its own instructions; only the
// conversions between float and double are written out, as single
// instructions (the compiler splits them otherwise).
namespace generic {
constexpr int N = 2;
using VF = __m128; // the lower two lanes
using VD = __m128d;
inline VD set1(double v)
{
    return _mm_set1_pd(v);
}
inline VF loadNarrow(const float* p)
{
    double two;
    std::memcpy(&two, p, sizeof two);
    return _mm_and_ps(_mm_castpd_ps(_mm_set_sd(two)), _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}
inline VD widen(VF v)
{
    return _mm_cvtps_pd(v);
}
inline VD stored(VD v)
{
    return _mm_cvtps_pd(_mm_cvtpd_ps(v));
}
using VR = __m128;
constexpr int R = 4;
inline VR setRange(float v)
{
    return _mm_set1_ps(v);
}
inline VR loadRange(const float* p)
{
    return _mm_and_ps(_mm_loadu_ps(p), _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}
inline VR higher(VR v, VR h)
{
    return _mm_max_ps(v, h);
}
inline VR lowerPositive(VR v, VR l)
{
    const VR positive = _mm_cmpgt_ps(v, _mm_setzero_ps());
    const VR none = _mm_set1_ps(INFINITY);
    return _mm_min_ps(_mm_or_ps(_mm_and_ps(positive, v), _mm_andnot_ps(positive, none)), l);
}
// The running low of a scan kept as is; the top as a bit pattern, the
// largest of the magnitudes' patterns (an infinity's and a NaN's above every
// number's).
inline VR keepLow(VR l)
{
    return l;
}
inline VR keptLow(VR k)
{
    return k;
}
inline VR lowerKept(VR v, VR k)
{
    return lowerPositive(v, k);
}
inline VR higherBits(VR v, VR t)
{
    const __m128i a = _mm_castps_si128(v), b = _mm_castps_si128(t), take = _mm_cmpgt_epi32(a, b);
    return _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(take, a), _mm_andnot_si128(take, b)));
}
using plain::copyEight;
inline VD lesser(VD x, VD y)
{
    return _mm_min_pd(x, y);
}
inline VD greater(VD x, VD y)
{
    return _mm_max_pd(x, y);
}
inline VD mulAdd(VD a, VD b, VD c)
{
    return a * b + c;
}
#include "screening/LanesKernel.inc"
} // namespace generic

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
constexpr int N = 4;
using VF = __m128;
using VD = __m256d;
inline VD set1(double v)
{
    return _mm256_set1_pd(v);
}
inline VF loadNarrow(const float* p)
{
    return _mm_and_ps(_mm_loadu_ps(p), _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}
inline VD widen(VF v)
{
    return _mm256_cvtps_pd(v);
}
inline VD stored(VD v)
{
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(v));
}
using VR = __m256;
constexpr int R = 8;
inline VR setRange(float v)
{
    return _mm256_set1_ps(v);
}
inline VR loadRange(const float* p)
{
    return _mm256_and_ps(_mm256_loadu_ps(p), _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
}
inline VR higher(VR v, VR h)
{
    return _mm256_max_ps(v, h);
}
inline VR lowerPositive(VR v, VR l)
{
    const VR positive = _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GT_OQ);
    return _mm256_min_ps(_mm256_blendv_ps(_mm256_set1_ps(INFINITY), v, positive), l);
}
// The running low of a scan kept as its bit pattern less one: then, as
// unsigned numbers, a zero's is the largest and the lowest positive price's
// the least (an infinity's and a NaN's above every number's).
inline VR keepLow(VR l)
{
    return _mm256_castsi256_ps(_mm256_sub_epi32(_mm256_castps_si256(l), _mm256_set1_epi32(1)));
}
inline VR keptLow(VR k)
{
    return _mm256_castsi256_ps(_mm256_add_epi32(_mm256_castps_si256(k), _mm256_set1_epi32(1)));
}
inline VR lowerKept(VR v, VR k)
{
    return _mm256_castsi256_ps(_mm256_min_epu32(_mm256_castps_si256(keepLow(v)), _mm256_castps_si256(k)));
}
inline VR higherBits(VR v, VR t)
{
    return _mm256_castsi256_ps(_mm256_max_epi32(_mm256_castps_si256(v), _mm256_castps_si256(t)));
}
// Copies K elements from s of eight series into eight columns of a block
// buffer (rows `stride` apart): loaded four at a time, two series to a
// register, and turned round in registers.
inline void copyEight(const float* const* series, size_t s, float* to, size_t stride)
{
    static_assert(K == 8);
    __m256 r[8];
    for (int i = 0; i < 4; ++i) {
        const float* x = series[i] + s;
        const float* y = series[i + 4] + s;
        __builtin_prefetch(x + kPrefetchAhead);
        __builtin_prefetch(y + kPrefetchAhead);
        // Row i: elements 0..3 of series i and of series i + 4; row i + 4: elements 4..7.
        r[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(x)), _mm_loadu_ps(y), 1);
        r[i + 4] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(x + 4)), _mm_loadu_ps(y + 4), 1);
    }
    for (int h = 0; h < 2; ++h) {
        const __m256* x = r + 4 * h;
        const __m256 t0 = _mm256_unpacklo_ps(x[0], x[1]), t1 = _mm256_unpackhi_ps(x[0], x[1]);
        const __m256 t2 = _mm256_unpacklo_ps(x[2], x[3]), t3 = _mm256_unpackhi_ps(x[2], x[3]);
        float* row = to + size_t(4 * h) * stride;
        _mm256_storeu_ps(row, _mm256_shuffle_ps(t0, t2, 0x44));
        _mm256_storeu_ps(row + stride, _mm256_shuffle_ps(t0, t2, 0xEE));
        _mm256_storeu_ps(row + 2 * stride, _mm256_shuffle_ps(t1, t3, 0x44));
        _mm256_storeu_ps(row + 3 * stride, _mm256_shuffle_ps(t1, t3, 0xEE));
    }
}
inline VD lesser(VD x, VD y)
{
    return _mm256_min_pd(x, y);
}
inline VD greater(VD x, VD y)
{
    return _mm256_max_pd(x, y);
}
inline VD mulAdd(VD a, VD b, VD c)
{
    return a * b + c;
}
#include "screening/LanesKernel.inc"
} // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512dq,avx512bw"))), apply_to = function)
#else
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512dq,avx512bw")
#endif
namespace avx512 {
constexpr int N = 8;
using VF = __m256;
using VD = __m512d;
inline VD set1(double v)
{
    return _mm512_set1_pd(v);
}
inline VF loadNarrow(const float* p)
{
    return _mm256_and_ps(_mm256_loadu_ps(p), _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
}
inline VD widen(VF v)
{
    return _mm512_cvtps_pd(v);
}
inline VD stored(VD v)
{
    return _mm512_cvtps_pd(_mm512_cvtpd_ps(v));
}
using VR = __m512;
constexpr int R = 16;
inline VR setRange(float v)
{
    return _mm512_set1_ps(v);
}
inline VR loadRange(const float* p)
{
    return _mm512_and_ps(_mm512_loadu_ps(p), _mm512_castsi512_ps(_mm512_set1_epi32(0x7FFFFFFF)));
}
inline VR higher(VR v, VR h)
{
    return _mm512_max_ps(v, h);
}
inline VR lowerPositive(VR v, VR l)
{
    const __mmask16 positive = _mm512_cmp_ps_mask(v, _mm512_setzero_ps(), _CMP_GT_OQ);
    return _mm512_min_ps(_mm512_mask_blend_ps(positive, _mm512_set1_ps(INFINITY), v), l);
}
// The running low of a scan kept as its bit pattern less one (see avx2).
inline VR keepLow(VR l)
{
    return _mm512_castsi512_ps(_mm512_sub_epi32(_mm512_castps_si512(l), _mm512_set1_epi32(1)));
}
inline VR keptLow(VR k)
{
    return _mm512_castsi512_ps(_mm512_add_epi32(_mm512_castps_si512(k), _mm512_set1_epi32(1)));
}
inline VR lowerKept(VR v, VR k)
{
    return _mm512_castsi512_ps(_mm512_min_epu32(_mm512_castps_si512(keepLow(v)), _mm512_castps_si512(k)));
}
inline VR higherBits(VR v, VR t)
{
    return _mm512_castsi512_ps(_mm512_max_epi32(_mm512_castps_si512(v), _mm512_castps_si512(t)));
}
using avx2::copyEight;
inline VD lesser(VD x, VD y)
{
    return _mm512_min_pd(x, y);
}
inline VD greater(VD x, VD y)
{
    return _mm512_max_pd(x, y);
}
// a b + c for the weighted sums, fused where the level has it (their
// bound holds either way).
inline VD mulAdd(VD a, VD b, VD c)
{
    return _mm512_fmadd_pd(a, b, c);
}
#include "screening/LanesKernel.inc"
} // namespace avx512
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else // not x86-64: the compiler's own vectors

namespace generic {
constexpr int N = 4;
typedef float VF __attribute__((vector_size(16)));
typedef uint32_t VU __attribute__((vector_size(16)));
typedef double VD __attribute__((vector_size(32)));
inline VD set1(double v)
{
    return VD{} + v;
}
inline VF loadNarrow(const float* p)
{
    VF raw;
    std::memcpy(&raw, p, sizeof raw);
    return VF(VU(raw) & 0x7FFFFFFFu);
}
inline VD widen(VF v)
{
    return __builtin_convertvector(v, VD);
}
inline VD stored(VD v)
{
    return __builtin_convertvector(__builtin_convertvector(v, VF), VD);
}
using VR = VF;
constexpr int R = 4;
typedef int32_t VI __attribute__((vector_size(16)));
inline VR setRange(float v)
{
    return VR{} + v;
}
inline VR loadRange(const float* p)
{
    return loadNarrow(p);
}
inline VR higher(VR v, VR h)
{
    const VI take = v > h;
    return VR((VI(v) & take) | (VI(h) & ~take));
}
inline VR lowerPositive(VR v, VR l)
{
    const VI take = (v > 0) & (v < l);
    return VR((VI(v) & take) | (VI(l) & ~take));
}
inline VR keepLow(VR l)
{
    return l;
}
inline VR keptLow(VR k)
{
    return k;
}
inline VR lowerKept(VR v, VR k)
{
    return lowerPositive(v, k);
}
inline VR higherBits(VR v, VR t)
{
    const VI take = VI(v) > VI(t);
    return VR((VI(v) & take) | (VI(t) & ~take));
}
using plain::copyEight;
inline VD lesser(VD x, VD y)
{
    const auto take = x < y;
    return take ? x : y;
}
inline VD greater(VD x, VD y)
{
    const auto take = x > y;
    return take ? x : y;
}
inline VD mulAdd(VD a, VD b, VD c)
{
    return a * b + c;
}
#include "screening/LanesKernel.inc"
} // namespace generic

#endif

} // namespace

// `return level::call` for the vector level's own namespace: its kernels, or
// the generic ones where it has none.
#if defined(TRENDMILL_X86_LEVELS)
#define TRENDMILL_AT_LEVEL(level, call)                                                                                \
    switch (level) {                                                                                                   \
    case VectorLevel::Avx512:                                                                                          \
        return avx512::call;                                                                                           \
    case VectorLevel::Avx2:                                                                                            \
        return avx2::call;                                                                                             \
    default:                                                                                                           \
        return generic::call;                                                                                          \
    }
#else
#define TRENDMILL_AT_LEVEL(level, call) return generic::call;
#endif

PriceRange priceRange(VectorLevel level, const float* p, size_t n, PriceRange start)
{
    if (level == VectorLevel::Scalar) {
        PriceRange r = start;
        for (size_t i = 0; i < n; ++i) {
            const float v = std::fabs(p[i]);
            r.high = v > r.high ? v : r.high;
            r.low = v > 0 && v < r.low ? v : r.low;
        }
        return r;
    }
    TRENDMILL_AT_LEVEL(level, range(p, n, start))
}

PriceTop priceTop(VectorLevel level, const float* p, size_t n, PriceRange* range)
{
    if (level == VectorLevel::Scalar) {
        PriceTop t;
        for (size_t i = 0; i < n; ++i) {
            const float v = std::fabs(p[i]);
            t.finite = t.finite && std::isfinite(v);
            t.high = v > t.high ? v : t.high;
        }
        if (!t.finite)
            t.high = 0;
        if (range)
            *range = priceRange(level, p, n, *range);
        return t;
    }
    TRENDMILL_AT_LEVEL(level, top(p, n, range))
}

WeightedSums weightedSums(VectorLevel level, const float* p, const double* first, const double* second, size_t k)
{
    if (level == VectorLevel::Scalar) {
        WeightedSums r;
        for (size_t i = 0; i < k; ++i) {
            const double v = std::fabs(double(p[i]));
            r.first += v * first[i];
            r.second += v * second[i];
        }
        return r;
    }
    TRENDMILL_AT_LEVEL(level, weighted(p, first, second, k))
}

int laneCount(VectorLevel level)
{
    if (level == VectorLevel::Scalar)
        return 1;
    TRENDMILL_AT_LEVEL(level, W)
}

void emaLanes(VectorLevel level, const EmaLaneJob& job)
{
    TRENDMILL_AT_LEVEL(level, ema(job))
}

void emaWindowLanes(VectorLevel level, const EmaWindowLaneJob& job)
{
    TRENDMILL_AT_LEVEL(level, emaWindow(job))
}

void walkBackLanes(VectorLevel level, const WalkBackLaneJob& job)
{
    TRENDMILL_AT_LEVEL(level, walkBack(job))
}

#undef TRENDMILL_AT_LEVEL

} // namespace trendmill
