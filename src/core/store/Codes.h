#pragma once

#include <string>
#include <string_view>

namespace trendmill {

// Market and share codes are stored padded with spaces to this width.
constexpr int kCodeWidth = 9;

// Text followed by spaces up to the code width; longer text is returned unchanged.
std::string padCode(std::string_view text);

// A market code names files in the data folder; refuse anything that could
// step outside it or that no file name can hold, and a blank code.
bool isSafeMarketCode(std::string_view code);

// A share code the program can store, show and export as it is: not blank,
// and no control character (a tab, an escape...).
bool isShowableShareCode(std::string_view code);

} // namespace trendmill
