/*
 * Builds and takes apart short strings. The functions keep no state and read through views; those
 * that return text give a fresh string, so the result doesn't depend on the caller's buffer. Case
 * mapping shifts plain ASCII letters and leaves other bytes as they are, while number conversion
 * goes through charconv, which ignores the locale.
 */
#include "common/Text.h"

#include <cctype>
#include <charconv>

namespace trendmill {

std::string trimRight(std::string_view s, char c)
{
    size_t n = s.size();
    while (n > 0 && s[n - 1] == c)
        --n;
    return std::string(s.substr(0, n));
}

std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    // isspace takes an unsigned char value or EOF; a negative char passed directly would be
    // undefined behaviour.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string toUpper(std::string_view s)
{
    std::string r(s);
    for (char& ch : r)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return r;
}

std::string toLower(std::string_view s)
{
    std::string r(s);
    for (char& ch : r)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return r;
}

std::string removeChar(std::string_view s, char c)
{
    std::string r;
    r.reserve(s.size());
    for (char ch : s)
        if (ch != c)
            r += ch;
    return r;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    // An empty pattern is found at every position without moving pos on, so the loop below would
    // never end.
    if (from.empty())
        return std::string(s);
    std::string r;
    size_t pos = 0;
    for (;;) {
        size_t hit = s.find(from, pos);
        if (hit == std::string_view::npos)
            break;
        r.append(s.substr(pos, hit - pos));
        r.append(to);
        // Goes on after the match, and inserted text is not searched again: "aaa" with "aa" to "b"
        // gives "ba".
        pos = hit + from.size();
    }
    r.append(s.substr(pos));
    return r;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep)
{
    std::string r;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            r.append(sep);
        r.append(parts[i]);
    }
    return r;
}

std::vector<std::string> split(std::string_view s, char sep)
{
    std::vector<std::string> r;
    size_t start = 0;
    for (;;) {
        size_t hit = s.find(sep, start);
        // The rest is a field even when empty: "a," gives "a" and "", and an empty text gives one
        // empty field.
        if (hit == std::string_view::npos) {
            r.emplace_back(s.substr(start));
            return r;
        }
        r.emplace_back(s.substr(start, hit - start));
        start = hit + 1;
    }
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    // The size check comes first, since the subtraction would wrap round for a suffix longer than
    // s.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string shortestFloat(float v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating NUL; res.ptr marks the end.
    return std::string(buf, res.ptr);
}

bool parseInt(std::string_view s, long& out)
{
    if (s.empty())
        return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // from_chars reads a minus but not a plus.
    if (*b == '+')
        ++b;
    auto res = std::from_chars(b, e, out);
    // On "12x" the result is false, yet out already holds 12; callers must not count on out being
    // unchanged.
    return res.ec == std::errc() && res.ptr == e;
}

} // namespace trendmill
