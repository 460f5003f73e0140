#pragma once

#include "ListRoutes.h"
#include "store/MarketStore.h"
#include "store/MarketsList.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace trendmill::priced {

// One market the server serves: a market of the served list with a price file
// in the master folder.
struct ServedMarket {
    std::string code;         // without padding
    std::string name;         // its line in the markets check list
    std::string symbol;       // the index symbol as requests carry it (decoded)
    uint16_t closingTime = 0; // hhmm
    MarketSlot slot;          // as read from the price file
};

// Where a share's prices are: market and position in it.
struct ShareAt {
    size_t market = 0;
    int position = 0;
};

// The master folder, read once at start and never written: the served
// markets list and the price files of its markets.
struct Master {
    std::filesystem::path folder;
    MarketsList list;
    ListRoutes routes;
    std::vector<uint8_t> listBytes;
    std::string listDate; // the list file's last-modified date as yymmdd
    std::vector<ServedMarket> markets;

    const ServedMarket* marketBySymbol(const std::string& symbol) const;
    const ServedMarket* marketByCode(const std::string& code) const;
    // A share by its code, in the first market of the list that has it
    // (position 0, the index series, is found by its symbol instead).
    const ShareAt* share(const std::string& code) const;
    // The last day of any served market (none: 0).
    DayDate lastDay() const;

    std::map<std::string, size_t> bySymbol;
    std::map<std::string, size_t> byCode;
    std::unordered_map<std::string, ShareAt> shares;
};

// Reads the master folder and the list (default: the folder's indices.lst).
// A std::runtime_error says what is wrong: no folder, a list that cannot be
// read or does not have the layout the server answers, a damaged price file.
Master loadMaster(const std::filesystem::path& folder, const std::filesystem::path& listFile);

} // namespace trendmill::priced
