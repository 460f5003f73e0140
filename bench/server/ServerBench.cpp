/*
 * Helpers the server benchmarks share: one picks the codes of shares with long price histories out
 * of a market's current price file, one times a piece of work on the steady clock, and one
 * captures what a shell command prints. They keep no state between calls.
 */
#include "ServerBench.h"

#include "common/Text.h"
#include "store/PriceFile.h"

#include <cstdio>
#include <limits>

namespace trendmill::bench {

std::vector<std::string> longHistories(const std::filesystem::path& master, const std::string& market,
                                       size_t minRecords)
{
    MarketSlot slot;
    std::vector<std::string> codes;
    if (!readPriceFile(priceFilePath(master, market, PriceFileKind::Current), slot))
        return codes;
    // Position `delisted` ends the skipped block: with delisted = 3 the first share looked at is
    // 4, with 0 it is 1.
    for (int pos = slot.delisted + 1; pos < slot.shareCount(); ++pos) {
        size_t records = 0;
        // Zero and negative entries are not counted, so a long series can still miss minRecords.
        for (float p : slot.series[size_t(pos)])
            records += p > 0;
        if (records >= minRecords)
            codes.push_back(trimRight(slot.codeAt(pos)));
    }
    return codes;
}

double bestSeconds(int runs, const std::function<void()>& work)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, s);
    }
    return best;
}

std::string commandOutput(const std::string& command)
{
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

} // namespace trendmill::bench
