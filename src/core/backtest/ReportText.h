#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trendmill {

// Money: two decimals, at most 7 significant digits, halves away from zero;
// more than 7 digits before the point switch to exponent form (1.234568E8).
std::string moneyText(double value, char decimalSeparator = '.');
// The money text of value x 100 followed by "%".
std::string percentText(double value, char decimalSeparator = '.');
// "1 day", "2 days".
std::string dayCountText(int days);
// A typed decimal number: optional sign, digits with the decimal separator,
// optional exponent; spaces around it are allowed. Nothing for anything else.
std::optional<double> parseDecimal(std::string_view text, char decimalSeparator = '.');

} // namespace trendmill
