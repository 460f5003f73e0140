#pragma once

#include "store/MarketStore.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace trendmill {

enum class PriceFileKind { Current, Backup };

// "<code>.mkt" or "<code>.bak" in the data folder.
std::filesystem::path priceFilePath(const std::filesystem::path& dataDir, const std::string& code, PriceFileKind kind);

// The bytes of a price file for a slot's shares, days and delisted count.
std::vector<uint8_t> encodePriceFile(const MarketSlot& slot);
// Reads a price file's bytes into codes, delisted count, days and series.
// A file shorter or longer than its header's counts say, a series longer than
// the day list or a delisted block beyond the shares is damaged: false, and
// `out` is left untouched.
bool decodePriceFile(std::span<const uint8_t> bytes, MarketSlot& out);
// Reads a whole price file straight into `out`'s arrays; same checks.
bool readPriceFile(const std::filesystem::path& file, MarketSlot& out);

// Reads the market's current or backup file into the slot. False when the file
// is missing (the slot is untouched) or damaged. Reading the backup marks the
// slot modified, reading the current file clears the mark.
bool getPricesFile(MarketStore& store, const std::filesystem::path& dataDir, const std::string& code, int slot,
                   PriceFileKind kind);

struct SaveResult {
    bool ok = true;
    std::string error; // a sentence for the user when !ok
};

// Writes the slot as the new current price file, keeping the previous one as
// the backup. The new file is written completely under a temporary name first;
// only then do the generations move. On failure nothing on disk changes and the
// slot stays modified.
SaveResult savePriceFile(MarketStore& store, const std::filesystem::path& dataDir, const std::string& code, int slot);

} // namespace trendmill
