#include "importexport/CsvText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

namespace trendmill {

bool LineReader::next(std::string_view& line)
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

bool readWholeFile(const std::filesystem::path& file, std::string& out)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    out.resize(size_t(size));
    in.seekg(0);
    if (size > 0 && !in.read(out.data(), size))
        return false;
    return true;
}

bool looksLikeText(std::string_view bytes) { return std::memchr(bytes.data(), 0, bytes.size()) == nullptr; }

std::string_view withoutByteOrderMark(std::string_view text)
{
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.remove_prefix(3);
    return text;
}

float parseCsvPrice(std::string_view field)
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
