#pragma once

#include "common/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trendmill::portfolio {

// A purchase date packs a calendar date into 16 bits: day in bits 0-4, month
// in bits 5-8, year - 1950 in bits 9-15. 0 means no date.
using PurchaseDate = uint16_t;

// "15-Mar-04"; "-" for 0.
std::string formatPurchaseDate(PurchaseDate date);
// The same form for a calendar date: the day, the month and the last two
// digits of the year (a date after 2049 therefore reads back as 1950-1999).
std::string purchaseDateText(const CivilDate& date);
// The packed value of a calendar date (year field taken modulo 128).
PurchaseDate encodePurchaseDate(const CivilDate& date);

// Reads a purchase date text: "-" is 0; "15-Mar-04" and "5-Mar-04" are read by
// the position of their dashes; two-digit years 50-99 are 1950-1999, 00-49
// 2000-2049. Nothing when the day or the year is not a number.
std::optional<PurchaseDate> parsePurchaseDate(std::string_view text);
// The date a purchase date stands for, when it is a real calendar date.
std::optional<CivilDate> purchaseCalendarDate(PurchaseDate date);
// A typed date text the table accepts: one that reads back to a real date, or "-".
bool isPurchaseDateText(std::string_view text);

// The value of a price text: the longest leading decimal number (0 when there
// is none); when the reading stops at one of the glyphs ¼ ½ ¾, its fraction
// is added (away from zero after a minus sign). Anything after that is ignored.
float parsePriceText(std::string_view text, char decimalSeparator = '.');

// A No. Held text: a whole number that fits 32 bits, or nothing.
std::optional<int32_t> parseHeld(std::string_view text);
// The message for a No. Held text that is not a whole number.
std::string heldConversionError(std::string_view text);
// The message for a Date of Purchase text that cannot be read back.
std::string dateConversionError(std::string_view text);

} // namespace trendmill::portfolio
