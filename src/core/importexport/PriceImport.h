#pragma once

#include "common/Prompts.h"
#include "store/MarketStore.h"

#include <filesystem>
#include <vector>

namespace trendmill {

struct ImportOptions {
    // The highlighted line of the markets check list (its market key), or -1 for none.
    int highlightedLine = -1;
    // Adjusted history files give their Close column instead of Adj Close.
    bool unadjusted = false;
};

struct ImportResult {
    // Slots whose prices the import changed, ascending (each is marked modified).
    std::vector<int> changedSlots;
    // Lines were appended to the known markets list: rebuild the markets check list.
    bool marketsListChanged = false;
    // A market was ticked, and given a slot, by the import: refresh the ticks.
    bool ticksChanged = false;
    // The store changed in any way: rebuild the lists.
    bool refreshLists = false;
    // An error ended the processing of further files.
    bool stopped = false;
};

// The Import command on the chosen files, in their order. History files (no
// "_" in the name) replace the market named by the file with their one series;
// one-day files ("<code>_<yyyymmdd>...") add or fill in that day in their
// market, or in the highlighted market when a line other than the first is
// highlighted. A market named by a file is found by its code (letter case
// ignored) or appended to the known markets list, and is ticked and loaded
// (from its price files when it has them, which are made writable).
//
// Every question and error goes through `prompts`. A file that cannot be read,
// is not a price file, names no usable market code, targets a market that is
// not loaded or belongs to another market ends the processing of further
// files; a file without prices changes nothing and says so. A file is read
// completely before anything changes, so a bad file leaves the store as it
// was. Afterwards every modified slot is regrouped (`regroupDelisted`).
ImportResult importPriceFiles(MarketStore& store, const std::filesystem::path& dataDir,
                              const std::vector<std::filesystem::path>& files, const ImportOptions& options,
                              Prompts& prompts);

} // namespace trendmill
