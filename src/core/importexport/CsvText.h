#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trendmill {

// Walks the lines of a text. A line ends with a line feed; a carriage return
// just before it is not part of the line; text after the last line feed is a
// line of its own, so a file whose last line has no line feed loses nothing.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : m_text(text) {}
    // The next line, or false at the end of the text.
    bool next(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        const char* begin = m_text.data() + m_pos;
        const size_t left = m_text.size() - m_pos;
        const void* lf = std::memchr(begin, '\n', left);
        size_t len = lf ? size_t(static_cast<const char*>(lf) - begin) : left;
        m_pos += lf ? len + 1 : len;
        if (len > 0 && begin[len - 1] == '\r')
            --len;
        line = std::string_view(begin, len);
        return true;
    }

  private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// Text files only: no NUL byte anywhere.
bool looksLikeText(std::string_view bytes);

// The text without a leading UTF-8 byte order mark.
std::string_view withoutByteOrderMark(std::string_view text);

// A price field: a decimal number with "." as the decimal separator, rounded to
// single precision. Anything that is not a finite number gives 0.
float parseCsvPrice(std::string_view field);

namespace csvtext {

// A whole number of at most 2^24 over a power of ten of at most 10^10, rounded
// to single precision: one multiplication by the power's reciprocal in double
// precision, rounded once to single. For every such number this gives the
// correctly rounded quotient, as a single-precision division of the two
// (exact) operands does, bit for bit (every one of the 11 x 2^24 cases has
// been compared), in a third of the time.
inline constexpr double kTenths[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
inline float overPowerOfTen(uint64_t mantissa, int decimals)
{
#if defined(__SSE2__)
    // The same with instructions that write whole registers: a conversion
    // that writes only the low lane waits for the register's last value, which
    // would chain the prices of a file one after another. The mantissa becomes
    // a double exactly by taking 2^52 away from 2^52 + mantissa.
    constexpr uint64_t kTwo52 = 0x4330000000000000ull;
    const __m128d m = _mm_sub_pd(_mm_castsi128_pd(_mm_cvtsi64_si128(int64_t(kTwo52 | mantissa))),
                                 _mm_castsi128_pd(_mm_cvtsi64_si128(int64_t(kTwo52))));
    return _mm_cvtss_f32(_mm_cvtpd_ps(_mm_mul_pd(m, _mm_set1_pd(kTenths[decimals]))));
#else
    return float(double(mantissa) * kTenths[decimals]);
#endif
}

// A price of the usual form, one to five digits, the point and two decimals,
// from the 8 bytes that end with it (the point then always at the same place)
// and its length without a sign; false when it is not of that form. The same
// value as readPrice gives, bit for bit.
inline __attribute__((always_inline)) bool readCentsAt(uint64_t tail, size_t size, float& out)
{
    if (size - 4 > 4)
        return false;
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    // Digits become 0-9 and the point 0; the bytes before the field 0 as well.
    // The field's bytes (the highest `size`), from a table rather than a shift by a variable amount.
    static constexpr uint64_t kField[9] = {0,
                                           0xFF00000000000000ull,
                                           0xFFFF000000000000ull,
                                           0xFFFFFF0000000000ull,
                                           0xFFFFFFFF00000000ull,
                                           0xFFFFFFFFFF000000ull,
                                           0xFFFFFFFFFFFF0000ull,
                                           0xFFFFFFFFFFFFFF00ull,
                                           0xFFFFFFFFFFFFFFFFull};
    const uint64_t d = (tail ^ (kOnes * '0') ^ (uint64_t('.' ^ '0') << 40)) & kField[size];
    if (((((d + kOnes * 0x76) | d) & kHigh) | (d & (uint64_t(0xFF) << 40))) != 0)
        return false;
    // The point out: the places before it move up one. At most seven digits:
    // exact in single precision.
    uint64_t v = ((d << 8) & 0x0000FFFFFFFFFF00ull) | (d & 0xFFFF000000000000ull);
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
    v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
    out = overPowerOfTen(v, 2);
    return true;
}

} // namespace csvtext

// A price field taken from a buffer that may be read up to 8 bytes past the
// field's start whatever its length (the import's line buffer), to be read
// later with readPrice: a plain decimal of up to 8 characters is kept as its
// 8 bytes and read 8 bytes at a time. Prices taken from many lines and read
// in one loop afterwards are read side by side.
struct PendingPrice {
    uint64_t bytes = 0;    // the field's first 8 bytes after a minus sign
    uint8_t size = 0;      // the field's length without the sign; 0: `ready` is the price
    bool negative = false; // a minus sign before them
    float ready = 0;
};

inline PendingPrice takePrice(std::string_view field)
{
    PendingPrice r;
    const char* p = field.data();
    size_t n = field.size();
    r.negative = n > 0 && *p == '-';
    p += r.negative;
    n -= r.negative;
    if (n == 0 || n > 8) {
        r.ready = parseCsvPrice(field);
        return r;
    }
    std::memcpy(&r.bytes, p, 8);
    r.size = uint8_t(n);
    return r;
}

namespace csvtext {
// The field again, for what the 8-byte reading does not take.
inline float readPriceSlowly(const PendingPrice& r)
{
    char field[9];
    field[0] = '-';
    std::memcpy(field + r.negative, &r.bytes, r.size);
    return parseCsvPrice(std::string_view(field, size_t(r.size) + r.negative));
}
} // namespace csvtext

inline __attribute__((always_inline)) float readPrice(const PendingPrice& r)
{
    if (r.size == 0)
        return r.ready;
    const uint64_t w = r.bytes;
    const size_t n = r.size;
    // The usual form first: the field moved to the top of 8 bytes ends there.
    if (float cents; n >= 4 && csvtext::readCentsAt(w << (64 - 8 * n), n, cents))
        return r.negative ? -cents : cents;
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const uint64_t field8 = n == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
    const uint64_t x = (w ^ (kOnes * '0')) & field8; // digits become 0-9, the point 0x1E
    // Bytes that are no digit (a high bit each), and the point among them.
    const uint64_t notDigit = (((x + kOnes * 0x76) | x) & kHigh) & field8;
    const uint64_t y = x ^ (kOnes * 0x1E);
    const uint64_t point = ~(((y & ~kHigh) + ~kHigh) | y) & kHigh & field8;
    if (notDigit != point || (point & (point - 1)) != 0)
        return csvtext::readPriceSlowly(r); // something else than digits and at most one point
    size_t digits = n, decimals = 0;
    uint64_t d = x;
    if (point) {
        // The point out: the digits after it move down one place.
        const size_t at = size_t(__builtin_ctzll(point)) / 8;
        const uint64_t before = at == 0 ? 0 : d & ((uint64_t(1) << (8 * at)) - 1);
        const uint64_t after = at == 7 ? 0 : (d >> (8 * (at + 1))) << (8 * at); // a shift by 64 is undefined
        d = before | after;
        digits = n - 1;
        decimals = n - 1 - at;
    }
    if (digits == 0)
        return csvtext::readPriceSlowly(r);
    // The digits as a number of eight, led by zeros: first digit in the lowest byte.
    d <<= 8 * (8 - digits);
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
    if (d > (uint64_t(1) << 24))
        return csvtext::readPriceSlowly(r);
    const float v = csvtext::overPowerOfTen(d, int(decimals));
    return r.negative ? -v : v;
}

// The same at once.
inline float parseCsvPriceInBuffer(std::string_view field)
{
    return readPrice(takePrice(field));
}

// One to nine decimal digits and nothing else: their value; otherwise -1.
int parseDigits(std::string_view s);

} // namespace trendmill
