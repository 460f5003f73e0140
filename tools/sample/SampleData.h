#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trendmill::sample {

enum class SampleSize { Small, Large };

struct SampleOptions {
    uint64_t seed = 1;
    SampleSize size = SampleSize::Small;
    // The markets list file to copy in; empty: the one built with the program.
    std::filesystem::path marketsList;
    // Business days past the sample's last day: a master folder for the price
    // server that runs ahead of a sample data folder of the same seed. The days
    // both hold carry the same prices; on the days ahead a few shares stop
    // trading and a few new ones appear.
    int aheadDays = 0;
};

// Writes a data folder: the markets list and price files of invented markets
// over many years of business days, with an index series, new issues, delisted
// shares, carried-forward prices and a few missing prices. The same seed gives
// the same bytes. Small: three markets (about 600, 150 and 80 shares, 13 years).
// Large: twenty markets of 1,000 shares over 20 years. Returns the files written.
std::vector<std::filesystem::path> writeSampleData(const std::filesystem::path& dir, const SampleOptions& options);

// Where the markets list built with the program lives.
std::filesystem::path builtMarketsList();

} // namespace trendmill::sample
