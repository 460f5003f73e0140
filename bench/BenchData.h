#pragma once

#include <filesystem>

namespace trendmill {
class MarketStore;
}

namespace trendmill::bench {

// The large sample data folder, made once and kept between benchmark runs
// (in $TRENDMILL_BENCH_DATA, or build/bench-data).
std::filesystem::path largeDataFolder();
// The small sample data folder.
std::filesystem::path smallDataFolder();
// Every market of the large sample, loaded once per benchmark program.
const MarketStore& largeStore();

} // namespace trendmill::bench
