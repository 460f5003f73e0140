/*
 * Turns numbers into report text and typed text back into numbers. The money path rounds by hand
 * on a string of decimal digits, so the first dropped digit alone decides whether to round up, and
 * it falls back to an exponent when the whole part is too long. Percentages reuse that path, while
 * parsing rebuilds the input in one fixed form before converting it.
 */
#include "backtest/ReportText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace trendmill {

namespace {

// Adds one unit in the last place of a string of decimal digits.
void incrementDigits(std::string& digits)
{
    // Carries through trailing nines; when all digits are nines the string grows by one, as 999
    // becomes 1000.
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[size_t(i)] == '9') {
        digits[size_t(i)] = '0';
        --i;
    }
    if (i < 0)
        digits.insert(digits.begin(), '1');
    else
        digits[size_t(i)]++;
}

std::string exponentForm(double a, bool negative, char sep)
{
    // Seven significant digits, trailing zeros dropped.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6e", a);
    std::string s(buf);
    size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    int exponent = std::stoi(s.substr(e + 1));
    // 10000000 prints as 1.000000e+07; dropping the zeros and then the bare point leaves 1E7.
    while (!mant.empty() && mant.back() == '0')
        mant.pop_back();
    if (!mant.empty() && mant.back() == '.')
        mant.pop_back();
    for (char& c : mant)
        if (c == '.')
            c = sep;
    return (negative ? "-" : "") + mant + "E" + std::to_string(exponent);
}

} // namespace

std::string moneyText(double value, char sep)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    const bool negative = std::signbit(value);
    const double a = std::fabs(value);
    // The exact decimal expansion of the value.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.80f", a);
    std::string s(buf);
    const size_t dot = s.find('.');
    std::string intPart = s.substr(0, dot);
    const std::string frac = s.substr(dot + 1);
    const size_t lead = intPart.find_first_not_of('0');
    const int intDigits = lead == std::string::npos ? 0 : int(intPart.size() - lead);
    if (intDigits > 7)
        return exponentForm(a, negative, sep);
    // From six whole digits on, the decimals give way to keep seven digits in all: 123456.78 keeps
    // one decimal, rounds to 123456.8 and is later padded to 123456.80.
    const int decimals = intDigits <= 5 ? 2 : 7 - intDigits;
    std::string kept = intPart + frac.substr(0, size_t(decimals));
    if (frac[size_t(decimals)] >= '5')
        incrementDigits(kept);
    // Counting from the end keeps the split right when a carry has lengthened the string, as when
    // 99.996 becomes 100.00.
    std::string ip = kept.substr(0, kept.size() - size_t(decimals));
    std::string fp = kept.substr(kept.size() - size_t(decimals));
    const size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    if (ip.size() > 7) // rounding carried into an eighth digit
        return exponentForm(a, negative, sep);
    while (fp.size() < 2)
        fp += '0';
    // A small negative such as -0.001 rounds to 0.00 and must not show a minus sign.
    const bool zero = ip == "0" && fp.find_first_not_of('0') == std::string::npos;
    return (negative && !zero ? "-" : "") + ip + sep + fp;
}

std::string percentText(double value, char sep)
{
    return moneyText(value * 100.0, sep) + "%";
}

std::string dayCountText(int days)
{
    return std::to_string(days) + (days == 1 ? " day" : " days");
}

std::optional<double> parseDecimal(std::string_view text, char sep)
{
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    // Collects the number without its sign and with a point as separator, because std::from_chars
    // takes no leading plus and expects a point.
    std::string s;
    size_t i = b;
    bool negative = false;
    if (i < e && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int digits = 0;
    while (i < e && text[i] >= '0' && text[i] <= '9') {
        s += text[i++];
        ++digits;
    }
    if (i < e && text[i] == sep) {
        s += '.';
        ++i;
        while (i < e && text[i] >= '0' && text[i] <= '9') {
            s += text[i++];
            ++digits;
        }
    }
    // Digits on either side of the separator are enough, so .5 and 5. pass but a lone separator
    // does not.
    if (digits == 0)
        return std::nullopt;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        s += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-'))
            s += text[i++];
        int expDigits = 0;
        while (i < e && text[i] >= '0' && text[i] <= '9') {
            s += text[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != e)
        return std::nullopt;
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // An exponent that is too large, as in 1e999, is reported through ec and yields nothing.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

} // namespace trendmill
