#pragma once

#include "common/FileGenerations.h"
#include "common/Prompts.h"
#include "store/MarketStore.h"

#include <filesystem>
#include <string>
#include <vector>

namespace trendmill {

// The name of the markets list file in the data folder.
inline constexpr const char* kMarketsListFile = "indices.lst";
// The name a new markets list is written under before it replaces the old one.
inline constexpr const char* kNewMarketsListFile = "newIndices.lst";

// The markets list's names for writeGenerations: no backup is kept.
GenerationNames marketsListNames(const std::filesystem::path& dataDir);

// The market codes of the price files ("<code>.mkt") in the data folder, in
// name order; names that cannot be a market code are left out.
std::vector<std::string> priceFileCodes(const std::filesystem::path& dataDir);

// Rebuilds the known markets from the markets list file and the price files of
// the data folder, drops every slot and loads every writable price file (its
// backup when the current file is damaged). Reports a missing or unreadable
// markets list and damaged markets through `prompts`.
void processMarketsFile(MarketStore& store, const std::filesystem::path& dataDir, Prompts& prompts);

struct TickResult {
    bool listsChanged = false; // a market was loaded or unloaded: rebuild the lists
    bool cancelled = false;    // the user cancelled the save question; the line is ticked again
};

// Brings every market whose tick disagrees with its slot into line: ticked
// markets are loaded (or get an empty slot), unticked ones are unloaded after
// the save question and their current file is marked read-only.
TickResult lstMarketsClickCheck(MarketStore& store, const std::filesystem::path& dataDir, Prompts& prompts);

// The Clear command for one market: asks, then deletes both price files and
// unloads the market without a save question. True when the user said Yes.
bool clearMarket(MarketStore& store, const std::filesystem::path& dataDir, int key, Prompts& prompts,
                 TickResult* tick = nullptr);

// Save: writes every modified slot in slot order. Returns the error sentence of
// every write that failed (those markets stay modified).
std::vector<std::string> saveModifiedMarkets(MarketStore& store, const std::filesystem::path& dataDir);

// Undo: switches every loaded market with shares between its two generations.
// Returns the codes of the markets that could not switch. Those whose
// alternate file is damaged or missing are reported as an error; those that
// were saved once only (no backup yet) are named in a plain message, and stay
// as they were.
std::vector<std::string> undoMarkets(MarketStore& store, const std::filesystem::path& dataDir, Prompts& prompts);

} // namespace trendmill
