#pragma once

#include "common/Prompts.h"
#include "store/MarketStore.h"

#include <filesystem>
#include <string>
#include <vector>

namespace trendmill {

// A file holds at most this many share columns; a larger market is split into parts.
inline constexpr int kExportColumnsPerFile = 255;

// The share columns a market's export holds: every share, the index series included.
int exportColumnCount(const MarketSlot& slot);
// One file for fewer than 256 columns, otherwise one per run of 255.
int exportPartCount(int columns);

// The name the save dialog proposes: "<code>.csv", or "<code> (1).csv" when the
// market needs several files.
std::string proposedExportName(const std::string& marketCode, int columns);

// The files of an export: the chosen file holds the first part; further parts
// are named from it with " (n)" before the extension (a chosen name that ends
// in " (1)" has that replaced).
std::vector<std::filesystem::path> exportFileNames(const std::filesystem::path& chosen, int parts);

// A price as the export writes it: its magnitude, a whole value as an integer,
// otherwise two decimals (at most 7 significant digits, "." as separator).
std::string formatExportPrice(float value);

// The text of one file: a header "Date" and the display names of the columns
// [firstColumn, firstColumn + columnCount), then one line per market day, oldest
// first, with the day (5-Mar-07) and each share's price that day (0 before its
// first price). Lines end with CR LF.
std::string exportPartText(const MarketStore& store, int slot, int firstColumn, int columnCount);

struct ExportResult {
    bool ok = true;
    std::vector<std::filesystem::path> written; // the files written completely, in order
};

// The Export command for a loaded market after the save dialog: writes every
// part. A file that cannot be created or written ends the export with the
// error box; files written before it stay.
ExportResult exportMarket(const MarketStore& store, int slot, const std::filesystem::path& chosen, Prompts& prompts);

} // namespace trendmill
