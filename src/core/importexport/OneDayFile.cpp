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

// What a file's lines are kept in while it is read: the room is kept on the
// thread from one file to the next, and given back after a very large file.
struct Scratch {
    std::unique_ptr<char[]> symbols;
    size_t symbolRoom = 0;
    std::unique_ptr<Kept[]> kept;
    size_t keptRoom = 0;

    void trim()
    {
        constexpr size_t kKeepLines = size_t(1) << 16;
        if (keptRoom > kKeepLines)
            *this = Scratch();
    }
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

#if defined(__SSE2__)
using csvscan::load16;

// One bit per byte of the 32 in a and b that equals c.
inline uint32_t bytesEqual(__m128i a, __m128i b, char c)
{
    const __m128i x = _mm_set1_epi8(c);
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, x))) | uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, x))) << 16;
}
#endif

// The lines kept so far, in local copies kept in registers while a window's
// lines go by.
struct Room {
    char* symbols;
    size_t used; // the first `used` bytes of `symbols` are the symbols so far
    size_t symbolRoom;
    Kept* kept;
    size_t count;
    size_t keptRoom; // 0: lines are not taken this way (the first line, which may be the header)

    // Keeps a line's symbol (only the first whole: it tells the file's
    // suffix) and its price; false when there is no room. The symbol goes
    // in with 16 bytes at a time where it fits in them.
    __attribute__((always_inline)) bool keep(const char* symbol, size_t size, const PendingPrice& price)
    {
        if (count > 0 && size > kKeptSymbol)
            size = kKeptSymbol;
        if (count == keptRoom || used + size + 16 > symbolRoom)
            return false;
        char* to = symbols + used;
        if (size <= 16)
            std::memcpy(to, symbol, 16);
        else
            std::memcpy(to, symbol, size);
        kept[count++] = {uint32_t(used), uint32_t(size), price};
        used += size;
        return true;
    }

    // A line of up to 31 bytes: its commas and its symbol's bytes from one
    // look at its first 32 (the line feed at p[n]). False when the line
    // reader is to take it.
    inline __attribute__((always_inline)) bool take(const char* p, size_t n, size_t number,
                                                    std::vector<size_t>& refused)
    {
#if defined(__SSE2__)
        if (keptRoom == 0 || n >= 32)
            return false;
        const size_t size = n > 0 && p[n - 1] == '\r' ? n - 1 : n;
        if (size == 0)
            return true;
        const __m128i a = load16(p), b = load16(p + 16);
        const uint32_t commas = bytesEqual(a, b, ',') & ((uint32_t(1) << n) - 1);
        if ((commas & (commas - 1)) == 0)
            return false; // fewer than three fields: the line reader tells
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
        if (!showable) {
            refused.push_back(number);
            return true;
        }
        // The price's field, which may be read 8 bytes on.
        const PendingPrice price = takePrice(std::string_view(p + beforeLast + 1, last - beforeLast - 1));
        return keep(p, first, price);
#else
        (void)p, (void)n, (void)number, (void)refused;
        return false;
#endif
    }
};

// The lines of a one-day file, taken as the scanner finds them.
class LineTaker {
  public:
    LineTaker(Scratch& s, OneDayFile& out, CsvScanner& scanner) : m_scratch(s), m_out(out), m_scanner(scanner)
    {
        m_room = {s.symbols.get(), 0, s.symbolRoom, s.kept.get(), 0, 0};
    }

    CsvTake window(CsvWindow& w)
    {
        Room r = m_room;
        CsvTake result = CsvTake::On;
        auto other = [&](const char* p, size_t n, size_t number) {
            m_room = r;
            result = m_scanner.takeLine(p, n, number, *this);
            r = m_room;
            return result == CsvTake::On;
        };
        CsvScanner::forEachLine(w, [&](const char* p, size_t n, size_t number) {
            return r.take(p, n, number, m_out.refusedLines) || other(p, n, number);
        });
        m_room = r;
        return result;
    }

    // Any other line: false when it makes the file no one-day file.
    bool operator()(const CsvLine& line)
    {
        const std::string_view text = line.text;
        if (m_first) {
            m_first = false;
            m_room.keptRoom = m_scratch.keptRoom;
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
        if (!isShowableShareCode(symbol)) {
            m_out.refusedLines.push_back(line.number);
            return true;
        }
        PendingPrice price;
        price.ready = parseCsvPrice(text.substr(beforeLast + 1, last - beforeLast - 1));
        while (!m_room.keep(symbol.data(), symbol.size(), price))
            grow();
        return true;
    }

    // Into the file: the lines, their symbols and prices.
    ImportParse finish()
    {
        m_out.symbols.assign(m_room.symbols, m_room.symbols + m_room.used);
        m_out.lines.resize(m_room.count);
        const char* symbols = m_out.symbols.data();
        for (size_t i = 0; i < m_room.count; ++i) {
            const Kept& k = m_room.kept[i];
            m_out.lines[i] = {std::string_view(symbols + k.at, k.size), readPrice(k.price)};
        }
        return m_out.lines.empty() ? ImportParse::Empty : ImportParse::Ok;
    }

  private:
    // More room for the lines and their symbols, what is kept moved along.
    void grow()
    {
        Scratch& s = m_scratch;
        const size_t symbolRoom = 2 * s.symbolRoom + 4096 + 2 * kMaxCsvLine;
        auto symbols = std::make_unique_for_overwrite<char[]>(symbolRoom);
        std::copy_n(s.symbols.get(), m_room.used, symbols.get());
        const size_t keptRoom = 2 * s.keptRoom + 1024;
        auto kept = std::make_unique_for_overwrite<Kept[]>(keptRoom);
        std::copy_n(s.kept.get(), m_room.count, kept.get());
        s.symbols = std::move(symbols);
        s.kept = std::move(kept);
        s.symbolRoom = symbolRoom;
        s.keptRoom = keptRoom;
        m_room.symbols = s.symbols.get();
        m_room.symbolRoom = symbolRoom;
        m_room.kept = s.kept.get();
        m_room.keptRoom = m_first ? 0 : keptRoom;
    }

    Scratch& m_scratch;
    OneDayFile& m_out;
    CsvScanner& m_scanner;
    Room m_room;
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
    CsvScanner scanner(source);
    LineTaker taker(s, out, scanner);
    const CsvScanEnd end = scanner.scanWindows([&](CsvWindow& w) { return taker.window(w); });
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
