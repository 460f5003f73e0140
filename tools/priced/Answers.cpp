/*
 * Builds the texts a price server sends back from a stored market: CSV price history, one-line
 * quotes, pages of constituents and a small HTML page per share. Each answer depends on a given
 * moment, and servedDays and openDay decide which days are visible then. Prices are read through
 * priceAt and lastRecord, which handle series that start later than the market's day list. Figures
 * the store lacks, such as volume, high, low and dividend dates, come from a hash of the share
 * code, so repeating a request gives the same text. Nothing is kept between calls.
 */
#include "Answers.h"

#include "common/Text.h"
#include "store/PriceText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace trendmill::priced {

namespace {

// A series element by day index (0 before the series starts).
float priceAt(const MarketSlot& s, int pos, size_t dayIndex)
{
    // The series is aligned to the end of the day list. With 10 days and 4 prices, day index 7
    // reads v[7 + 4 - 10] = v[1], and indexes below 6 give 0. The sum comes before the subtraction
    // because the values are unsigned. dayIndex must be below the number of days.
    const PriceSeries& v = s.series[size_t(pos)];
    const size_t n = s.days.size();
    if (v.size() > n || dayIndex + v.size() < n)
        return 0;
    return v[dayIndex + v.size() - n];
}

// The last day index below `end` with a price of its own, or -1.
long lastRecord(const MarketSlot& s, int pos, size_t end)
{
    // Searches backwards and skips days without a positive price. Testing i before decrementing
    // lets the unsigned counter stop at 0, and end = 0 gives -1 at once.
    for (size_t i = end; i-- > 0;) {
        const float p = priceAt(s, pos, i);
        if (p > 0)
            return long(i);
        if (p == 0 && i + s.series[size_t(pos)].size() < s.days.size())
            break; // before the series
    }
    return -1;
}

uint64_t mix(std::string_view code, uint64_t salt)
{
    // The same code and salt give the same number on each call, while different salts let one code
    // yield separate draws for dividends, volume and price spread.
    uint64_t h = 1469598103934665603ull ^ salt;
    for (char c : code) {
        h ^= uint8_t(c);
        h *= 1099511628211ull;
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

void appendFixed(std::string& out, double v, int decimals)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    // If the number does not fit the buffer, nothing is appended.
    out.append(buf, ec == std::errc() ? end : buf);
}

void appendPrice(std::string& out, float v)
{
    char buf[32];
    // Without a precision to_chars writes the shortest text that reads back as the same float, so
    // 12.5 stays "12.5".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, ec == std::errc() ? end : buf);
}

void appendNumber(std::string& out, uint64_t v)
{
    // A 64-bit number has at most 20 digits, so the conversion cannot run out of room.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

void appendIso(std::string& out, DayDate d)
{
    const CivilDate c = decodeDayDate(d);
    // Each digit is worked out by hand, which holds for years 0 to 9999. The closing 0 is not
    // copied.
    char buf[11] = {char('0' + c.year / 1000),
                    char('0' + c.year / 100 % 10),
                    char('0' + c.year / 10 % 10),
                    char('0' + c.year % 10),
                    '-',
                    char('0' + c.month / 10),
                    char('0' + c.month % 10),
                    '-',
                    char('0' + c.day / 10),
                    char('0' + c.day % 10),
                    0};
    out.append(buf, 10);
}

void appendChange(std::string& out, double change)
{
    // The sign is written separately so that a rise, or no change at all, shows a plus: 0 becomes
    // "+0.00".
    out += change < 0 ? '-' : '+';
    appendFixed(out, std::fabs(change), 2);
}

// A price between the day before's close and the day's close, as trading stands at midday.
float intradayPrice(float before, float close)
{
    // Halfway between the two closes, rounded to cents: 10 and 10.5 give 10.25. With no earlier
    // price the day's own close is used.
    const double p = before > 0 ? (double(before) + double(close)) / 2 : double(close);
    return float(std::round(p * 100) / 100);
}

// Five minutes after a closing time, at most 23:59.
int afterClose(int closing)
{
    // Times are hours * 100 + minutes, so the carry is done by hand: 1657 becomes 1702, and 2358
    // would pass midnight and becomes 2359.
    int h = closing / 100;
    int m = closing % 100 + 5;
    if (m >= 60) {
        m -= 60;
        ++h;
    }
    return h >= 24 ? 2359 : h * 100 + m;
}

// Whether a market trades on `now`'s day and has not closed yet: that day's index.
std::optional<size_t> openDay(const ServedMarket& m, const Moment& now)
{
    // Uses the opposite test to servedDays, so a trading day is either open or served at a given
    // moment, never both.
    if (now.hhmm >= m.closingTime)
        return std::nullopt;
    const auto& days = m.slot.days;
    auto it = std::lower_bound(days.begin(), days.end(), now.day);
    if (it == days.end() || *it != now.day)
        return std::nullopt;
    return size_t(it - days.begin());
}

// One price as a quote or a constituents line gives it.
struct Quoted {
    float price = 0;
    // 0 means there is no earlier price; appendQuoteFields then reports a change of zero.
    float before = 0;
    DayDate day = 0;
    int hhmm = 0;
};

// The last close of a share before day index `end`, timed after the closing time.
std::optional<Quoted> closeBefore(const ServedMarket& m, size_t end, int pos = 0)
{
    const MarketSlot& s = m.slot;
    const long k = lastRecord(s, pos, end);
    if (k < 0)
        return std::nullopt;
    // The second search ends at k, which is excluded, so it finds the price before the one being
    // quoted, across any gap.
    const long prev = lastRecord(s, pos, size_t(k));
    Quoted q;
    q.price = priceAt(s, pos, size_t(k));
    q.before = prev >= 0 ? priceAt(s, pos, size_t(prev)) : 0;
    q.day = s.days[size_t(k)];
    q.hhmm = afterClose(m.closingTime);
    return q;
}

std::optional<Quoted> quoted(const ServedMarket& m, int pos, const Moment& now, std::optional<size_t> open)
{
    const MarketSlot& s = m.slot;
    // The caller passes the open day in, so a page of many shares looks it up once. A share
    // without a price on that day falls through to its last close, and servedDays leaves the open
    // day out.
    if (open) {
        const float today = priceAt(s, pos, *open);
        if (today > 0) {
            const long prev = lastRecord(s, pos, *open);
            Quoted q;
            q.before = prev >= 0 ? priceAt(s, pos, size_t(prev)) : 0;
            q.price = intradayPrice(q.before, today);
            q.day = now.day;
            q.hhmm = now.hhmm;
            return q;
        }
    }
    return closeBefore(m, servedDays(m, now), pos);
}

void appendQuoteFields(std::string& out, const Quoted& q, uint64_t volume)
{
    appendPrice(out, q.price);
    out += ",\"";
    out += slashDate(q.day);
    out += "\",\"";
    out += quoteTime(q.hhmm);
    out += "\",";
    appendChange(out, q.before > 0 ? double(q.price) - double(q.before) : 0.0);
    out += ',';
    appendNumber(out, volume);
    out += '\n';
}

std::string htmlEscape(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

size_t servedDays(const ServedMarket& m, const Moment& now)
{
    // Counts the days before now and adds today once the closing time is reached. With a close of
    // 1630, today is missing at 1629 and included at 1630.
    const auto& days = m.slot.days;
    auto it = std::lower_bound(days.begin(), days.end(), now.day);
    size_t n = size_t(it - days.begin());
    if (it != days.end() && *it == now.day && now.hhmm >= m.closingTime)
        ++n;
    return n;
}

bool hasAdjustment(std::string_view code)
{
    return mix(code, 7) % 2 == 0;
}

std::string historyAnswer(const ServedMarket& m, int position, const Moment& now, const DateRange& range)
{
    const MarketSlot& s = m.slot;
    const std::string code = trimRight(s.codeAt(position));
    const size_t served = servedDays(m, now);
    std::string out = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    if (served == 0)
        return out;

    // A quarterly dividend takes 1% off every earlier price of some shares.
    const bool adjusted = position > 0 && hasAdjustment(code);
    // A day from 1 to 28 exists in every month, so each dividend date is valid.
    const int dividendDay = 1 + int(mix(code, 11) % 28);
    const CivilDate last = decodeDayDate(s.days.back());
    int dividendYear = last.year;
    int dividendMonth = 10 + int(mix(code, 13) % 3); // the year's last dividend month
    auto dividend = [&] { return encodeDayDate(dividendDay, dividendMonth, dividendYear); };
    auto previousDividend = [&] {
        // Steps back a quarter: from month 12 to 9, 6 and 3, then to 0, which becomes month 12 of
        // the year before.
        dividendMonth -= 3;
        if (dividendMonth < 1) {
            dividendMonth += 12;
            --dividendYear;
        }
    };
    // The first guess lies in the last quarter of the final year and may fall after the stored
    // data, so it moves back to a dividend on or before the last day.
    while (dividend() > s.days.back())
        previousDividend();
    double factor = 1.0;

    out.reserve(out.size() + served * 56);
    for (size_t i = served; i-- > 0;) {
        const DayDate day = s.days[i];
        if (day < range.from)
            break;
        const float close = priceAt(s, position, i);
        if (close == 0 && i + s.series[size_t(position)].size() < s.days.size())
            break;
        // Runs before the range check below, so days later than range.to still count their
        // dividends. A day before two dividends gets 0.99 * 0.99 = 0.9801; the dividend day itself
        // is not reduced by its own dividend.
        while (adjusted && dividendYear >= 1900 && day < dividend()) {
            factor *= 0.99;
            previousDividend();
        }
        if (close <= 0 || day > range.to)
            continue;
        const long prev = lastRecord(s, position, i);
        const double open = prev >= 0 ? double(priceAt(s, position, size_t(prev))) : double(close);
        // With the day as salt, each day has its own figures. High and low lie at most 0.99%
        // outside open and close, so low <= open, close <= high holds before rounding.
        const uint64_t h = mix(code, day);
        const double high = std::max(open, double(close)) * (1.0 + double(h % 100) / 10000.0);
        const double low = std::min(open, double(close)) * (1.0 - double(h / 100 % 100) / 10000.0);
        appendIso(out, day);
        out += ',';
        appendFixed(out, open, 2);
        out += ',';
        appendFixed(out, high, 2);
        out += ',';
        appendFixed(out, low, 2);
        out += ',';
        appendPrice(out, close);
        out += ',';
        appendNumber(out, 1000 + h / 10000 % 5000000);
        out += ',';
        if (adjusted && factor != 1.0) {
            const double adj = double(close) * factor;
            // Prices that fall below 1 after adjustment get four decimals, since two would lose
            // too much of them.
            appendFixed(out, adj, adj >= 1 ? 2 : 4);
        } else {
            appendPrice(out, close);
        }
        out += '\n';
    }
    return out;
}

std::optional<std::string> quoteAnswer(const ServedMarket& m, const Moment& now, const QuoteChoice& choice)
{
    const MarketSlot& s = m.slot;
    std::optional<Quoted> q;
    if (choice.staleDay) {
        // upper_bound makes the chosen day itself count: if it is at index 4, the search ends at 5
        // and may return 4.
        auto it = std::upper_bound(s.days.begin(), s.days.end(), *choice.staleDay);
        q = closeBefore(m, size_t(it - s.days.begin()));
    } else {
        q = quoted(m, 0, now, choice.stale ? std::nullopt : openDay(m, now));
        // The open day was withheld above, so q is a close. Searching again below its day gives
        // the close before it, or nothing if there is none.
        if (q && choice.stale) {
            // One day back from the close it would give.
            auto it = std::lower_bound(s.days.begin(), s.days.end(), q->day);
            q = closeBefore(m, size_t(it - s.days.begin()));
        }
    }
    if (!q)
        return std::nullopt;
    std::string out;
    appendQuoteFields(out, *q, 0);
    return out;
}

std::optional<std::string> constituentsPage(const ServedMarket& m, const Moment& now, size_t offset)
{
    const MarketSlot& s = m.slot;
    const std::optional<size_t> open = openDay(m, now);
    // The day the index is quoted for at that moment. A share the master holds
    // in its delisted block still traded on that day when its quote is of it
    // (it went later): it is listed after the live ones.
    const size_t served = servedDays(m, now);
    const DayDate quoteDay = open ? now.day : served > 0 ? s.days[served - 1] : DayDate(0);
    std::string out;
    size_t listed = 0;
    for (int i = 0; i + 1 < s.shareCount() && listed < offset + kPageLines; ++i) {
        const bool live = i + 1 < s.shareCount() - s.delisted;
        // Position 0 is the index, followed by the delisted block and then the live shares. With
        // 10 entries and 3 delisted, i = 0 to 5 gives positions 4 to 9, and i = 6 to 8 gives
        // positions 1 to 3.
        const int pos = live ? s.delisted + 1 + i : i + 1 - (s.shareCount() - 1 - s.delisted);
        const std::optional<Quoted> q = quoted(m, pos, now, open);
        if (!q)
            continue; // no price yet at that moment
        if (!live && q->day != quoteDay)
            continue; // gone before that moment
        // Shares on earlier pages are counted but not written. The count comes after the two skips
        // above, so offsets refer to listed lines, not to positions.
        if (listed++ < offset)
            continue;
        const std::string code = trimRight(s.codeAt(pos));
        out += '"';
        out += code;
        out += "\",";
        appendQuoteFields(out, *q, 1000 + mix(code, q->day) % 500000);
    }
    // Nothing was written for this page, either because offset is at or past the end or because no
    // share has a quote.
    if (listed <= offset)
        return std::nullopt;
    return out;
}

std::string fundamentalsPage(const ServedMarket& m, int position, const Moment& now)
{
    const std::string code = trimRight(m.slot.codeAt(position));
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + htmlEscape(code) +
                      "</title></head>\n<body>\n<h1>" + htmlEscape(code) + "</h1>\n<p>Market: " + htmlEscape(m.name) +
                      "</p>\n";
    // No open day is passed, so the page shows the last close even during trading hours. A share
    // without any price simply lacks this line.
    if (std::optional<Quoted> q = quoted(m, position, now, std::nullopt)) {
        out += "<p>Last close: ";
        appendPrice(out, q->price);
        out += " on " + isoDate(q->day) + "</p>\n";
    }
    out += "<table>\n<tr><th>Date</th><th>Close</th></tr>\n";
    const size_t served = servedDays(m, now);
    int rows = 0;
    // Newest first, and only days with a price use up one of the ten rows.
    for (size_t i = served; i-- > 0 && rows < 10;) {
        const float p = priceAt(m.slot, position, i);
        if (p <= 0)
            continue;
        out += "<tr><td>" + isoDate(m.slot.days[i]) + "</td><td>";
        appendPrice(out, p);
        out += "</td></tr>\n";
        ++rows;
    }
    out += "</table>\n</body></html>\n";
    return out;
}

std::string quoteTime(int hhmm)
{
    const int h = hhmm / 100;
    const int mm = hhmm % 100;
    // Hours 0 and 12 both show as 12: 0 gives "12:00am", 1200 gives "12:00pm" and 1630 gives
    // "4:30pm".
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    std::string out = std::to_string(h12) + ":" + twoDigits(mm);
    out += h >= 12 ? "pm" : "am";
    return out;
}

std::string slashDate(DayDate day)
{
    const CivilDate c = decodeDayDate(day);
    return std::to_string(c.month) + "/" + std::to_string(c.day) + "/" + std::to_string(c.year);
}

} // namespace trendmill::priced
