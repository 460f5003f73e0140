#pragma once

#include "store/MarketsList.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace trendmill {

class MarketStore;
class Prompts;

// A markets list file as the price server sent it, checked: it inflates, it
// parses and its codes are safe file names. Nothing when it is not usable.
std::optional<MarketsList> checkMarketsListFile(std::string_view bytes);

enum class ListInstall {
    Installed,
    Damaged,     // the list did not pass the check: the old one stays
    WriteFailed, // the file could not be written: the old one stays
};

// Installs a markets list sent by the price server: checks it, writes it as
// "newIndices.lst" and moves it over "indices.lst" so that a whole list is in
// place at every instant, then rebuilds the known markets from it. Loaded
// markets keep their slots and their data in memory, found again in the new
// list by their code; a loaded market the new list lacks stays known by its
// code, as a market of a stray price file does. Tells the user through
// `prompts` when the list is not installed.
ListInstall installMarketsList(MarketStore& store, const std::filesystem::path& dataDir, std::string_view bytes,
                               Prompts& prompts);

// Rebuilds the known markets from `list` and the price files of the data
// folder, keeping every loaded market in its slot (the step of
// installMarketsList after the file is in place).
void adoptMarketsList(MarketStore& store, const std::filesystem::path& dataDir, const MarketsList& list);

} // namespace trendmill
