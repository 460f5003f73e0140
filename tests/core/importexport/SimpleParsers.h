#pragma once

// The import parsers as they were first written, one line and one field after
// another over the whole file in memory: the simple way that the one-pass
// parsers of the program must agree with.

#include "common/Text.h"
#include "importexport/CsvText.h"
#include "importexport/HistoryFile.h"
#include "importexport/ImportName.h"
#include "importexport/OneDayFile.h"
#include "store/Codes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace trendmill::test::simple {

struct DayLine {
    std::string_view symbol;
    float price = 0;
};

namespace detail {

constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";

// Position just after the k-th comma at or after `from` (k >= 1), or npos.
inline size_t afterCommas(std::string_view line, int k, size_t from)
{
    for (size_t i = from; i < line.size(); ++i)
        if (line[i] == ',' && --k == 0)
            return i + 1;
    return std::string_view::npos;
}

// Number of commas in the line, eight bytes at a time.
inline size_t countCommas(std::string_view line)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const char* p = line.data();
    const size_t n = line.size();
    uint64_t count = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t x = w ^ (kOnes * ',');
        // High bit set in exactly the bytes of x that are zero.
        const uint64_t zero = ~(((x & kLow7) + kLow7) | x) & (kOnes << 7);
        count += ((zero >> 7) * kOnes) >> 56;
    }
    for (; i < n; ++i)
        count += p[i] == ',';
    return size_t(count);
}

// The field starting at `start`, up to the next comma or the end of the line.
inline std::string_view fieldAt(std::string_view line, size_t start)
{
    size_t end = start;
    while (end < line.size() && line[end] != ',')
        ++end;
    return line.substr(start, end - start);
}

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

inline bool storeDate(int year, int month, int day, DayDate& out)
{
    if (!isStorableDate(year, month, day))
        return false;
    out = encodeDayDate(day, month, year);
    return true;
}

// yyyy-mm-dd
inline bool readIsoDate(std::string_view field, DayDate& out)
{
    const size_t a = field.find('-');
    const size_t b = a == std::string_view::npos ? a : field.find('-', a + 1);
    if (b == std::string_view::npos || a != 4)
        return false;
    const std::string_view m = field.substr(a + 1, b - a - 1), d = field.substr(b + 1);
    if (m.size() > 2 || d.size() > 2)
        return false;
    return storeDate(parseDigits(field.substr(0, a)), parseDigits(m), parseDigits(d), out);
}

// d-Mon-yy; a two-digit year below 29 is in the 2000s.
inline bool readMonthNameDate(std::string_view field, DayDate& out)
{
    const size_t a = field.find('-');
    if (a == std::string_view::npos || a == 0 || a > 2 || field.size() != a + 7 || field[a + 4] != '-')
        return false;
    const std::string_view mon = field.substr(a + 1, 3);
    const size_t at = kMonths.find(mon);
    if (at == std::string_view::npos || at % 3 != 0)
        return false;
    const std::string_view yy = field.substr(a + 5, 2);
    int year = parseDigits(yy);
    if (year < 0)
        return false;
    year += year < 29 ? 2000 : 1900;
    return storeDate(year, int(at / 3) + 1, parseDigits(field.substr(0, a)), out);
}

// A record of a header layout: its date and the chosen price.
inline bool readHeaderRecord(std::string_view line, HistoryLayout layout, bool unadjusted, DayDate& day, float& price)
{
    size_t firstComma = 0;
    if (layout == HistoryLayout::Adjusted && line.size() > 10 && line[4] == '-' && line[7] == '-' && line[10] == ',') {
        // The usual yyyy-mm-dd, read in place.
        if (!storeDate(digitsAt(line, 0, 4), digitsAt(line, 5, 2), digitsAt(line, 8, 2), day))
            return false;
        firstComma = 10;
    } else {
        firstComma = line.find(',');
        if (firstComma == std::string_view::npos)
            return false;
        const std::string_view dateField = line.substr(0, firstComma);
        if (!(layout == HistoryLayout::Adjusted ? readIsoDate(dateField, day) : readMonthNameDate(dateField, day)))
            return false;
    }
    const size_t open = firstComma + 1;
    // The price field counted from the line's end: a layout's usual number of
    // commas puts it there (Adj Close last; Close last but one in the Close
    // layout, last but two in the adjusted one). Any other count takes the
    // long way from the front.
    const bool adjClose = layout == HistoryLayout::Adjusted && !unadjusted;
    const size_t fromEnd = adjClose ? 0 : layout == HistoryLayout::Adjusted ? 2 : 1;
    if (countCommas(line) == (layout == HistoryLayout::Adjusted ? 6u : 5u)) {
        size_t end = line.size(), start = end;
        for (size_t k = 0;; --start) {
            if (line[start - 1] == ',') {
                if (k == fromEnd)
                    break;
                ++k;
                end = start - 1;
            }
        }
        price = parseCsvPrice(line.substr(start, end - start));
        return true;
    }
    if (adjClose) {
        // Adj Close: after five more commas, to the end of the line.
        const size_t start = afterCommas(line, 5, open);
        if (start == std::string_view::npos)
            return false;
        price = parseCsvPrice(line.substr(start));
        return true;
    }
    // Close: after three more commas, up to the next one.
    const size_t start = afterCommas(line, 3, open);
    if (start == std::string_view::npos)
        return false;
    price = parseCsvPrice(fieldAt(line, start));
    return true;
}

// mm/dd/yyyy, one separator, the price to the end of the line.
inline bool readPlainRecord(std::string_view line, DayDate& day, float& price)
{
    if (line.size() < 11)
        return false;
    if (!storeDate(parseDigits(line.substr(6, 4)), parseDigits(line.substr(0, 2)), parseDigits(line.substr(3, 2)), day))
        return false;
    price = parseCsvPrice(line.substr(11));
    return true;
}

} // namespace detail

inline HistoryLayout historyLayout(std::string_view text)
{
    if (text.find("Adj Close") != std::string_view::npos)
        return HistoryLayout::Adjusted;
    if (text.find("Close") != std::string_view::npos)
        return HistoryLayout::Close;
    return HistoryLayout::Plain;
}

inline ImportParse parseHistoryFile(std::string_view text, bool unadjusted, HistoryPrices& out)
{
    out.days.clear();
    out.prices.clear();
    if (!looksLikeText(text))
        return ImportParse::NotRecognized;
    text = withoutByteOrderMark(text);
    const HistoryLayout layout = simple::historyLayout(text);
    LineReader lines(text);
    std::string_view line;
    if (layout != HistoryLayout::Plain)
        lines.next(line); // the header

    // About one record per 40 bytes.
    out.days.reserve(text.size() / 40 + 1);
    out.prices.reserve(text.size() / 40 + 1);
    while (lines.next(line)) {
        if (line.empty())
            continue;
        DayDate day = 0;
        float price = 0;
        const bool ok = layout == HistoryLayout::Plain ? detail::readPlainRecord(line, day, price)
                                                       : detail::readHeaderRecord(line, layout, unadjusted, day, price);
        if (!ok) {
            out = {};
            return ImportParse::NotRecognized;
        }
        out.days.push_back(day);
        out.prices.push_back(price);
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
    return ImportParse::Ok;
}

// Lines whose symbol is no share code (blank, or with a control character)
// are passed over, their numbers (the first line being 1) in `refused`.
inline ImportParse parseOneDayFile(std::string_view text, std::vector<DayLine>& out,
                                   std::vector<size_t>* refused = nullptr)
{
    out.clear();
    if (refused)
        refused->clear();
    if (!looksLikeText(text))
        return ImportParse::NotRecognized;
    text = withoutByteOrderMark(text);
    LineReader lines(text);
    std::string_view line;
    bool first = true;
    size_t number = 0;
    out.reserve(text.size() / 32 + 1);
    while (lines.next(line)) {
        ++number;
        if (first) {
            first = false;
            if (toLower(line).find("date") != std::string::npos)
                continue;
        }
        if (line.empty())
            continue;
        const size_t firstComma = line.find(',');
        const size_t lastComma = line.rfind(',');
        if (firstComma == std::string_view::npos || firstComma == lastComma) {
            out.clear();
            if (refused)
                refused->clear();
            return ImportParse::NotRecognized;
        }
        const size_t before = line.rfind(',', lastComma - 1);
        if (!isShowableShareCode(line.substr(0, firstComma))) {
            if (refused)
                refused->push_back(number);
            continue;
        }
        out.push_back({line.substr(0, firstComma), parseCsvPrice(line.substr(before + 1, lastComma - before - 1))});
    }
    return out.empty() ? ImportParse::Empty : ImportParse::Ok;
}

} // namespace trendmill::test::simple
