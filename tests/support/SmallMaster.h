#pragma once

#include "store/DayDate.h"

#include <filesystem>
#include <string>
#include <vector>

namespace trendmill::test {

// A small master folder for the reference price server, every price known:
// - indices.lst: the shipped markets list (hosts on `hostPort`);
// - ALD.mkt (closing time 08:30, no group server): 30 business days from
//   2026-11-02 to 2026-12-11; the index "^ALD" at 1000 + d on day d (0-29);
//   a delisted block of GONE (prices on days 0-9, then none) and STOP (prices
//   on days 0-24, then carried forward); 120 live shares S000..S119, share i at
//   10 + i + d / 4 on day d, except S005 (carried forward on day 20), S006 (no
//   price on day 21) and S119 (quoted from day 25 only);
// - CAL.mkt (closing time 17:30, group server): the same days, "^CAL" at
//   2000 + d, live shares C1, C2, C3 at 5 + d / 100 (C3 has no price on the last day).
struct SmallMaster {
    static std::vector<DayDate> days();
    static float aldPrice(int share, int day) { return 10.0f + float(share) + float(day) / 4.0f; }
    static void write(const std::filesystem::path& dir, const std::string& hostPort = "127.0.0.1:8431");
};

} // namespace trendmill::test
