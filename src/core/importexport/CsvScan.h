#pragma once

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
// under the name is never waited for).
class CsvFileSource : public CsvSource {
  public:
    CsvFileSource() = default;
    ~CsvFileSource() override;
    CsvFileSource(const CsvFileSource&) = delete;
    CsvFileSource& operator=(const CsvFileSource&) = delete;
    // False when it is not a regular file or cannot be opened.
    bool open(const std::filesystem::path& file);
    long read(char* dst, size_t n) override;
    uint64_t sizeHint() const override { return m_size; }
    bool rewind() override;

  private:
    int m_fd = -1;
    uint64_t m_size = 0;
};

// One line of a CSV text, with the places of its commas.
struct CsvLine {
    std::string_view text; // without its line feed and a carriage return just before it
    size_t number = 0;     // 1 for the first line of the file
    size_t commas = 0;     // how many commas the line holds
    static constexpr size_t kKept = 8;
    uint32_t comma[kKept] = {}; // offsets in text of the first commas (up to kKept)
    uint32_t last = 0;          // offset of the last comma, and of the one before it (when there are)
    uint32_t beforeLast = 0;
    bool capitalC = false; // the line holds a "C" (only looked for when asked)

    // The field after comma k (0: the first comma) up to the next comma, or the line's end.
    std::string_view fieldAfterComma(size_t k) const;
};

enum class CsvScanEnd {
    Done,        // every line was handed over
    Stopped,     // the line handler asked to stop
    NotText,     // a NUL byte: not a text file (found in the first piece that holds one)
    LineTooLong, // a line longer than kMaxCsvLine
    ReadError,   // the source failed
};

// Finds the lines of the text and the commas in them in one pass, 64 bytes at
// a time (with the NUL bytes that make it no text), without copying a line:
// a line that runs over the end of a piece is moved to the front of the
// buffer, which is never larger than a piece and the longest line. A leading
// UTF-8 byte order mark is passed over. Lines end with a line feed; a carriage
// return before it is not part of the line; text after the last line feed is
// a line of its own. onLine(const CsvLine&) returns false to stop.
class CsvScanner {
  public:
    explicit CsvScanner(CsvSource& source, bool findCapitalC = false);
    ~CsvScanner();
    template <class OnLine> CsvScanEnd scan(OnLine&& onLine);
    // Whether lines are to tell if they hold a "C" (CsvLine::capitalC) from here on.
    void findCapitalC(bool on) { m_findC = on; }

  private:
    struct Masks {
        uint64_t lineFeed, comma, nul, capitalC;
    };
    Masks masksAt(const char* p) const;
    bool refill(); // false at the end of the source or on an error (m_failed)
    void startLine(size_t at);

    CsvSource& m_source;
    bool m_findC;
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_filled = 0;    // bytes in the buffer
    size_t m_scanned = 0;   // bytes looked at
    size_t m_lineStart = 0; // where the current line starts
    bool m_atStart = true;
    bool m_ended = false;
    bool m_failed = false;
    CsvLine m_line;
};

inline CsvScanner::Masks CsvScanner::masksAt(const char* p) const
{
    Masks m{};
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), comma = _mm_set1_epi8(','), zero = _mm_setzero_si128();
    const __m128i c = _mm_set1_epi8('C');
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        m.lineFeed |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << (16 * k);
        m.comma |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma)))) << (16 * k);
        m.nul |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))) << (16 * k);
        if (m_findC)
            m.capitalC |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))) << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
        const uint64_t bit = uint64_t(1) << k;
        m.lineFeed |= p[k] == '\n' ? bit : 0;
        m.comma |= p[k] == ',' ? bit : 0;
        m.nul |= p[k] == '\0' ? bit : 0;
        m.capitalC |= m_findC && p[k] == 'C' ? bit : 0;
    }
#endif
    return m;
}

template <class OnLine> CsvScanEnd CsvScanner::scan(OnLine&& onLine)
{
    for (;;) {
        // Whole blocks of 64 bytes while there are; the last, shorter one at the end.
        while (m_scanned < m_filled && (m_ended || m_filled - m_scanned >= 64)) {
            const size_t left = m_filled - m_scanned;
            Masks m = masksAt(m_buffer.get() + m_scanned);
            if (left < 64) {
                const uint64_t valid = (uint64_t(1) << left) - 1;
                m.lineFeed &= valid;
                m.comma &= valid;
                m.nul &= valid;
                m.capitalC &= valid;
            }
            if (m.nul)
                return CsvScanEnd::NotText;
            uint64_t marks = m.lineFeed | m.comma;
            while (marks) {
                const unsigned bit = unsigned(__builtin_ctzll(marks));
                marks &= marks - 1;
                const size_t at = m_scanned + bit;
                if ((m.lineFeed >> bit) & 1) {
                    // The line ends: the "C"s up to here are its own.
                    const uint64_t upTo = bit == 63 ? ~uint64_t(0) : (uint64_t(2) << bit) - 1;
                    m_line.capitalC = m_line.capitalC || (m.capitalC & upTo) != 0;
                    m.capitalC &= ~upTo;
                    size_t end = at;
                    if (end > m_lineStart && m_buffer[end - 1] == '\r')
                        --end;
                    m_line.text = std::string_view(m_buffer.get() + m_lineStart, end - m_lineStart);
                    if (m_line.text.size() > kMaxCsvLine)
                        return CsvScanEnd::LineTooLong;
                    if (!onLine(static_cast<const CsvLine&>(m_line)))
                        return CsvScanEnd::Stopped;
                    startLine(at + 1);
                } else {
                    const uint32_t offset = uint32_t(at - m_lineStart);
                    if (m_line.commas < CsvLine::kKept)
                        m_line.comma[m_line.commas] = offset;
                    m_line.beforeLast = m_line.last;
                    m_line.last = offset;
                    ++m_line.commas;
                }
            }
            m_line.capitalC = m_line.capitalC || m.capitalC != 0;
            m_scanned += left < 64 ? left : 64;
            if (m_scanned > m_lineStart && m_scanned - m_lineStart > kMaxCsvLine + 64)
                return CsvScanEnd::LineTooLong;
        }
        if (m_ended) {
            if (m_failed)
                return CsvScanEnd::ReadError;
            if (m_lineStart < m_filled) {
                size_t end = m_filled;
                if (m_buffer[end - 1] == '\r')
                    --end;
                m_line.text = std::string_view(m_buffer.get() + m_lineStart, end - m_lineStart);
                if (m_line.text.size() > kMaxCsvLine)
                    return CsvScanEnd::LineTooLong;
                if (!onLine(static_cast<const CsvLine&>(m_line)))
                    return CsvScanEnd::Stopped;
            }
            return CsvScanEnd::Done;
        }
        refill();
    }
}

} // namespace trendmill
