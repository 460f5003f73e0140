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
    // Days up to the 28th are in every month: no need to know the month's length.
    if (unsigned(year - 1900) <= 2027 - 1900 && unsigned(month - 1) < 12 && unsigned(day - 1) < 28) {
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

// A record of a header layout: its date and the chosen price. The price is
// found by counting commas from the date's: Close after the fourth up to the
// next one, Adj Close after the sixth to the end of the line.
inline DateRead readHeaderRecord(const CsvLine& line, HistoryLayout layout, bool unadjusted, DayDate& day,
                                 PendingPrice& price)
{
    const std::string_view text = line.text;
    DateRead date;
    if (layout == HistoryLayout::Adjusted && text.size() > 10 && text[4] == '-' && text[7] == '-' && text[10] == ',') {
        // The usual yyyy-mm-dd, read in place: eight digits at their places.
        auto digit = [&](size_t at) { return unsigned(text[at]) - '0'; };
        const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3);
        const unsigned m0 = digit(5), m1 = digit(6), d0 = digit(8), d1 = digit(9);
        if ((y0 > 9) | (y1 > 9) | (y2 > 9) | (y3 > 9) | (m0 > 9) | (m1 > 9) | (d0 > 9) | (d1 > 9))
            return DateRead::Unreadable;
        date = storeDate(int(y0 * 1000 + y1 * 100 + y2 * 10 + y3), int(m0 * 10 + m1), int(d0 * 10 + d1), day);
    } else {
        const size_t first = line.comma(0);
        if (first == CsvLine::npos)
            return DateRead::Unreadable;
        const std::string_view field = text.substr(0, first);
        date = layout == HistoryLayout::Adjusted ? readIsoDate(field, day) : readMonthNameDate(field, day);
    }
    if (date != DateRead::Ok)
        return date;
    if (layout == HistoryLayout::Adjusted && !unadjusted) {
        const size_t sixth = line.comma(5);
        if (sixth == CsvLine::npos)
            return DateRead::Unreadable;
        price = takePrice(text.substr(sixth + 1));
        return DateRead::Ok;
    }
    if (line.comma(3) == CsvLine::npos)
        return DateRead::Unreadable;
    price = takePrice(line.fieldAfterComma(3));
    return DateRead::Ok;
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
    HistoryLayout layout;
    bool unadjusted;
    HistoryPrices& out;
    CsvScanner& scanner;
    bool first = true;
    bool failed = false;
    DateRead failure = DateRead::Ok;
    bool higher = false; // a line holds the words of a higher layout
    HistoryLayout higherLayout = HistoryLayout::Plain;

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
            failure = r;
            // No higher layout can come in an adjusted file: the failure stands.
            return layout != HistoryLayout::Adjusted;
        }
        out.days.push_back(day);
        pending[pendingCount++] = price;
        if (pendingCount == kPending)
            readPending();
        return true;
    }

    // The prices are read a batch at a time, side by side, apart from
    // finding the lines: each line's work would otherwise wait for the last.
    static constexpr size_t kPending = 256;
    PendingPrice pending[kPending];
    size_t pendingCount = 0;
    void readPending()
    {
        for (size_t i = 0; i < pendingCount; ++i)
            out.prices.push_back(readPrice(pending[i]));
        pendingCount = 0;
    }
};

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
    // About one record per 40 bytes, but no more room than a large history needs
    // before the records are there.
    const size_t expected = size_t(std::min<uint64_t>(source.sizeHint() / 40 + 1, uint64_t(1) << 18));
    HistoryLayout layout = HistoryLayout::Plain;
    for (int tries = 0;; ++tries) {
        out = {};
        out.days.reserve(expected);
        out.prices.reserve(expected);
        CsvScanner scanner(source, true);
        Pass pass{layout, unadjusted, out, scanner};
        const CsvScanEnd end = scanner.scan([&](const CsvLine& line) { return pass.onLine(line); });
        pass.readPending();
        layout = pass.layout;
        if (pass.higher && tries < 2 && source.rewind()) {
            layout = pass.higherLayout;
            continue;
        }
        if (end == CsvScanEnd::ReadError) {
            out = {};
            return ImportParse::Unreadable;
        }
        if (pass.higher || pass.failed || (end != CsvScanEnd::Done && end != CsvScanEnd::Stopped)) {
            const ImportParse r = pass.failed && end == CsvScanEnd::Done ? failure(pass.failure)
                                  : pass.failed && layout == HistoryLayout::Adjusted && end == CsvScanEnd::Stopped
                                      ? failure(pass.failure)
                                      : ImportParse::NotRecognized;
            out = {};
            return r;
        }
        break;
    }
    if (out.days.empty())
        return ImportParse::Empty;
    if (layout != HistoryLayout::Plain) {
        std::reverse(out.days.begin(), out.days.end());
        std::reverse(out.prices.begin(), out.prices.end());
    }
    // The store's day list is strictly ascending; a file in another order is not one of ours.
    for (size_t i = 1; i < out.days.size(); ++i) {
        if (out.days[i] <= out.days[i - 1]) {
            out = {};
            return ImportParse::NotRecognized;
        }
    }
    out.days.shrink_to_fit();
    out.prices.shrink_to_fit();
    return ImportParse::Ok;
}

} // namespace trendmill
