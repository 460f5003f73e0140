#include "importexport/HistoryFile.h"

#include "importexport/CsvText.h"
#include "importexport/ImportName.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// A price of the usual form, one to five digits, the point and two decimals,
// from the 8 bytes that end with it (the point then always at the same place)
// and its length without a sign; false when it is not of that form. The same
// value as readPrice gives, bit for bit.
inline __attribute__((always_inline)) bool readCentsAt(uint64_t tail, size_t size, float& out)
{
    if (size < 4 || size > 8)
        return false;
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    constexpr uint64_t kPoint = uint64_t(0xFF) << 40;
    const uint64_t x = (tail ^ (kOnes * '0')) & (~uint64_t(0) << (8 * (8 - size))); // digits become 0-9
    if ((x & kPoint) != uint64_t('.' ^ '0') << 40)
        return false;
    uint64_t d = x & ~kPoint;
    if ((((d + kOnes * 0x76) | d) & kHigh) != 0)
        return false;
    // The point out: the places before it move up one.
    d = ((d << 8) & 0x0000FFFFFFFFFF00ull) | (d & 0xFFFF000000000000ull);
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
    if (d > (uint64_t(1) << 24))
        return false;
    out = csvtext::overPowerOfTen(d, 2);
    return true;
}

// The usual yyyy-mm-dd at the start of a line ("yyyy-mm-" and "dd" as they lie
// in memory, the dashes known to be there): eight digits at their places.
inline __attribute__((always_inline)) DateRead readIsoDateAt(uint64_t yearMonth, uint16_t dayDigits, DayDate& out)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    constexpr uint64_t kDigitPlaces = 0x00FFFF00FFFFFFFFull; // not the dashes
    const uint64_t x = yearMonth ^ (kOnes * '0');            // digits become 0-9
    const uint64_t notDigit = ((x + kOnes * 0x76) | x) & kHigh & kDigitPlaces;
    const unsigned d0 = (dayDigits & 0xFFu) ^ '0', d1 = (dayDigits >> 8) ^ '0';
    if (notDigit != 0 || d0 > 9 || d1 > 9)
        return DateRead::Unreadable;
    auto at = [&](int k) { return int((x >> (8 * k)) & 0xFF); };
    return storeDate(at(0) * 1000 + at(1) * 100 + at(2) * 10 + at(3), at(5) * 10 + at(6), int(d0 * 10 + d1), out);
}

// A record of a header layout in any other form than the usual one: its date
// and the chosen price. The price is found by counting commas from the date's:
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

// One pass over the file in a given layout. The layout is a guess until the
// whole file has been looked at, when a line further down may hold the words
// of a higher layout: then the file is read again in that one.
struct Pass {
    Pass(HistoryLayout layout, bool unadjusted, HistoryPrices& out, CsvScanner& scanner)
        : layout(layout), unadjusted(unadjusted), out(out), scanner(scanner)
    {
    }

    HistoryLayout layout;
    bool unadjusted;
    HistoryPrices& out; // the records in the file's order
    CsvScanner& scanner;
    bool first = true;
    bool failed = false;
    DateRead failure = DateRead::Ok;
    bool higher = false; // a line holds the words of a higher layout
    HistoryLayout higherLayout = HistoryLayout::Plain;
    // The days in the file's order: newest first in the header layouts, oldest
    // first in the plain one; `disordered` once a day breaks that order.
    DayDate previous = 0;
    bool disordered = false;

    inline __attribute__((always_inline)) bool onLine(const CsvLine& line)
    {
        if (first) {
            // The words are usually in the first line, the header: nothing has been read yet.
            first = false;
            HistoryLayout words = HistoryLayout::Plain;
            if (wordsIn(line.text, words) && rank(words) > rank(layout))
                layout = words;
            // Nothing comes above the adjusted layout: no more looking for words.
            scanner.findCapitalC(layout != HistoryLayout::Adjusted);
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
        const std::string_view text = line.text;
        if (layout == HistoryLayout::Adjusted) {
            if (text.size() > 10 && text[4] == '-' && text[7] == '-' && text[10] == ',') {
                // The usual record: its date read later with the others, side by side.
                Deferred& d = deferred[deferredCount++];
                std::memcpy(&d.yearMonth, text.data(), 8);
                std::memcpy(&d.dayDigits, text.data() + 8, 2);
                std::string_view field;
                d.priceFound = headerPriceField(line, layout, unadjusted, field);
                if (d.priceFound) {
                    d.price = takePrice(field);
                    // The field ends after the date: its last 8 bytes are in the line.
                    std::memcpy(&d.tail, field.data() + field.size() - 8, 8);
                }
                if (deferredCount == kDeferred)
                    readDeferred();
                // A failure stands in this layout: nothing further is read.
                return !failed;
            }
            // Any other record waits for those before it.
            readDeferred();
            if (failed)
                return false;
        }
        DayDate day = 0;
        PendingPrice price;
        const DateRead r = layout == HistoryLayout::Plain ? readPlainRecord(line.text, day, price)
                                                          : readHeaderRecord(line, layout, unadjusted, day, price);
        if (r != DateRead::Ok) {
            failed = true;
            failure = r;
            // No higher layout can come in an adjusted file: the failure stands.
            return layout != HistoryLayout::Adjusted;
        }
        disordered |= layout == HistoryLayout::Plain ? day <= previous : day >= previous;
        previous = day;
        out.days.push_back(day);
        pending[pendingCount++] = price;
        if (pendingCount == kPending)
            readPending();
        return true;
    }

    // Records of the adjusted layout in the usual form, kept as their bytes
    // and read a batch at a time, apart from finding the lines: each line's
    // work would otherwise wait for the last.
    struct Deferred {
        uint64_t yearMonth; // "yyyy-mm-"
        uint16_t dayDigits; // "dd"
        bool priceFound;    // the line has the price's field
        PendingPrice price;
        uint64_t tail; // the 8 bytes that end with the price's field
    };
    static constexpr size_t kDeferred = 256;
    Deferred deferred[kDeferred];
    size_t deferredCount = 0;
    bool failedDeferred = false; // the failure was found in a deferred record

    void readDeferred()
    {
        readPending(); // the records before these
        const size_t at = out.days.size();
        out.days.resize(at + deferredCount);
        out.prices.resize(at + deferredCount);
        DayDate* days = out.days.data() + at;
        float* prices = out.prices.data() + at;
        for (size_t i = 0; i < deferredCount; ++i) {
            const Deferred& d = deferred[i];
            DayDate day = 0;
            DateRead r = readIsoDateAt(d.yearMonth, d.dayDigits, day);
            if (r == DateRead::Ok && !d.priceFound)
                r = DateRead::Unreadable;
            if (r != DateRead::Ok) {
                failed = failedDeferred = true;
                failure = r;
                out.days.resize(at + i);
                out.prices.resize(at + i);
                break;
            }
            disordered |= day >= previous;
            previous = day;
            days[i] = day;
            float price = 0;
            if (readCentsAt(d.tail, d.price.size, price))
                prices[i] = d.price.negative ? -price : price;
            else
                prices[i] = readPrice(d.price);
        }
        deferredCount = 0;
    }

    // Whatever is still to be read.
    void finish()
    {
        readDeferred();
        readPending();
    }

    // The prices of other records are read a batch at a time, side by side.
    static constexpr size_t kPending = 256;
    PendingPrice pending[kPending];
    size_t pendingCount = 0;
    void readPending()
    {
        const size_t at = out.prices.size();
        out.prices.resize(at + pendingCount);
        float* to = out.prices.data() + at;
        for (size_t i = 0; i < pendingCount; ++i)
            to[i] = readPrice(pending[i]);
        pendingCount = 0;
    }
};

// The records of the last file read in this thread, kept for the next one
// while they are of a usual size: the room is then there from the start.
thread_local HistoryPrices t_records;
constexpr size_t kKeptRecords = size_t(1) << 16;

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
    HistoryPrices& records = t_records;
    struct Release {
        HistoryPrices& records;
        ~Release()
        {
            if (records.days.capacity() > kKeptRecords)
                records = {};
        }
    } release{records};
    HistoryLayout layout = HistoryLayout::Plain;
    bool disordered = false;
    for (int tries = 0;; ++tries) {
        records.days.clear();
        records.prices.clear();
        records.days.reserve(expected);
        records.prices.reserve(expected);
        CsvScanner scanner(source, true);
        Pass pass{layout, unadjusted, records, scanner};
        CsvScanEnd end = scanner.scan([&](const CsvLine& line) { return pass.onLine(line); });
        pass.finish();
        // Had it been read at once, the failed record would have stopped the scan there.
        if (pass.failedDeferred)
            end = CsvScanEnd::Stopped;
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
    if (records.days.empty())
        return ImportParse::Empty;
    // The store's day list is strictly ascending; a file in another order is not one of ours.
    if (disordered)
        return ImportParse::NotRecognized;
    // Oldest day first, in lists of the exact size.
    if (layout != HistoryLayout::Plain) {
        out.days.assign(records.days.rbegin(), records.days.rend());
        out.prices.assign(records.prices.rbegin(), records.prices.rend());
    } else {
        out.days.assign(records.days.begin(), records.days.end());
        out.prices.assign(records.prices.begin(), records.prices.end());
    }
    return ImportParse::Ok;
}

} // namespace trendmill
