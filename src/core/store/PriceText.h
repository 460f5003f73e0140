#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trendmill {

// The fraction glyphs ¼ ½ ¾ in UTF-8.
extern const char* const kQuarterGlyphs[3];

// A price as every view shows it: an integer, an integer with a quarter glyph,
// or two decimals with the given decimal separator.
std::string formatPrice(float x, char decimalSeparator = '.');

// "0" before numbers below 10.
std::string twoDigits(int n);

// A typed price: a decimal number, optionally followed directly by one of the
// quarter glyphs, which adds 0.25, 0.5 or 0.75. Nothing when it is not a number.
std::optional<float> parsePriceText(std::string_view text, char decimalSeparator = '.');

} // namespace trendmill
