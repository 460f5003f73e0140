#include "importexport/CsvText.h"

#include "common/RegularFile.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace trendmill {

bool readWholeFile(const std::filesystem::path& file, std::string& out)
{
    return readRegularFile(file, UINT64_MAX, out) == FileReadStatus::Ok;
}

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

// Powers of ten that a float holds exactly.
constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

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
    // a power of ten, both exact in single precision, so that one division
    // rounds correctly.
    const char* p = field.data();
    const char* const end = p + field.size();
    const bool negative = p != end && *p == '-';
    p += negative;
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; p != end; ++p) {
        const unsigned d = unsigned(*p) - '0';
        if (d < 10) {
            mantissa = mantissa * 10 + d;
            ++digits;
            decimals += point;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (p == end && digits > 0 && digits <= 18 && mantissa <= (uint64_t(1) << 24) && decimals <= 10) {
        const float v = float(mantissa) / kPowersOfTen[decimals];
        return negative ? -v : v;
    }
    return parseCsvPriceSlowly(field);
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
