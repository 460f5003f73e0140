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

// The longest symbol kept after the first: a longer one than a code never becomes one.
constexpr size_t kKeptSymbol = size_t(kCodeWidth) + 1;

// A kept line while the file is read: its symbol in the symbol buffer, its price to read.
struct Kept {
    uint32_t at, size;
    PendingPrice price; // read with the others at the end, side by side
};

// The line lists a file is read into, kept on the thread from one file to the
// next; they give back what a very large file made them take.
struct Scratch {
    std::vector<char> symbols;
    std::vector<Kept> kept;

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

// The lines of a one-day file, taken as the scanner finds them.
class LineTaker {
  public:
    LineTaker(Scratch& s, OneDayFile& out) : m_kept(s.kept), m_symbols(s.symbols), m_out(out) { m_kept.clear(); }

    // A line of up to 31 bytes after the first: its commas and its symbol's
    // bytes from one look at its first 32 (the line feed at p[n]). False when
    // line() is to take it.
    inline __attribute__((always_inline)) bool usual(const char* p, size_t n, size_t number)
    {
#if defined(__SSE2__)
        if (m_first || n >= 32)
            return false;
        const size_t size = n > 0 && p[n - 1] == '\r' ? n - 1 : n;
        if (size == 0)
            return true;
        const __m128i a = load16(p), b = load16(p + 16);
        const uint32_t commas = bytesEqual(a, b, ',') & ((uint32_t(1) << n) - 1);
        if ((commas & (commas - 1)) == 0)
            return false; // fewer than three fields: line() tells
        const size_t first = size_t(__builtin_ctz(commas));
        const size_t last = size_t(31 - __builtin_clz(commas));
        const size_t beforeLast = size_t(31 - __builtin_clz(commas & ~(uint32_t(1) << last)));
        bool showable;
        if (first <= 16) {
            const uint32_t in = (uint32_t(1) << first) - 1;
            const __m128i control = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(a, _mm_set1_epi8(0x1F)), a),
                                                 _mm_cmpeq_epi8(a, _mm_set1_epi8(0x7F)));
            const uint32_t spaces = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(' '))));
            showable = (uint32_t(_mm_movemask_epi8(control)) & in) == 0 && (spaces & in) != in;
        } else {
            showable = isShowableShareCode(std::string_view(p, first));
        }
        if (showable)
            keep(p, first, p + beforeLast + 1, last - beforeLast - 1);
        else
            m_out.refusedLines.push_back(number);
        return true;
#else
        (void)p, (void)n, (void)number;
        return false;
#endif
    }

    // Any other line: false when it makes the file no one-day file.
    bool line(std::string_view text, size_t number)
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
            m_out.refusedLines.push_back(number);
        else
            keep(symbol.data(), symbol.size(), text.data() + beforeLast + 1, last - beforeLast - 1);
        return true;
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
    LineTaker taker(s, out);
    CsvScanner scanner(source);
    const CsvScanEnd end =
        scanner.scan([&](const CsvLine& line) { return taker.line(line.text, line.number); },
                     [&](const char* p, size_t n, size_t number) { return taker.usual(p, n, number); });
    // Lines of fewer than three fields (Stopped), NUL bytes and lines too long
    // make it no one-day file; the lines read before a read error are looked
    // at all the same, so that a file that is plainly none is told so.
    const ImportParse result = end == CsvScanEnd::Done        ? taker.finish()
                               : end == CsvScanEnd::ReadError ? ImportParse::Unreadable
                                                              : ImportParse::NotRecognized;
    if (result != ImportParse::Ok && result != ImportParse::Empty)
        out = OneDayFile();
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
