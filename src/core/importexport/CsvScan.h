#pragma once

#include "common/RegularFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trendmill {

// The longest line an import file may have (without its line end). Real price
// files have lines of well under a hundred characters.
constexpr size_t kMaxCsvLine = 16 * 1024;

// Where the bytes of an import file come from, a piece at a time.
class CsvSource {
  public:
    virtual ~CsvSource() = default;
    // Up to n bytes into dst: the number read, 0 at the end, -1 on an error.
    virtual long read(char* dst, size_t n) = 0;
    // The size, when it is known beforehand (a hint only); 0 otherwise.
    virtual uint64_t sizeHint() const { return 0; }
    // Back to the first byte; false when that is not possible.
    virtual bool rewind() = 0;
};

// A text already in memory.
class CsvTextSource : public CsvSource {
  public:
    explicit CsvTextSource(std::string_view text) : m_text(text) {}
    long read(char* dst, size_t n) override;
    uint64_t sizeHint() const override { return m_text.size(); }
    bool rewind() override
    {
        m_pos = 0;
        return true;
    }

  private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// A file read from the disk, when it is a regular file (a FIFO or a device
// under the name is never waited for), as far as the size it had when opened.
class CsvFileSource : public CsvSource {
  public:
    // False when it is not a regular file or cannot be opened.
    bool open(const std::filesystem::path& file);
    long read(char* dst, size_t n) override { return m_file.read(dst, n); }
    uint64_t sizeHint() const override { return m_file.size(); }
    bool rewind() override { return open(m_path); }

  private:
    std::filesystem::path m_path;
    RegularFile m_file;
};

// One line of a CSV text, with the places of its commas.
struct CsvLine {
    static constexpr size_t npos = std::string_view::npos;

    std::string_view text; // without its line feed and a carriage return just before it
    size_t number = 0;     // 1 for the first line of the file
    bool capitalC = false; // the line holds a "C" (only looked for when asked)

    // Offset in text of comma k (0: the first), or npos.
    size_t comma(size_t k) const
    {
        if (text.size() > 64)
            return commaFar(k);
        uint64_t m = commas;
        for (size_t i = 0; i < k && m; ++i)
            m &= m - 1;
        return m ? size_t(__builtin_ctzll(m)) : npos;
    }
    // Offsets of the last comma and of the one before it, or npos.
    size_t lastComma() const
    {
        if (text.size() > 64)
            return text.rfind(',');
        return commas ? size_t(63 - __builtin_clzll(commas)) : npos;
    }
    size_t commaBeforeLast() const
    {
        if (text.size() > 64) {
            const size_t last = text.rfind(',');
            return last == npos || last == 0 ? npos : text.rfind(',', last - 1);
        }
        const uint64_t m = commas & ~(commas ? uint64_t(1) << (63 - __builtin_clzll(commas)) : 0);
        return m ? size_t(63 - __builtin_clzll(m)) : npos;
    }
    // The field after comma k up to the next comma or the line's end (comma k must be there).
    std::string_view fieldAfterComma(size_t k) const
    {
        const size_t start = comma(k) + 1;
        const size_t next = comma(k + 1);
        return text.substr(start, (next == npos ? text.size() : next) - start);
    }

    uint64_t commas = 0; // one bit per comma, when the line is no longer than 64 bytes

  private:
    size_t commaFar(size_t k) const;
};

enum class CsvScanEnd {
    Done,        // every line was handed over
    Stopped,     // the line handler asked to stop
    NotText,     // a NUL byte: not a text file
    LineTooLong, // a line longer than kMaxCsvLine
    ReadError,   // the source failed
};

// What a reader of lines tells the scanner.
enum class CsvTake {
    On,      // on to the next lines
    Stop,    // no further lines are wanted
    TooLong, // a line longer than kMaxCsvLine
};

// The lines of the text that are there to be taken: those whose line feed
// lies before `end`, from the one at `pos` on. A reader moves `pos` past the
// lines it takes (and `number` with it). The 64 bytes after any byte before
// `end` may be read (those after the text are never of use).
struct CsvWindow {
    const char* text = nullptr;
    size_t pos = 0;
    size_t end = 0;
    size_t number = 1; // of the line at `pos`, the first of the file being 1
};

// Reads the text a piece at a time and finds its lines, without copying a
// line: a line that runs over the end of a piece is moved to the front of the
// buffer, which is never larger than a piece and the longest line. A leading
// UTF-8 byte order mark is passed over. Lines end with a line feed; a carriage
// return before it is not part of the line; text after the last line feed is
// a line of its own. A NUL byte makes the text no text: the scan stops before
// the line that holds it (and before the others whose line feed falls in the
// same block of 64 bytes, counted from the first byte after the mark).
class CsvScanner {
  public:
    explicit CsvScanner(CsvSource& source, bool findCapitalC = false);
    ~CsvScanner();

    // The lines a window at a time, to onWindow(CsvWindow&) which returns a
    // CsvTake: lines found by the reader, those it does not read itself
    // handed over with takeLine.
    template <class OnWindow> CsvScanEnd scanWindows(OnWindow&& onWindow);

    // The line at p, with n bytes up to its line feed, to onLine(const CsvLine&).
    template <class OnLine> CsvTake takeLine(const char* p, size_t n, size_t number, OnLine& onLine);

    // Whether lines are to tell if they hold a "C" (CsvLine::capitalC) from here on.
    void findCapitalC(bool on) { m_findC = on; }

  private:
    // The commas (and "C"s) of the line at p.
    void describe(const char* p, size_t size);
    void refill(); // m_ended at the end of the source or on an error (m_failed)

    CsvSource& m_source;
    bool m_findC;
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_filled = 0;          // bytes in the buffer
    size_t m_lineStart = 0;       // where the current line starts
    size_t m_number = 1;          // the current line's number
    uint64_t m_offset = 0;        // where the buffer starts in the text
    uint64_t m_blocksFrom = 0;    // where the first block of 64 bytes starts in the text
    size_t m_nulBlock = SIZE_MAX; // where the block with the first NUL byte starts in the buffer
    bool m_atStart = true;
    bool m_ended = false;
    bool m_failed = false;
    CsvLine m_line;
};

#if defined(__SSE2__)
namespace csvscan {
// One bit per byte of 64 that equals c.
inline uint64_t bytesEqual(__m128i v0, __m128i v1, __m128i v2, __m128i v3, char c)
{
    const __m128i x = _mm_set1_epi8(c);
    return uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, x)))) |
           uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, x)))) << 16 |
           uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v2, x)))) << 32 |
           uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v3, x)))) << 48;
}
inline __m128i load16(const char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
} // namespace csvscan
#endif

namespace csvscan {
// One bit per byte of the 64 bytes at p that equals c.
inline uint64_t bytesEqual(const char* p, char c)
{
#if defined(__SSE2__)
    return bytesEqual(load16(p), load16(p + 16), load16(p + 32), load16(p + 48), c);
#else
    uint64_t m = 0;
    for (int k = 0; k < 64; ++k)
        m |= p[k] == c ? uint64_t(1) << k : 0;
    return m;
#endif
}
// The line feeds and the commas of the 64 bytes at p, one bit each.
inline void feedsAndCommas(const char* p, uint64_t& feeds, uint64_t& commas)
{
#if defined(__SSE2__)
    const __m128i v0 = load16(p), v1 = load16(p + 16), v2 = load16(p + 32), v3 = load16(p + 48);
    feeds = bytesEqual(v0, v1, v2, v3, '\n');
    commas = bytesEqual(v0, v1, v2, v3, ',');
#else
    feeds = bytesEqual(p, '\n');
    commas = bytesEqual(p, ',');
#endif
}
} // namespace csvscan

inline __attribute__((always_inline)) void CsvScanner::describe(const char* p, size_t size)
{
    // Lines of real files are short: their commas in one mask. A longer line
    // is looked through when a comma is asked for.
    m_line.commas = 0;
    if (size <= 64) {
        m_line.commas = csvscan::bytesEqual(p, ',');
        if (size < 64)
            m_line.commas &= (uint64_t(1) << size) - 1;
    }
    m_line.capitalC = m_findC && std::memchr(p, 'C', size) != nullptr;
}

template <class OnLine> CsvTake CsvScanner::takeLine(const char* p, size_t n, size_t number, OnLine& onLine)
{
    size_t size = n;
    if (size > 0 && p[size - 1] == '\r')
        --size;
    if (size > kMaxCsvLine)
        return CsvTake::TooLong;
    describe(p, size);
    m_line.text = std::string_view(p, size);
    m_line.number = number;
    return onLine(static_cast<const CsvLine&>(m_line)) ? CsvTake::On : CsvTake::Stop;
}

template <class OnWindow> CsvScanEnd CsvScanner::scanWindows(OnWindow&& onWindow)
{
    for (;;) {
        // A byte order mark is looked for once its three bytes are there.
        if (!m_atStart || m_ended) {
            CsvWindow w{m_buffer.get(), m_lineStart, std::min(m_filled, m_nulBlock), m_number};
            if (w.end > w.pos) {
                const CsvTake r = onWindow(w);
                if (r != CsvTake::On)
                    return r == CsvTake::Stop ? CsvScanEnd::Stopped : CsvScanEnd::LineTooLong;
                m_lineStart = w.pos;
                m_number = w.number;
            }
            if (m_nulBlock != SIZE_MAX)
                return CsvScanEnd::NotText;
            if (m_filled - m_lineStart > kMaxCsvLine + 64)
                return CsvScanEnd::LineTooLong; // the line so far is already too long
            if (m_ended)
                return m_failed ? CsvScanEnd::ReadError : CsvScanEnd::Done;
        }
        refill();
    }
}

} // namespace trendmill
