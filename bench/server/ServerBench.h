#pragma once

#include "store/MarketStore.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trendmill::bench {

// Live share codes of a market of the large sample whose histories hold at
// least `minRecords` prices, in position order.
std::vector<std::string> longHistories(const std::filesystem::path& master, const std::string& market,
                                       size_t minRecords);

// Seconds a piece of work takes, the best of `runs`.
double bestSeconds(int runs, const std::function<void()>& work);

// Runs a shell command and returns its standard output.
std::string commandOutput(const std::string& command);

} // namespace trendmill::bench
