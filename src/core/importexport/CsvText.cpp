/*
 * Checks and converts the text of CSV fields. Prices take a fast path for short plain decimals and
 * fall back to from_chars for the rest; a field that is no finite number gives 0, the same as a
 * written zero. Whole numbers without a sign are read by parseDigits, which reports failure as -1.
 */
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
    // The view still points into the caller's bytes, which must outlive it.
    return text;
}

namespace {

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
    // Requires the whole field to be used up: "1-2" passes the character check, but from_chars
    // stops after the 1, so the result is 0.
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
    // Characters below '0' wrap round to huge unsigned values, so one comparison tests both ends
    // of the range.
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
    // Up to 18 digits cannot overflow 64 bits, so the mantissa can be trusted once digits is
    // checked. Whole numbers up to 2^24 are exact in a float, and so is 10^10, as 5^10 is 9765625.
    // "-12.50" gives 1250 with 2 decimals, hence -12.5; "1234567.89" has mantissa 123456789, above
    // 16777216, and goes the slow way.
    if (p == end && digits > 0 && digits <= 18 && mantissa <= (uint64_t(1) << 24) && decimals <= 10) {
        const float v = csvtext::overPowerOfTen(mantissa, decimals);
        return negative ? -v : v;
    }
    return parseCsvPriceSlowly(field);
}

int parseDigits(std::string_view s)
{
    // Nine digits give at most 999999999, which fits an int; leading zeros count towards the nine.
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
