#pragma once

#include "common/FileGenerations.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioText.h"
#include "portfolio/Valuation.h"
#include "store/MarketStore.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace trendmill::portfolio {

// One holding as the portfolio file keeps it. Codes are padded to 9 bytes;
// a row without a market part has 9 spaces.
struct Record {
    std::string shareCode;
    std::string marketCode;
    float pricePaid = 0;
    PurchaseDate purchaseDate = 0;
    int32_t held = 0;
};

// A portfolio file's contents. The current layout has a 16-byte header (column
// map, a 0 marker, the map of columns 8 and 9, ten widths) and 28-byte
// records; the legacy layout a 5-byte header and 17-byte records with quarter
// prices and no market codes.
struct DecodedPortfolio {
    ColumnLayout columns;
    std::vector<Record> records;
    bool legacy = false;
    // The file is damaged: too short for its header, a column map that is not
    // a permutation with the name first (the default columns are used then),
    // or a record cut short. The records before the damage are kept.
    bool damaged = false;
};

DecodedPortfolio decodePortfolioFile(std::span<const uint8_t> bytes);
// Always the current layout; widths are stored as their low 8 bits.
std::vector<uint8_t> encodePortfolioFile(const ColumnLayout& columns, const std::vector<Record>& records);

// Portfolio files are read whole up to this size; a bigger file is damaged.
inline constexpr std::uintmax_t kPortfolioReadLimit = 4u << 20;

// A name that stays a file name in the data folder with ".dat" after it (no
// path separator, no NUL). Names the user types must also pass
// portfolioNameProblem; names found in the folder only this.
bool isPortfolioFileName(std::string_view name);

// "<name>.dat" and its backup "<name>.bak" in the data folder.
std::filesystem::path portfolioFilePath(const std::filesystem::path& dataDir, const std::string& name, bool mainFile);

// The names of a save: "<name>.dat", its backup "<name>.bak" and the new
// generation written first under "<name>.dat.new".
inline constexpr const char* kPortfolioTempEnding = ".dat.new";
GenerationNames portfolioFileNames(const std::filesystem::path& dataDir, const std::string& name);
// Finishes or undoes portfolio saves that were cut short (a kill, a power
// cut): called at start-up before the portfolios are listed or read.
void recoverInterruptedPortfolioSaves(const std::filesystem::path& dataDir);

enum class ReadStatus { Ok, Missing, Damaged };

// Reads "<name>.dat" (mainFile) or "<name>.bak" into the portfolio and values
// the rows against the loaded markets. A missing file empties the portfolio
// (newPortfolio). A damaged file keeps the rows before the damage and clears
// the modified flag; a whole backup sets it, a whole main file clears it.
ReadStatus getPortfolioFile(Portfolio& p, const MarketStore& store, const std::filesystem::path& dataDir,
                            const std::string& name, bool mainFile, const ValuationSettings& settings);

// getPortfolioFile of the main file, and of the backup when that fails.
bool updatePortfolioGrid(Portfolio& p, const MarketStore& store, const std::filesystem::path& dataDir,
                         const std::string& name, const ValuationSettings& settings);

// The records of the rows: names split by the store's affix position, prices
// read with parsePriceText. False with a message when a No. Held or a date
// text cannot be converted.
bool portfolioRecords(const Portfolio& p, const MarketStore& store, char decimalSeparator, std::vector<Record>& out,
                      std::string& error);

struct PortfolioSaveResult {
    bool ok = true;
    std::string error; // a sentence for the user when !ok
};

// Writes the portfolio as "<name>.dat" through writeGenerations: the previous
// "<name>.dat" becomes "<name>.bak"; a portfolio that had no file has no
// backup afterwards.
// Clears the modified flag; on failure the files and the flag stay as they were.
PortfolioSaveResult savePortfolio(Portfolio& p, const MarketStore& store, const std::filesystem::path& dataDir,
                                  const std::string& name, char decimalSeparator = '.');

// Renames "<from>.dat" and "<from>.bak" to the new name; a missing file is
// skipped. Never replaces a file of the new name. False when a file exists
// but could not be renamed.
bool renamePortfolioFiles(const std::filesystem::path& dataDir, const std::string& from, const std::string& to);
// A file of the name exists ("<name>.dat" or "<name>.bak").
bool portfolioFilesExist(const std::filesystem::path& dataDir, const std::string& name);
// Deletes "<name>.dat" and "<name>.bak".
void deletePortfolioFiles(const std::filesystem::path& dataDir, const std::string& name);

} // namespace trendmill::portfolio
