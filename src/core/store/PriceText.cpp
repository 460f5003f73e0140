#include "store/PriceText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace trendmill {

const char* const kQuarterGlyphs[3] = {"\xC2\xBC", "\xC2\xBD", "\xC2\xBE"};

// |x| rounded to at most 7 significant digits and at most 2 decimals, half
// away from zero, working on the exact decimal expansion of the value; always
// written with two decimals.
static std::string fixedTwoDecimals(double ax, char sep)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.40f", ax);
    std::string s(buf);
    size_t dot = s.find('.');
    std::string intPart = s.substr(0, dot);
    std::string frac = s.substr(dot + 1);
    // Significant digits before the point.
    size_t lead = intPart.find_first_not_of('0');
    int intDigits = lead == std::string::npos ? 0 : int(intPart.size() - lead);
    int decimals = 2;
    if (intDigits > 5)
        decimals = intDigits >= 7 ? 0 : 7 - intDigits;
    // Digits kept, as one number, and the first digit dropped.
    std::string kept = intPart + frac.substr(0, size_t(decimals));
    bool roundUp = frac[size_t(decimals)] >= '5';
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9') {
            kept[size_t(i)] = '0';
            --i;
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            kept[size_t(i)]++;
    }
    std::string ip = kept.substr(0, kept.size() - size_t(decimals));
    std::string fp = kept.substr(kept.size() - size_t(decimals));
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    while (fp.size() < 2)
        fp += '0';
    return ip + sep + fp;
}

std::string formatPrice(float x, char decimalSeparator)
{
    double v = x;
    if (std::trunc(v) == v) {
        if (v == 0)
            return "0";
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    double four = 4.0 * v;
    if (std::trunc(four) != four) {
        std::string body = fixedTwoDecimals(std::fabs(v), decimalSeparator);
        // A negative value that rounds to zero loses its sign.
        bool allZero = true;
        for (char ch : body)
            if (ch >= '1' && ch <= '9')
                allZero = false;
        return (v < 0 && !allZero ? "-" : "") + body;
    }
    double a = std::fabs(v);
    double ip = std::trunc(a);
    int q = int(std::nearbyint((a - ip) * 4));
    std::string glyph = kQuarterGlyphs[q - 1];
    if (a >= 1) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", std::trunc(v));
        return buf + glyph;
    }
    return (v < 0 ? "-" : "") + glyph;
}

std::string twoDigits(int n)
{
    if (n < 10)
        return "0" + std::to_string(n);
    return std::to_string(n);
}

std::optional<float> parsePriceText(std::string_view text, char decimalSeparator)
{
    std::string s(text);
    double extra = 0;
    for (int q = 0; q < 3; ++q) {
        std::string g = kQuarterGlyphs[q];
        if (s.size() >= g.size() && s.compare(s.size() - g.size(), g.size(), g) == 0) {
            s.erase(s.size() - g.size());
            extra = (q + 1) * 0.25;
            break;
        }
    }
    // A glyph alone stands for its fraction.
    if (s.empty() || s == "-" || s == "+") {
        if (extra == 0)
            return std::nullopt;
        return float(s == "-" ? -extra : extra);
    }
    for (char& ch : s) {
        if (ch == decimalSeparator)
            ch = '.';
        else if (ch == '.' && decimalSeparator != '.')
            return std::nullopt;
    }
    for (char ch : s)
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+'))
            return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v))
        return std::nullopt;
    // The glyph continues the number away from zero: -3¼ is -3.25.
    v += (v < 0 || (v == 0 && s[0] == '-')) ? -extra : extra;
    return float(v);
}

} // namespace trendmill
