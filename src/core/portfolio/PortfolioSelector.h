#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trendmill {

// The last entry of the portfolio selector, which starts a new portfolio.
inline constexpr const char* kAddNewPortfolio = "[Add new portfolio]";

// Portfolio files at least this big are not offered in the selector.
inline constexpr std::uintmax_t kPortfolioFileLimit = 10000;

// The names offered in the portfolio selector before its last entry: every
// "*.dat" file of the folder smaller than the limit, without ".dat", in name
// order.
std::vector<std::string> portfolioNamesInFolder(const std::filesystem::path& dir);

// The selector entry chosen at start from the stored index: the first entry
// when the index names the last entry ("[Add new portfolio]") or no entry.
int initialPortfolioIndex(int storedIndex, int entryCount);

// The index stored at close: 0 when no portfolio is selected or the portfolio
// table has only its header row and its new-entry row.
int storedPortfolioIndex(int selectedIndex, int tableRowCount);

} // namespace trendmill
