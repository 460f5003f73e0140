#pragma once

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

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

// The same for a field in a buffer that may be read up to 8 bytes past the
// field's start whatever its length (the import's line buffer): a plain
// decimal of up to 8 characters is read 8 bytes at a time.
float parseCsvPriceInBuffer(std::string_view field);

// One to nine decimal digits and nothing else: their value; otherwise -1.
int parseDigits(std::string_view s);

} // namespace trendmill
