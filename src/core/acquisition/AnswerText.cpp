/*
 * Reads dates, prices and times out of downloaded text and builds the date parameters and escaped
 * text for a request. The functions share no state and work on views of the caller's text, so a
 * returned view lives only as long as that text. Failure is reported in the return value: nothing
 * for dates and times, -1 for a packed day, and 0 for a price whose field is not there.
 */
#include "acquisition/AnswerText.h"

#include "importexport/CsvText.h"

#include <algorithm>
#include <cstring>

namespace trendmill {

namespace {

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// The day date range: years 1900 to 2027, real calendar days.
bool isStorableDate(int year, int month, int day)
{
    // The month is tested before daysInMonth is called, so that function sees only months 1 to 12.
    return year >= 1900 && year <= 2027 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

} // namespace

// Text that stops in the middle of its last line is refused. The empty test comes first because
// back() needs at least one character.
bool isUsableAnswer(std::string_view answer)
{
    return !answer.empty() && answer.back() == '\n';
}

size_t countLineFeeds(std::string_view text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// A carriage return is removed only in front of a line feed; text without a line feed is returned
// whole.
std::string_view firstLine(std::string_view text)
{
    size_t end = text.find('\n');
    std::string_view line = end == std::string_view::npos ? text : text.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

float readAnswerNumber(std::string_view text)
{
    return parseCsvPrice(text);
}

// Reads month/day/year from start. For "3/14/2020,5" the slashes are at 1 and 4, the year ends at
// 9 and next becomes 10, just past the comma. A comma before the first slash means the field holds
// no date. On failure next is left untouched.
std::optional<CivilDate> readSlashDate(std::string_view text, size_t start, size_t* next)
{
    if (start > text.size())
        return std::nullopt;
    const size_t first = text.find_first_of("/,", start);
    if (first == std::string_view::npos || text[first] == ',')
        return std::nullopt;
    const size_t second = text.find('/', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    size_t yearEnd = second + 1;
    while (yearEnd < text.size() && isDigit(text[yearEnd]))
        ++yearEnd;
    const int month = parseDigits(text.substr(start, first - start));
    const int day = parseDigits(text.substr(first + 1, second - first - 1));
    const int year = parseDigits(text.substr(second + 1, yearEnd - second - 1));
    if (month < 0 || day < 0 || year < 0 || !isStorableDate(year, month, day))
        return std::nullopt;
    if (next)
        *next = std::min(yearEnd + 1, text.size());
    return CivilDate{year, month, day};
}

// The first 13 characters are skipped before commas are counted. If "a,b,c,d,e,f" remains, Close
// reads d and the other column reads f, which runs to the end of the record.
float readColumn(std::string_view record, PriceColumn column)
{
    if (record.size() <= 13)
        return 0.0f;
    std::string_view rest = record.substr(13);
    const int commas = column == PriceColumn::Close ? 3 : 5;
    for (int i = 0; i < commas; ++i) {
        size_t at = rest.find(',');
        if (at == std::string_view::npos)
            return 0.0f;
        rest.remove_prefix(at + 1);
    }
    if (column == PriceColumn::Close)
        rest = rest.substr(0, rest.find(','));
    return readAnswerNumber(rest);
}

int recordDay(std::string_view record)
{
    if (record.size() < 10)
        return -1;
    const unsigned char* c = reinterpret_cast<const unsigned char*>(record.data());
    // A character below '0' wraps round to a huge unsigned value, so the single test against 9
    // catches both sides of the digit range.
    const unsigned y0 = c[0] - 48u, y1 = c[1] - 48u, y2 = c[2] - 48u, y3 = c[3] - 48u;
    const unsigned m0 = c[5] - 48u, m1 = c[6] - 48u, d0 = c[8] - 48u, d1 = c[9] - 48u;
    if ((y0 > 9) | (y1 > 9) | (y2 > 9) | (y3 > 9) | (m0 > 9) | (m1 > 9) | (d0 > 9) | (d1 > 9))
        return -1;
    const int year = int(y0 * 1000 + y1 * 100 + y2 * 10 + y3);
    const int month = int(m0 * 10 + m1);
    const int day = int(d0 * 10 + d1);
    if (year < 1900 || year > 2027 || month < 1 || month > 12 || day < 1 ||
        (day > 28 && day > daysInMonth(year, month)))
        return -1;
    // The day takes the low 5 bits and the month the next 4, so packed values sort in date order.
    // 14 March 2020 gives 14 + 96 + 61440 = 61550. The smallest valid result is 33, so -1 cannot
    // be mistaken for a date.
    return day + month * 32 + (year - 1900) * 512;
}

std::optional<DayDate> readRecordDate(std::string_view record)
{
    const int day = recordDay(record);
    if (day < 0)
        return std::nullopt;
    return DayDate(day);
}

float readRecordPrice(std::string_view record, PriceColumn column)
{
    // Fields are short: a plain walk beats a library search here.
    const char* begin = record.data();
    const char* end = begin + record.size();
    // The last field is found by walking back from the end, whatever the number of fields before
    // it.
    if (column == PriceColumn::AdjClose) {
        const char* from = end;
        while (from != begin && from[-1] != ',')
            --from;
        return readAnswerNumber(std::string_view(from, size_t(end - from)));
    }
    // The fifth field: after the fourth comma, up to the next one.
    const char* from = begin;
    // The step past each character follows its test, so the loop ends just after the fourth comma.
    // With fewer commas it reaches the end and gives 0.
    for (int commas = 0; commas < 4; ++from) {
        if (from == end)
            return 0.0f;
        commas += *from == ',';
    }
    const char* to = from;
    while (to != end && *to != ',')
        ++to;
    return readAnswerNumber(std::string_view(from, size_t(to - from)));
}

// Hours and minutes are joined into one number: "4:05pm" gives 405, then 1605. "12:30pm" stays
// 1230, because only values below 1200 are moved to the afternoon.
std::optional<int> readQuoteTime(std::string_view text, size_t start)
{
    size_t p = start;
    while (p < text.size() && !isDigit(text[p]))
        ++p;
    if (p >= text.size())
        return std::nullopt;
    std::string digits;
    while (p < text.size() && isDigit(text[p]))
        digits += text[p++];
    if (p < text.size())
        ++p; // the separator between hours and minutes
    while (p < text.size() && isDigit(text[p]))
        digits += text[p++];
    const int hhmm = parseDigits(digits);
    if (hhmm < 0)
        return std::nullopt;
    if (p < text.size() && (text[p] == 'p' || text[p] == 'P') && hhmm < 1200)
        return hhmm + 1200;
    return hhmm;
}

// Months are counted from zero in the request, days from one: 14 March 2020 becomes
// "&a=2&b=14&c=2020".
std::string startParams(const CivilDate& d)
{
    return "&a=" + std::to_string(d.month - 1) + "&b=" + std::to_string(d.day) + "&c=" + std::to_string(d.year);
}

std::string endParams(const CivilDate& d)
{
    return "&d=" + std::to_string(d.month - 1) + "&e=" + std::to_string(d.day) + "&f=" + std::to_string(d.year) +
           "&g=d";
}

std::string percentEncode(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Without the cast, bytes above 127 could be negative and index outside the hex table.
        // Each byte is escaped by itself: a space becomes "%20", and a two-byte UTF-8 character
        // becomes two escapes.
        const unsigned char u = static_cast<unsigned char>(ch);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
            u == '_' || u == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

} // namespace trendmill
