#include "importexport/OneDayFile.h"

#include "common/Text.h"
#include "common/ThreadSpare.h"
#include "importexport/CsvScan.h"
#include "importexport/CsvText.h"
#include "store/Codes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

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

#if defined(__SSE2__)
using csvscan::load16;

// One bit per byte of the 32 in a and b that equals c.
inline uint32_t bytesEqual(__m128i a, __m128i b, char c)
{
    const __m128i x = _mm_set1_epi8(c);
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, x))) | uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, x))) << 16;
}
#endif

// Masks of the bytes below a place: kBelow[k] has the k lowest bits set.
constexpr auto kBelow = [] {
    std::array<uint32_t, 33> m{};
    for (size_t k = 0; k < 32; ++k)
        m[k] = (uint32_t(1) << k) - 1;
    m[32] = ~uint32_t(0);
    return m;
}();

// The bytes of a code of k characters within 16: kCodeBytes[k] has 0xFF in its k first.
alignas(16) constexpr auto kCodeBytes = [] {
    std::array<std::array<char, 16>, kCodeWidth + 1> m{};
    for (size_t k = 0; k <= size_t(kCodeWidth); ++k)
        for (size_t i = 0; i < k; ++i)
            m[k][i] = char(0xFF);
    return m;
}();

// The lines kept so far, in local copies kept in registers while a window's
// lines go by.
struct Room {
    OneDayLine* lines;
    size_t count;
    size_t room; // 0: lines are not taken this way (up to the first line kept, which tells the suffix)

    // The usual line of up to 31 bytes: its commas, its symbol and its
    // price from one look at its first 32, a and b (the line feed at p[n]), written
    // as a whole line at once. False for any other line, which the line
    // reader is to take: an empty one, one whose symbol is refused or longer
    // than 16 bytes, whose price is of another form than "digits.dd" (a
    // negative one too), or with fewer than three fields.
#if defined(__SSE2__)
    inline __attribute__((always_inline)) bool take(const char* p, size_t n, __m128i a, __m128i b)
    {
        if (count == room || n >= 32)
            return false;
        const uint32_t commas = bytesEqual(a, b, ',') & kBelow[n];
        if ((commas & (commas - 1)) == 0)
            return false;
        const size_t first = size_t(__builtin_ctz(commas));
        const size_t last = size_t(31 - __builtin_clz(commas));
        const size_t beforeLast = size_t(31 - __builtin_clz(commas & ~(uint32_t(1) << last)));
        if (first > 16 || last < 8)
            return false;
        // A symbol of spaces only, or with a control character, is refused.
        const uint32_t in = kBelow[first];
        const __m128i control = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(a, _mm_set1_epi8(0x1F)), a),
                                             _mm_cmpeq_epi8(a, _mm_set1_epi8(0x7F)));
        const uint32_t spaces = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(' '))));
        if ((uint32_t(_mm_movemask_epi8(control)) & in) != 0 || (spaces & in) == in)
            return false;
        // The price from the 8 bytes that end its field (a minus sign is no
        // digit: the line reader takes a negative price).
        uint64_t tail;
        std::memcpy(&tail, p + last - 8, 8);
        float price;
        if (!csvtext::readCentsAt(tail, last - beforeLast - 1, price))
            return false;
        // The symbol padded with spaces, its length after it.
        OneDayLine* line = lines + count++;
        const __m128i kept = load16(kCodeBytes[std::min<size_t>(first, kCodeWidth)].data());
        const __m128i code = _mm_or_si128(_mm_and_si128(kept, a), _mm_andnot_si128(kept, _mm_set1_epi8(' ')));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line), code);
        line->symbolSize = uint8_t(std::min<size_t>(first, kCodeWidth + 1));
        line->price = price;
        return true;
    }
#endif
};

} // namespace

// Writes a file's lines into its room.
class OneDayFileWriter {
  public:
    OneDayFileWriter(OneDayFile& out, CsvScanner& scanner, uint64_t sizeHint)
        : m_out(out), m_scanner(scanner), m_sizeHint(sizeHint)
    {
        m_room = {out.m_lines.get(), 0, 0};
    }

    // The lines whose line feed lies in the window, one after another: a
    // short line's line feed from the same look at its first 32 bytes that
    // reads it, a longer one's looked for further.
    CsvTake window(CsvWindow& w)
    {
        Room r = m_room;
        const char* text = w.text;
        size_t pos = w.pos, number = w.number;
        CsvTake result = CsvTake::On;
        while (pos < w.end) {
            const char* p = text + pos;
            size_t n;
            bool taken = false;
#if defined(__SSE2__)
            const __m128i a = load16(p), b = load16(p + 16);
            n = size_t(__builtin_ctz(bytesEqual(a, b, '\n') | 0x80000000u));
            if (n < 31 && pos + n < w.end) {
                taken = r.take(p, n, a, b);
            } else
#endif
            {
                const void* lf = std::memchr(p, '\n', w.end - pos);
                if (!lf)
                    break; // the rest of the line is still to come
                n = size_t(static_cast<const char*>(lf) - p);
            }
            if (!taken) {
                const Other o = other(r, p, n, number);
                r = o.room;
                result = o.take;
                if (result != CsvTake::On)
                    break;
            }
            pos += n + 1;
            ++number;
        }
        w.pos = pos;
        w.number = number;
        m_room = r;
        return result;
    }

    // Any other line, through the line reader, apart from the usual ones.
    struct Other {
        Room room;
        CsvTake take;
    };
    __attribute__((noinline)) Other other(Room r, const char* p, size_t n, size_t number)
    {
        m_room = r;
        const CsvTake take = m_scanner.takeLine(p, n, number, *this);
        return {m_room, take};
    }

    // Any other line: false when it makes the file no one-day file.
    bool operator()(const CsvLine& line)
    {
        const std::string_view text = line.text;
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
        if (!isShowableShareCode(symbol)) {
            m_out.refusedLines.push_back(line.number);
            return true;
        }
        if (m_room.count == m_out.m_room)
            grow();
        if (m_room.count == 0)
            m_out.m_firstSymbol = symbol;
        m_room.lines[m_room.count++] =
            oneDayLine(symbol, parseCsvPrice(text.substr(beforeLast + 1, last - beforeLast - 1)));
        m_room.room = m_out.m_room; // the lines after it may be taken the quick way
        return true;
    }

    ImportParse finish()
    {
        m_out.m_count = m_room.count;
        return m_out.empty() ? ImportParse::Empty : ImportParse::Ok;
    }

  private:
    // More room for the lines, what is kept moved along.
    void grow()
    {
        // At first as many as the file's size tells (lines are rarely shorter than 24 bytes).
        const size_t room =
            m_out.m_room == 0 ? 1024 + size_t(std::min<uint64_t>(m_sizeHint / 24, 1u << 20)) : 2 * m_out.m_room;
        m_out.makeRoom(room, m_room.count);
        m_room.lines = m_out.m_lines.get();
    }

    OneDayFile& m_out;
    CsvScanner& m_scanner;
    uint64_t m_sizeHint;
    Room m_room;
    bool m_first = true;
};

OneDayLine oneDayLine(std::string_view symbol, float price)
{
    OneDayLine line;
    std::memset(line.code, ' ', sizeof line.code);
    std::memcpy(line.code, symbol.data(), std::min(symbol.size(), size_t(kCodeWidth)));
    line.symbolSize = uint8_t(std::min(symbol.size(), size_t(kCodeWidth) + 1));
    line.price = price;
    return line;
}

namespace {

// The room of the last file read on this thread is kept for the next one; a
// very large file's is given back.
constexpr size_t kKeptRoom = size_t(1) << 14;

} // namespace

OneDayFile::~OneDayFile()
{
    keepSpare(m_lines, m_room, kKeptRoom);
}

OneDayFile& OneDayFile::operator=(OneDayFile&& other) noexcept
{
    if (this != &other) {
        m_lines = std::move(other.m_lines);
        m_count = std::exchange(other.m_count, 0);
        m_room = std::exchange(other.m_room, 0);
        m_firstSymbol = std::move(other.m_firstSymbol);
        other.m_firstSymbol.clear();
        refusedLines = std::move(other.refusedLines);
        other.refusedLines.clear();
    }
    return *this;
}

void OneDayFile::makeRoom(size_t room, size_t keep)
{
    size_t size = 0;
    std::unique_ptr<OneDayLine[]> lines = takeSpare<OneDayLine>(room, size);
    std::copy_n(m_lines.get(), keep, lines.get());
    m_lines = std::move(lines);
    m_room = size;
}

void OneDayFile::clear()
{
    m_count = 0;
    m_firstSymbol.clear();
    refusedLines.clear();
    if (m_room > kKeptRoom)
        *this = OneDayFile();
}

void OneDayFile::add(std::string_view symbol, float price)
{
    if (m_count == m_room)
        makeRoom(2 * m_room + 16, m_count);
    if (m_count == 0)
        m_firstSymbol = symbol;
    m_lines[m_count++] = oneDayLine(symbol, price);
}

ImportParse parseOneDayFile(std::string_view text, OneDayFile& out)
{
    CsvTextSource source(text);
    return parseOneDayFile(source, out);
}

ImportParse parseOneDayFile(CsvSource& source, OneDayFile& out)
{
    out.clear();
    CsvScanner scanner(source);
    OneDayFileWriter writer(out, scanner, source.sizeHint());
    const CsvScanEnd end = scanner.scanWindows([&](CsvWindow& w) { return writer.window(w); });
    // Lines of fewer than three fields (Stopped), NUL bytes and lines too long
    // make it no one-day file; the lines read before a read error are looked
    // at all the same, so that a file that is plainly none is told so.
    const ImportParse result = end == CsvScanEnd::Done        ? writer.finish()
                               : end == CsvScanEnd::ReadError ? ImportParse::Unreadable
                                                              : ImportParse::NotRecognized;
    if (result != ImportParse::Ok && result != ImportParse::Empty)
        out.clear();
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
