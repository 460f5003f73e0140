#pragma once

#include "common/FileGenerations.h"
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
// the day list, a delisted block beyond the shares, or a day list that is not
// real dates in ascending order is damaged: false, and `out` is left untouched.
bool decodePriceFile(std::span<const uint8_t> bytes, MarketSlot& out);
// Reads a whole price file straight into `out`'s arrays; same checks. Only a
// regular file is read (a FIFO or folder under the name is damaged, and never
// waited for).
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

// The market's files: "<code>.mkt", its backup "<code>.bak", and "<code>.tmp",
// where a new generation is written before it becomes current.
GenerationNames priceFileNames(const std::filesystem::path& dataDir, const std::string& code);

// Writes the slot as the new current price file, keeping the previous one as
// the backup (writeGenerations: a kill or a full disk at any point leaves a
// whole current file and a whole backup). A slot that would not read back (days
// out of order, a series longer than the days...) is not written. On failure
// the slot stays modified and the error is a sentence for the user. `hook`
// is for tests (see GenerationHook).
SaveResult savePriceFile(MarketStore& store, const std::filesystem::path& dataDir, const std::string& code, int slot,
                         const GenerationHook& hook = {});

// Start-up: finishes or removes what a save cut short by a kill left in the
// data folder (recoverGenerations for every "<code>.tmp" and pending backup).
// A whole new generation becomes current, as its save would have made it; a
// partial one is removed, leaving the files as they were before that save.
void recoverInterruptedSaves(const std::filesystem::path& dataDir);

} // namespace trendmill
