#include "importexport/OneDayFile.h"

#include "common/Text.h"
#include "importexport/CsvScan.h"
#include "importexport/CsvText.h"
#include "store/Codes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trendmill {

namespace {

// Whether the text holds the word, letter case ignored (ASCII).
bool holdsIgnoringCase(std::string_view text, std::string_view word)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < word.size() && lower(text[i + k]) == word[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

// Bytes asked of the source at a time.
constexpr size_t kPiece = 128 * 1024;
// Room after the bytes: a line's first 32 bytes and a price's 8 are read whole.
constexpr size_t kSlack = 64;
// The longest symbol kept after the first: a longer one than a code never becomes one.
constexpr size_t kKeptSymbol = size_t(kCodeWidth) + 1;

// A kept line while the file is read: its symbol in the symbol buffer, its price to read.
struct Kept {
    uint32_t at, size;
    PendingPrice price; // read with the others at the end, side by side
};

// What a file is read with, kept on the thread from one file to the next: a
// buffer allocated afresh for every file would have its pages faulted in
// again every time, which costs more than reading the file. The buffer is
// never larger than a piece and the longest line; the line lists give back
// what a very large file made them take.
struct Scratch {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    std::vector<char> symbols;
    std::vector<Kept> kept;

    char* buffer(size_t size)
    {
        if (capacity < size) {
            bytes.reset(new char[size + kSlack]()); // zeros: the bytes after the last are read, never used
            capacity = size;
        }
        return bytes.get();
    }
    void trim()
    {
        constexpr size_t kKeepLines = size_t(1) << 16;
        if (kept.capacity() > kKeepLines) {
            std::vector<Kept>().swap(kept);
            std::vector<char>().swap(symbols);
        }
    }
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

#if defined(__SSE2__)
inline __m128i load16(const char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline uint32_t bytesEqual(__m128i a, __m128i b, char c)
{
    const __m128i x = _mm_set1_epi8(c);
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, x))) | uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, x))) << 16;
}
#endif

// The lines of a one-day file, taken from a buffer as they come.
class LineTaker {
  public:
    LineTaker(Scratch& s, OneDayFile& out) : m_kept(s.kept), m_symbols(s.symbols), m_out(out) { m_kept.clear(); }

    enum class Result { On, NotOneDay }; // NotOneDay: a line of fewer than three fields, or too long

    // The whole lines in [*start, end) of buf (whose kSlack bytes after `end`
    // may be read); *start moves past them. At the end of the file, what is
    // left is a line too.
    Result take(const char* buf, size_t& start, size_t end, bool atEnd)
    {
        size_t pos = start;
        while (pos < end) {
            const char* p = buf + pos;
            const size_t left = end - pos;
#if defined(__SSE2__)
            if (!m_first) {
                // Most lines end within their first 32 bytes: the line feed,
                // the commas and the symbol's bytes from one look at them.
                const __m128i a = load16(p), b = load16(p + 16);
                uint32_t feeds = bytesEqual(a, b, '\n');
                if (left < 32)
                    feeds &= (uint32_t(1) << left) - 1;
                if (feeds) {
                    const size_t lf = size_t(__builtin_ctz(feeds));
                    const size_t size = lf > 0 && p[lf - 1] == '\r' ? lf - 1 : lf;
                    if (size > 0) {
                        const uint32_t commas = bytesEqual(a, b, ',') & ((uint32_t(1) << lf) - 1);
                        if ((commas & (commas - 1)) == 0)
                            return Result::NotOneDay;
                        const size_t first = size_t(__builtin_ctz(commas));
                        const size_t last = size_t(31 - __builtin_clz(commas));
                        const size_t beforeLast = size_t(31 - __builtin_clz(commas & ~(uint32_t(1) << last)));
                        bool showable;
                        if (first <= 16) {
                            const uint32_t in = (uint32_t(1) << first) - 1;
                            const __m128i control =
                                _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(a, _mm_set1_epi8(0x1F)), a),
                                             _mm_cmpeq_epi8(a, _mm_set1_epi8(0x7F)));
                            const uint32_t spaces = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(' '))));
                            showable = (uint32_t(_mm_movemask_epi8(control)) & in) == 0 && (spaces & in) != in;
                        } else {
                            showable = isShowableShareCode(std::string_view(p, first));
                        }
                        if (showable)
                            keep(p, first, p + beforeLast + 1, last - beforeLast - 1);
                        else
                            m_out.refusedLines.push_back(m_number);
                    }
                    ++m_number;
                    pos += lf + 1;
                    continue;
                }
            }
#endif
            const void* feed = std::memchr(p, '\n', left);
            if (!feed && !atEnd)
                break;
            const size_t lf = feed ? size_t(static_cast<const char*>(feed) - p) : left;
            size_t size = lf > 0 && p[lf - 1] == '\r' ? lf - 1 : lf;
            if (size > kMaxCsvLine)
                return Result::NotOneDay;
            if (!line(std::string_view(p, size)))
                return Result::NotOneDay;
            ++m_number;
            pos += feed ? lf + 1 : lf;
        }
        start = pos;
        return Result::On;
    }

    // Into the file: the lines, their symbols and prices.
    ImportParse finish()
    {
        m_out.symbols.assign(m_symbols.begin(), m_symbols.begin() + std::ptrdiff_t(m_used));
        m_out.lines.reserve(m_kept.size());
        const char* symbols = m_out.symbols.data();
        for (const Kept& kept : m_kept)
            m_out.lines.push_back({std::string_view(symbols + kept.at, kept.size), readPrice(kept.price)});
        return m_out.lines.empty() ? ImportParse::Empty : ImportParse::Ok;
    }

  private:
    // A line the quick way does not take: the first, a long one, the last
    // one of the file. False when it makes the file no one-day file.
    bool line(std::string_view text)
    {
        if (m_first) {
            m_first = false;
            if (holdsIgnoringCase(text, "date"))
                return true; // the header
        }
        if (text.empty())
            return true;
        const size_t first = text.find(','), last = text.rfind(',');
        if (first == std::string_view::npos || first == last)
            return false; // fewer than three fields
        const size_t beforeLast = text.rfind(',', last - 1);
        const std::string_view symbol = text.substr(0, first);
        if (!isShowableShareCode(symbol))
            m_out.refusedLines.push_back(m_number);
        else
            keep(symbol.data(), symbol.size(), text.data() + beforeLast + 1, last - beforeLast - 1);
        return true;
    }

    // Keeps a line's symbol (only the first whole: it tells the file's
    // suffix) and its price field (which may be read 8 bytes on). The symbol
    // goes in with 16 bytes at a time where it fits in them.
    __attribute__((always_inline)) void keep(const char* symbol, size_t size, const char* price, size_t priceSize)
    {
        if (!m_kept.empty() && size > kKeptSymbol)
            size = kKeptSymbol;
        if (m_used + size + 16 > m_symbols.size())
            m_symbols.resize(std::max(2 * m_symbols.size(), m_used + size + 16 + 4096));
        char* to = m_symbols.data() + m_used;
        if (size <= 16)
            std::memcpy(to, symbol, 16);
        else
            std::memcpy(to, symbol, size);
        // In place: a line put together elsewhere and copied in whole would
        // wait on the stores of its parts.
        Kept& k = m_kept.emplace_back();
        k.at = uint32_t(m_used);
        k.size = uint32_t(size);
        k.price = takePrice(std::string_view(price, priceSize));
        m_used += size;
    }

    std::vector<Kept>& m_kept;
    std::vector<char>& m_symbols; // its first m_used bytes are the symbols
    size_t m_used = 0;
    OneDayFile& m_out;
    size_t m_number = 1; // of the line at hand, the first of the file being 1
    bool m_first = true;
};

} // namespace

ImportParse parseOneDayFile(std::string_view text, OneDayFile& out)
{
    CsvTextSource source(text);
    return parseOneDayFile(source, out);
}

ImportParse parseOneDayFile(CsvSource& source, OneDayFile& out)
{
    out = OneDayFile();
    Scratch& s = scratch();
    // Enough for a whole piece after the longest unfinished line; a smaller
    // file needs no more than its own size.
    const uint64_t hint = source.sizeHint();
    const size_t piece = hint > 0 && hint < kPiece ? size_t(hint) + kSlack : kPiece;
    const size_t capacity = piece + kMaxCsvLine + 4 * kSlack;
    char* buf = s.buffer(capacity);
    LineTaker taker(s, out);
    size_t filled = 0, start = 0;
    bool atStart = true;
    auto fail = [&](ImportParse result) {
        out = OneDayFile();
        s.trim();
        return result;
    };
    for (;;) {
        // The unfinished line moves to the front of the buffer.
        if (start > 0) {
            std::memmove(buf, buf + start, filled - start);
            filled -= start;
            start = 0;
        }
        const long n = source.read(buf + filled, capacity - filled);
        if (n > 0) {
            // A NUL byte anywhere: no text file.
            if (std::memchr(buf + filled, 0, size_t(n)))
                return fail(ImportParse::NotRecognized);
            filled += size_t(n);
            if (atStart && filled >= 3 && std::memcmp(buf, "\xEF\xBB\xBF", 3) == 0)
                start = 3;
        }
        atStart = atStart && n <= 0;
        // The lines read so far are looked at even when the source failed:
        // a file that is plainly no one-day file is told so.
        const bool atEnd = n == 0;
        if (taker.take(buf, start, filled, atEnd) != LineTaker::Result::On)
            return fail(ImportParse::NotRecognized);
        if (filled - start > kMaxCsvLine + kSlack)
            return fail(ImportParse::NotRecognized); // an unfinished line already too long
        if (n < 0)
            return fail(ImportParse::Unreadable);
        if (atEnd)
            break;
    }
    const ImportParse result = taker.finish();
    s.trim();
    return result;
}

std::string marketSuffix(const MarketSlot& slot)
{
    const int n = slot.shareCount();
    if (n < 2)
        return std::string();
    const std::string_view code = slot.codeAt(1);
    const size_t dot = code.substr(0, 7).rfind('.');
    if (dot == std::string_view::npos)
        return std::string();
    const std::string suffix = trimRight(code.substr(dot, 8 - dot));
    for (int i = 1; i < n; ++i)
        if (!endsWith(trimRight(slot.codeAt(i)), suffix))
            return std::string();
    return suffix;
}

std::string symbolSuffix(std::string_view symbol)
{
    const size_t dot = symbol.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string();
    return trimRight(symbol.substr(dot));
}

} // namespace trendmill
