#include "importexport/HistoryFile.h"

#include "importexport/CsvText.h"
#include "importexport/ImportName.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace trendmill {

namespace {

constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";

// Two or four decimal digits at a fixed place; -1 when they are not digits.
inline int digitsAt(std::string_view s, size_t at, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned d = unsigned(s[at + size_t(i)]) - '0';
        if (d > 9)
            return -1;
        v = v * 10 + int(d);
    }
    return v;
}

// What a record's date is to the store.
enum class DateRead { Ok, Unreadable, TooLate, TooEarly };

inline __attribute__((always_inline)) DateRead storeDate(int year, int month, int day, DayDate& out)
{
    // The days every year has in each month (29 February looked at below).
    static constexpr uint8_t kDaysIn[16] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0, 0, 0, 0};
    if (unsigned(year - 1900) <= 2027 - 1900 && unsigned(month - 1) < 12 &&
        unsigned(day - 1) < kDaysIn[unsigned(month - 1) & 15]) {
        out = encodeDayDate(day, month, year);
        return DateRead::Ok;
    }
    if (isStorableDate(year, month, day)) {
        out = encodeDayDate(day, month, year);
        return DateRead::Ok;
    }
    // A real date all the same: the file is fine, the store cannot hold the day.
    if (year > 2027 && isRealDate(year, month, day))
        return DateRead::TooLate;
    if (year >= 1 && year < 1900 && isRealDate(year, month, day))
        return DateRead::TooEarly;
    return DateRead::Unreadable;
}

// yyyy-mm-dd
DateRead readIsoDate(std::string_view field, DayDate& out)
{
    const size_t a = field.find('-');
    const size_t b = a == std::string_view::npos ? a : field.find('-', a + 1);
    if (b == std::string_view::npos || a != 4)
        return DateRead::Unreadable;
    const std::string_view m = field.substr(a + 1, b - a - 1), d = field.substr(b + 1);
    if (m.size() > 2 || d.size() > 2)
        return DateRead::Unreadable;
    return storeDate(parseDigits(field.substr(0, a)), parseDigits(m), parseDigits(d), out);
}

// d-Mon-yy; a two-digit year below 29 is in the 2000s.
DateRead readMonthNameDate(std::string_view field, DayDate& out)
{
    const size_t a = field.find('-');
    if (a == std::string_view::npos || a == 0 || a > 2 || field.size() != a + 7 || field[a + 4] != '-')
        return DateRead::Unreadable;
    const std::string_view mon = field.substr(a + 1, 3);
    const size_t at = kMonths.find(mon);
    if (at == std::string_view::npos || at % 3 != 0)
        return DateRead::Unreadable;
    int year = parseDigits(field.substr(a + 5, 2));
    if (year < 0)
        return DateRead::Unreadable;
    year += year < 29 ? 2000 : 1900;
    return storeDate(year, int(at / 3) + 1, parseDigits(field.substr(0, a)), out);
}

// The chosen price's field of a record of a header layout; false when the line has too few fields.
inline __attribute__((always_inline)) bool headerPriceField(const CsvLine& line, HistoryLayout layout, bool unadjusted,
                                                            std::string_view& field)
{
    if (layout == HistoryLayout::Adjusted && !unadjusted) {
        const size_t sixth = line.comma(5);
        if (sixth == CsvLine::npos)
            return false;
        field = line.text.substr(sixth + 1);
        return true;
    }
    if (line.comma(3) == CsvLine::npos)
        return false;
    field = line.fieldAfterComma(3);
    return true;
}

inline bool takeHeaderPrice(const CsvLine& line, HistoryLayout layout, bool unadjusted, PendingPrice& price)
{
    std::string_view field;
    if (!headerPriceField(line, layout, unadjusted, field))
        return false;
    price = takePrice(field);
    return true;
}

// A record of a header layout: its date and the chosen price. The price is found by counting commas from the date's:
// Close after the fourth up to the next one, Adj Close after the sixth to the
// end of the line.
inline DateRead readHeaderRecord(const CsvLine& line, HistoryLayout layout, bool unadjusted, DayDate& day,
                                 PendingPrice& price)
{
    const size_t first = line.comma(0);
    if (first == CsvLine::npos)
        return DateRead::Unreadable;
    const std::string_view field = line.text.substr(0, first);
    const DateRead date = layout == HistoryLayout::Adjusted ? readIsoDate(field, day) : readMonthNameDate(field, day);
    if (date != DateRead::Ok)
        return date;
    return takeHeaderPrice(line, layout, unadjusted, price) ? DateRead::Ok : DateRead::Unreadable;
}

// mm/dd/yyyy, one separator, the price to the end of the line.
DateRead readPlainRecord(std::string_view line, DayDate& day, PendingPrice& price)
{
    if (line.size() < 11)
        return DateRead::Unreadable;
    const DateRead date = storeDate(digitsAt(line, 6, 4), digitsAt(line, 0, 2), digitsAt(line, 3, 2), day);
    if (date == DateRead::Ok)
        price = takePrice(line.substr(11));
    return date;
}

// The layout the words of a line ask for, if any: "Adj Close" wins over "Close".
bool wordsIn(std::string_view text, HistoryLayout& layout)
{
    if (text.find("Adj Close") != std::string_view::npos) {
        layout = HistoryLayout::Adjusted;
        return true;
    }
    if (text.find("Close") != std::string_view::npos) {
        layout = HistoryLayout::Close;
        return true;
    }
    return false;
}

// Which layout stands above another when the words of both are in a file.
int rank(HistoryLayout layout)
{
    return layout == HistoryLayout::Adjusted ? 2 : layout == HistoryLayout::Close ? 1 : 0;
}

ImportParse failure(DateRead r)
{
    return r == DateRead::TooLate    ? ImportParse::DateTooLate
           : r == DateRead::TooEarly ? ImportParse::DateTooEarly
                                     : ImportParse::NotRecognized;
}

// The records read so far, in the file's order, in room kept on the thread
// from one file to the next while it is of a usual size.
struct Records {
    std::unique_ptr<DayDate[]> days;
    std::unique_ptr<float[]> prices;
    size_t capacity = 0;
    size_t count = 0;

    void reserve(size_t n)
    {
        if (n <= capacity)
            return;
        auto moreDays = std::make_unique_for_overwrite<DayDate[]>(n);
        auto morePrices = std::make_unique_for_overwrite<float[]>(n);
        std::copy_n(days.get(), count, moreDays.get());
        std::copy_n(prices.get(), count, morePrices.get());
        days = std::move(moreDays);
        prices = std::move(morePrices);
        capacity = n;
    }
};
thread_local Records t_records;
constexpr size_t kKeptRecords = size_t(1) << 16;

// A record of the adjusted layout in the usual form, "yyyy-mm-dd," and the
// commas up to the chosen price's field within its first 64 bytes, a date the
// store holds in every year, read in place from its bytes; the records so far
// in local copies, kept in registers while the lines go by.
struct Quick {
    DayDate* days;
    float* prices;
    size_t count;
    size_t capacity; // `count` when records are not read this way
    DayDate previous;
    bool disordered;
    bool unadjusted;
    // The year and month of the last record, as the bytes "yyyy-mm-", their
    // day number and how many days the month has: most records share them.
    uint64_t monthBytes = ~uint64_t(0);
    DayDate monthDate = 0;
    unsigned monthDays = 0;

    // The record up to the line feed at p[n], with the commas of its first 64 bytes.
    inline __attribute__((always_inline)) bool take(const char* p, size_t n, uint64_t commasAhead)
    {
        if (count == capacity || n >= 64 || n < 16)
            return false;
        const size_t size = n - (p[n - 1] == '\r');
        const uint64_t commas = commasAhead & ((uint64_t(1) << size) - 1);
        if ((commas & 0x7FF) != 0x400)
            return false;
        uint64_t head;
        uint16_t dayBytes;
        std::memcpy(&head, p, 8);         // "yyyy-mm-"
        std::memcpy(&dayBytes, p + 8, 2); // "dd"
        if (head != monthBytes && !month(head))
            return false;
        const unsigned d0 = unsigned(dayBytes & 0xFF) - '0', d1 = unsigned(dayBytes >> 8) - '0';
        const unsigned day = d0 * 10 + d1;
        // 29 February is left to the line reader.
        if (d0 > 9 || d1 > 9 || day - 1 >= monthDays)
            return false;
        // The price's field: after the sixth comma to the end of the line
        // (Adj Close), or after the fourth up to the next (Close).
        uint64_t c = commas & (commas - 1);
        c &= c - 1;
        c &= c - 1;
        if (!unadjusted) {
            c &= c - 1;
            c &= c - 1;
        }
        if (c == 0)
            return false;
        const size_t start = size_t(__builtin_ctzll(c)) + 1;
        c &= c - 1;
        const size_t end = unadjusted && c != 0 ? size_t(__builtin_ctzll(c)) : size;
        const bool negative = p[start] == '-';
        uint64_t tail;
        std::memcpy(&tail, p + end - 8, 8);
        float price = 0;
        if (csvtext::readCentsAt(tail, end - start - negative, price))
            price = negative ? -price : price;
        else
            price = readPrice(takePrice(std::string_view(p + start, end - start)));
        const DayDate date = DayDate(monthDate + day);
        disordered |= date >= previous;
        previous = date;
        days[count] = date;
        prices[count] = price;
        ++count;
        return true;
    }

    // "yyyy-mm-" of a month the store holds: taken as the month of the records that follow.
    bool month(uint64_t head)
    {
        constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
        constexpr uint64_t kDashes = 0xFF0000FF00000000ull;
        if ((head & kDashes) != (uint64_t('-') << 56 | uint64_t('-') << 32))
            return false;
        // The six digits side by side, each 0-9 when it is one; then two by two.
        const uint64_t digits = ((head & 0xFFFFFFFFull) | ((head >> 8) & 0xFFFF00000000ull)) ^ (kOnes * '0');
        if ((((digits + kOnes * 0x76) | digits) & kHigh & 0x0000FFFFFFFFFFFFull) != 0)
            return false;
        const uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x000000FF00FF00FFull;
        const unsigned year = unsigned(pairs & 0xFF) * 100 + unsigned((pairs >> 16) & 0xFF);
        const unsigned m = unsigned(pairs >> 32);
        if (year - 1900 > 2027 - 1900 || m - 1 >= 12)
            return false;
        static constexpr uint8_t kDaysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        monthBytes = head;
        monthDate = encodeDayDate(0, int(m), int(year));
        monthDays = kDaysIn[m - 1];
        return true;
    }
};

// One pass over the file in a given layout. The layout is a guess until the
// whole file has been looked at, when a line further down may hold the words
// of a higher layout: then the file is read again in that one.
struct Pass {
    Pass(HistoryLayout layout, bool unadjusted, Records& out, CsvScanner& scanner)
        : layout(layout), unadjusted(unadjusted), out(out), scanner(scanner)
    {
    }

    HistoryLayout layout;
    bool unadjusted;
    Records& out;
    CsvScanner& scanner;
    bool first = true;
    bool failed = false;
    bool quick = false; // the usual records of the adjusted layout are read in place (Quick)
    DateRead failure = DateRead::Ok;
    bool higher = false; // a line holds the words of a higher layout
    HistoryLayout higherLayout = HistoryLayout::Plain;
    // The days in the file's order: newest first in the header layouts, oldest
    // first in the plain one; `disordered` once a day breaks that order.
    DayDate previous = 0;
    bool disordered = false;

    bool onLine(const CsvLine& line)
    {
        if (first) {
            // The words are usually in the first line, the header: nothing has been read yet.
            first = false;
            HistoryLayout words = HistoryLayout::Plain;
            if (wordsIn(line.text, words) && rank(words) > rank(layout))
                layout = words;
            // Nothing comes above the adjusted layout: no more looking for words.
            scanner.findCapitalC(layout != HistoryLayout::Adjusted);
            quick = layout == HistoryLayout::Adjusted;
            // No real day comes after the largest day number, none before 0.
            previous = layout == HistoryLayout::Plain ? DayDate(0) : DayDate(~DayDate(0));
            if (layout != HistoryLayout::Plain)
                return true; // the header
        } else if (line.capitalC && layout != HistoryLayout::Adjusted) {
            HistoryLayout words;
            if (wordsIn(line.text, words) && rank(words) > rank(layout)) {
                higher = true;
                higherLayout = words;
                return false;
            }
        }
        if (failed || line.text.empty())
            return true; // a failed pass only looks for the words
        DayDate day = 0;
        PendingPrice price;
        const DateRead r = layout == HistoryLayout::Plain ? readPlainRecord(line.text, day, price)
                                                          : readHeaderRecord(line, layout, unadjusted, day, price);
        if (r != DateRead::Ok) {
            failed = true;
            quick = false;
            failure = r;
            // No higher layout can come in an adjusted file: the failure stands.
            return layout != HistoryLayout::Adjusted;
        }
        disordered |= layout == HistoryLayout::Plain ? day <= previous : day >= previous;
        previous = day;
        if (out.count == out.capacity)
            out.reserve(2 * out.capacity + 1024);
        out.days[out.count] = day;
        pending[pendingCount++] = {out.count++, price};
        if (pendingCount == kPending)
            readPending();
        return true;
    }

    // The records of the usual form (Quick) while a window's lines go by.
    CsvTake window(CsvWindow& w)
    {
        Quick q = quickOnes();
        CsvTake r = CsvTake::On;
        size_t pos = w.pos, number = w.number;
        while (pos < w.end) {
            // The line's end and commas from one look at its first 64 bytes.
            const char* p = w.text + pos;
            uint64_t feeds, commas;
            csvscan::feedsAndCommas(p, feeds, commas);
            size_t n = size_t(__builtin_ctzll(feeds | uint64_t(1) << 63));
            if (feeds == 0) {
                const void* lf = std::memchr(p, '\n', w.end - pos);
                n = lf ? size_t(static_cast<const char*>(lf) - p) : w.end - pos;
            }
            if (n >= w.end - pos)
                break; // the rest of a line that goes on after the window
            if (!q.take(p, n, commas)) {
                out.count = q.count;
                previous = q.previous;
                disordered = q.disordered;
                r = scanner.takeLine(p, n, number, *this);
                q = quickOnes();
                if (r != CsvTake::On)
                    break;
            }
            pos += n + 1;
            ++number;
        }
        w.pos = pos;
        w.number = number;
        out.count = q.count;
        previous = q.previous;
        disordered = q.disordered;
        return r;
    }
    bool operator()(const CsvLine& line) { return onLine(line); }

    Quick quickOnes() const
    {
        return {out.days.get(), out.prices.get(), out.count, quick ? out.capacity : out.count,
                previous,       disordered,       unadjusted};
    }

    // The prices of the records onLine takes are read a batch at a time, side by side.
    struct Pending {
        size_t at;
        PendingPrice price;
    };
    static constexpr size_t kPending = 256;
    Pending pending[kPending];
    size_t pendingCount = 0;
    void readPending()
    {
        for (size_t i = 0; i < pendingCount; ++i)
            out.prices[pending[i].at] = readPrice(pending[i].price);
        pendingCount = 0;
    }
};

// The n values at `from` in the opposite order at `to`, a block at a time.
void reverseInto(const DayDate* from, size_t n, DayDate* to)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - i - 8));
        v = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B), 0x4E);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
    }
#endif
    for (; i < n; ++i)
        to[i] = from[n - 1 - i];
}
void reverseInto(const float* from, size_t n, float* to)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(from + n - i - 4);
        _mm_storeu_ps(to + i, _mm_shuffle_ps(v, v, 0x1B));
    }
#endif
    for (; i < n; ++i)
        to[i] = from[n - 1 - i];
}

} // namespace

HistoryLayout historyLayout(std::string_view text)
{
    HistoryLayout layout = HistoryLayout::Plain;
    wordsIn(text, layout);
    return layout;
}

ImportParse parseHistoryFile(std::string_view text, bool unadjusted, HistoryPrices& out)
{
    CsvTextSource source(text);
    return parseHistoryFile(source, unadjusted, out);
}

ImportParse parseHistoryFile(CsvSource& source, bool unadjusted, HistoryPrices& out)
{
    out = {};
    // About one record per 40 bytes, but no more room than a large history needs
    // before the records are there.
    const size_t expected = size_t(std::min<uint64_t>(source.sizeHint() / 40 + 1, uint64_t(1) << 18));
    Records& records = t_records;
    struct Release {
        Records& records;
        ~Release()
        {
            if (records.capacity > kKeptRecords)
                records = {};
        }
    } release{records};
    HistoryLayout layout = HistoryLayout::Plain;
    bool disordered = false;
    for (int tries = 0;; ++tries) {
        records.count = 0;
        records.reserve(expected);
        CsvScanner scanner(source, true);
        Pass pass{layout, unadjusted, records, scanner};
        const CsvScanEnd end = scanner.scanWindows([&](CsvWindow& w) { return pass.window(w); });
        pass.readPending();
        layout = pass.layout;
        disordered = pass.disordered;
        if (pass.higher && tries < 2 && source.rewind()) {
            layout = pass.higherLayout;
            continue;
        }
        if (end == CsvScanEnd::ReadError)
            return ImportParse::Unreadable;
        if (pass.higher || pass.failed || (end != CsvScanEnd::Done && end != CsvScanEnd::Stopped)) {
            return pass.failed && end == CsvScanEnd::Done ? failure(pass.failure)
                   : pass.failed && layout == HistoryLayout::Adjusted && end == CsvScanEnd::Stopped
                       ? failure(pass.failure)
                       : ImportParse::NotRecognized;
        }
        break;
    }
    if (records.count == 0)
        return ImportParse::Empty;
    // The store's day list is strictly ascending; a file in another order is not one of ours.
    if (disordered)
        return ImportParse::NotRecognized;
    // Oldest day first, in lists of the exact size.
    const DayDate* days = records.days.get();
    const float* prices = records.prices.get();
    const size_t n = records.count;
    if (layout != HistoryLayout::Plain) {
        out.days.resize(n);
        out.prices.resize(n);
        reverseInto(days, n, out.days.data());
        reverseInto(prices, n, out.prices.data());
    } else {
        out.days.assign(days, days + n);
        out.prices.assign(prices, prices + n);
    }
    return ImportParse::Ok;
}

} // namespace trendmill
