/*
 * Converts between the texts of editable cells and their stored values: purchase dates packed into
 * 16 bits, prices with decimals or fraction glyphs, and whole numbers held. A packed date has the
 * day in bits 0-4, the month in bits 5-8 and the years since 1950 in bits 9-15, with 0 for no
 * date, shown as "-". parsePurchaseDate is lenient and serves conversion, while isPurchaseDateText
 * also checks the form of the text.
 */
#include "portfolio/PortfolioText.h"

#include "common/Text.h"
#include "store/PriceText.h"

#include <cstdlib>
#include <string>

namespace trendmill::portfolio {

namespace {

constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";

// 1-based position of `part` in the month names, 0 when absent or empty.
int monthNamePosition(std::string_view part)
{
    // Searching for an empty string would succeed at the start and pass for January.
    if (part.empty())
        return 0;
    const size_t at = kMonths.find(part);
    return at == std::string_view::npos ? 0 : int(at) + 1;
}

// Characters from 1-based position `from`, at most `count` of them.
std::string_view piece(std::string_view s, size_t from, size_t count)
{
    // The check is needed because substr throws when its start lies beyond the end; short date
    // texts give empty pieces instead. from must be at least 1.
    if (from - 1 >= s.size())
        return {};
    return s.substr(from - 1, count);
}

// There is no overflow check: the callers here pass at most two digits.
std::optional<int> digitsValue(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

std::string purchaseDateText(const CivilDate& date)
{
    const int month = date.month >= 1 && date.month <= 12 ? date.month : 0;
    const std::string name = month ? std::string(kMonths.substr(size_t(month - 1) * 3, 3)) : std::string("???");
    const int yy = ((date.year % 100) + 100) % 100;
    return std::to_string(date.day) + "-" + name + "-" + twoDigits(yy);
}

PurchaseDate encodePurchaseDate(const CivilDate& date)
{
    // The second modulo keeps the field non-negative for years before 1950, where % gives a
    // negative remainder.
    const int field = ((date.year - 1950) % 128 + 128) % 128;
    return PurchaseDate((date.day & 31) | ((date.month & 15) << 5) | (field << 9));
}

std::string formatPurchaseDate(PurchaseDate date)
{
    if (date == 0)
        return "-";
    return purchaseDateText({1950 + (date >> 9), (date >> 5) & 15, date & 31});
}

std::optional<PurchaseDate> parsePurchaseDate(std::string_view text)
{
    if (text == "-")
        return PurchaseDate(0);
    // A dash in third place means a two-digit day, which moves the month and year one character to
    // the right.
    const bool twoDigitDay = text.size() >= 3 && text[2] == '-';
    const auto day = digitsValue(twoDigitDay ? piece(text, 1, 2) : piece(text, 1, 1));
    const int monthPos = monthNamePosition(twoDigitDay ? piece(text, 4, 3) : piece(text, 3, 3));
    const auto yy = digitsValue(twoDigitDay ? piece(text, 8, 2) : piece(text, 7, 2));
    if (!day || !yy)
        return std::nullopt;
    // Month names start at positions 1, 4, 7 and so on, so "Mar" at 7 gives (7 + 2) / 3 = 3. An
    // unknown name has position 0 and gives month 0, not an error.
    const int month = (monthPos + 2) / 3;
    // Two-digit years from 50 belong to the 1900s and the rest to the 2000s. For 15-Mar-04 the
    // field is 54, and the result is 3 * 32 + 15 + 54 * 512 = 27759.
    const int field = *yy >= 50 ? *yy - 50 : *yy + 50;
    return PurchaseDate(unsigned(month * 32 + *day + field * 512) & 0xFFFFu);
}

std::optional<CivilDate> purchaseCalendarDate(PurchaseDate date)
{
    const CivilDate d{1950 + (date >> 9), (date >> 5) & 15, date & 31};
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month))
        return std::nullopt;
    return d;
}

bool isPurchaseDateText(std::string_view text)
{
    if (text == "-")
        return true;
    // d-Mon-yy or dd-Mon-yy, nothing more.
    const size_t dayDigits = text.size() == 8 ? 1 : text.size() == 9 ? 2 : 0;
    // The length is settled first, which keeps both index accesses inside the text.
    if (dayDigits == 0 || text[dayDigits] != '-' || text[dayDigits + 4] != '-')
        return false;
    const int monthPos = monthNamePosition(text.substr(dayDigits + 1, 3));
    // The remainder test rejects three letters that straddle two months, such as "anF" at position
    // 2.
    if (monthPos == 0 || monthPos % 3 != 1 || !digitsValue(text.substr(0, dayDigits)) ||
        !digitsValue(text.substr(dayDigits + 5)))
        return false;
    const auto date = parsePurchaseDate(text);
    return date && purchaseCalendarDate(*date).has_value();
}

float parsePriceText(std::string_view text, char decimalSeparator)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const size_t start = i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == decimalSeparator) {
        size_t j = i + 1;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
            digits = true;
        }
        // A separator is consumed only when a digit stands on at least one side of it, so a lone
        // separator leaves the value at 0.
        if (digits)
            i = j;
    }
    long double value = 0;
    if (digits) {
        std::string number(text.substr(start, i - start));
        for (char& c : number)
            if (c == decimalSeparator)
                c = '.';
        value = std::strtold(number.c_str(), nullptr);
    }
    // Reading stopped at i: a fraction glyph there adds its quarters.
    const std::string_view rest = text.substr(i);
    for (int q = 0; q < 3; ++q) {
        if (startsWith(rest, kQuarterGlyphs[q])) {
            // The glyphs are taken in order as one, two and three quarters, with the sign of the
            // whole number: "12½" gives 12.5 and "-3¼" gives -3.25. A glyph without digits counts
            // from 0, and text such as "n/a" gives 0.
            const long double fraction = 0.25L * (q + 1);
            value += negative ? -fraction : fraction;
            break;
        }
    }
    return float(value);
}

std::optional<int32_t> parseHeld(std::string_view text)
{
    long v = 0;
    // The value is range-checked as a long before narrowing, so 3000000000 is refused instead of
    // wrapping to a negative count.
    if (!parseInt(text, v) || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return int32_t(v);
}

std::string heldConversionError(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value.";
}

std::string dateConversionError(std::string_view text)
{
    return "'" + std::string(text) +
           "' is not a valid date. Type a date such as 15-Mar-04, or choose one in the calendar.";
}

} // namespace trendmill::portfolio
