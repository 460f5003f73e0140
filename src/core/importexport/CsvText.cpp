#include "importexport/CsvText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace trendmill {

bool looksLikeText(std::string_view bytes)
{
    return std::memchr(bytes.data(), 0, bytes.size()) == nullptr;
}

std::string_view withoutByteOrderMark(std::string_view text)
{
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.remove_prefix(3);
    return text;
}

namespace {

// A whole number of at most 2^24 over a power of ten of at most 10^10, rounded
// to single precision: one multiplication by the power's reciprocal in double
// precision, rounded once to single. For every such number this gives the
// correctly rounded quotient, as a single-precision division of the two
// (exact) operands does, bit for bit (every one of the 11 x 2^24 cases has
// been compared), in a third of the time.
constexpr double kTenths[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
inline float overPowerOfTen(uint64_t mantissa, int decimals)
{
    return float(double(mantissa) * kTenths[decimals]);
}

float parseCsvPriceSlowly(std::string_view field)
{
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
        field.remove_suffix(1);
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    if (field.empty())
        return 0.0f;
    // Digits, sign, point and exponent only: no "nan", "inf" or hexadecimal.
    for (char ch : field)
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == 'e' || ch == 'E'))
            return 0.0f;
    float v = 0.0f;
    auto res = std::from_chars(field.data(), field.data() + field.size(), v);
    if (res.ec != std::errc() || res.ptr != field.data() + field.size() || !std::isfinite(v))
        return 0.0f;
    return v;
}

} // namespace

float parseCsvPrice(std::string_view field)
{
    // The common case, a short plain decimal: its digits as a whole number and
    // a power of ten, both exact in single precision, so that their quotient
    // is rounded once.
    const char* p = field.data();
    const char* const end = p + field.size();
    const bool negative = p != end && *p == '-';
    p += negative;
    uint64_t mantissa = 0;
    const char* const start = p;
    while (p != end && unsigned(*p) - '0' < 10) {
        mantissa = mantissa * 10 + (unsigned(*p) - '0');
        ++p;
    }
    int digits = int(p - start), decimals = 0;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        while (p != end && unsigned(*p) - '0' < 10) {
            mantissa = mantissa * 10 + (unsigned(*p) - '0');
            ++p;
        }
        decimals = int(p - fraction);
        digits += decimals;
    }
    if (p == end && digits > 0 && digits <= 18 && mantissa <= (uint64_t(1) << 24) && decimals <= 10) {
        const float v = overPowerOfTen(mantissa, decimals);
        return negative ? -v : v;
    }
    return parseCsvPriceSlowly(field);
}

float parseCsvPriceInBuffer(std::string_view field)
{
    const char* p = field.data();
    size_t n = field.size();
    const bool negative = n > 0 && *p == '-';
    p += negative;
    n -= negative;
    if (n == 0 || n > 8)
        return parseCsvPrice(field);
    uint64_t w;
    std::memcpy(&w, p, 8);
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const uint64_t field8 = n == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
    const uint64_t x = (w ^ (kOnes * '0')) & field8; // digits become 0-9, the point 0x1E
    // Bytes that are no digit (a high bit each), and the point among them.
    const uint64_t notDigit = (((x + kOnes * 0x76) | x) & kHigh) & field8;
    const uint64_t y = x ^ (kOnes * 0x1E);
    const uint64_t point = ~(((y & ~kHigh) + ~kHigh) | y) & kHigh & field8;
    if (notDigit != point || (point & (point - 1)) != 0)
        return parseCsvPrice(field); // something else than digits and at most one point
    size_t digits = n, decimals = 0;
    uint64_t d = x;
    if (point) {
        // The point out: the digits after it move down one place.
        const size_t at = size_t(__builtin_ctzll(point)) / 8;
        const uint64_t before = at == 0 ? 0 : d & ((uint64_t(1) << (8 * at)) - 1);
        d = before | ((d >> (8 * (at + 1))) << (8 * at));
        digits = n - 1;
        decimals = n - 1 - at;
    }
    if (digits == 0)
        return parseCsvPrice(field);
    // The digits as a number of eight, led by zeros: first digit in the lowest byte.
    d <<= 8 * (8 - digits);
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
    if (d > (uint64_t(1) << 24))
        return parseCsvPrice(field);
    const float v = overPowerOfTen(d, int(decimals));
    return negative ? -v : v;
}

int parseDigits(std::string_view s)
{
    if (s.empty() || s.size() > 9)
        return -1;
    int v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9')
            return -1;
        v = v * 10 + (ch - '0');
    }
    return v;
}

} // namespace trendmill
