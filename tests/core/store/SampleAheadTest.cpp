#include "common/Text.h"
#include "sample/SampleData.h"
#include "store/MarketStore.h"
#include "store/PriceFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <map>

namespace trendmill {
namespace {

using test::TempDir;

std::map<std::string, std::vector<float>> byCode(const MarketSlot& s)
{
    std::map<std::string, std::vector<float>> out;
    for (int pos = 0; pos < s.shareCount(); ++pos)
        out[trimRight(s.codeAt(pos))] = s.series[size_t(pos)].toVector();
    return out;
}

// A master folder for the price server runs a few business days ahead of a
// sample data folder of the same seed: the same prices on the days both hold,
// new shares and shares that stopped trading on the days ahead.
TEST(SampleAhead, MasterRunsAheadOfTheSampleWithTheSamePrices)
{
    TempDir sampleDir, masterDir;
    sample::SampleOptions o;
    o.seed = 3;
    sample::writeSampleData(sampleDir.path(), o);
    o.aheadDays = 3;
    sample::writeSampleData(masterDir.path(), o);

    for (const char* market : {"ALD", "BRW", "CAL"}) {
        SCOPED_TRACE(market);
        MarketSlot sample, master;
        ASSERT_TRUE(readPriceFile(priceFilePath(sampleDir.path(), market, PriceFileKind::Current), sample));
        ASSERT_TRUE(readPriceFile(priceFilePath(masterDir.path(), market, PriceFileKind::Current), master));
        ASSERT_EQ(master.days.size(), sample.days.size() + 3);
        EXPECT_TRUE(std::equal(sample.days.begin(), sample.days.end(), master.days.begin()));
        EXPECT_EQ(isoDate(sample.days.back()), "2026-12-11");
        EXPECT_EQ(isoDate(master.days.back()), "2026-12-16");

        const auto before = byCode(sample);
        const auto after = byCode(master);
        int stopped = 0;
        for (const auto& [code, series] : before) {
            auto it = after.find(code);
            ASSERT_NE(it, after.end()) << code;
            const std::vector<float>& ahead = it->second;
            ASSERT_EQ(ahead.size(), series.size() + 3) << code;
            EXPECT_TRUE(std::equal(series.begin(), series.end(), ahead.begin())) << code;
            stopped += series.back() > 0 && ahead.back() == 0;
        }
        EXPECT_EQ(after.size(), before.size() + 3); // new issues
        EXPECT_GE(stopped, 1);
        // The stopped shares went to the delisted block; the index stays first.
        EXPECT_EQ(trimRight(master.codeAt(0)), std::string("^") + market);
        for (int pos = master.delisted + 1; pos < master.shareCount(); ++pos)
            EXPECT_GT(master.series[size_t(pos)].back(), 0);
    }
}

} // namespace
} // namespace trendmill
