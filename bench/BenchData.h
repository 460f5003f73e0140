#pragma once

#include <filesystem>

namespace trendmill::bench {

// The large sample data folder, made once and kept between benchmark runs
// (in $TRENDMILL_BENCH_DATA, or build/bench-data).
std::filesystem::path largeDataFolder();
// The small sample data folder.
std::filesystem::path smallDataFolder();

} // namespace trendmill::bench
