#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trendmill {

// The account number that identifies the user to the price server: a random
// decimal number, made on first use and kept in the main settings as "account".
inline constexpr const char* kAccountSetting = "account";

// A new random account number (nine decimal digits, not starting with 0).
std::string makeAccountNumber();
// One to eighteen decimal digits.
bool isAccountNumber(std::string_view text);

// The "account" value of the [General] section of a settings file's text (the
// window's settings file), when it is an account number.
std::optional<std::string> accountInSettingsText(std::string_view text);
// The settings file's text with "account" set in its [General] section; every
// other line is kept as it is.
std::string settingsTextWithAccount(std::string_view text, const std::string& account);

} // namespace trendmill
