/*
 * Builds a market store in memory, writes price files to a temporary folder and runs the import on
 * both, so that tests can inspect the changed store and the prompts that were raised. A test first
 * adds markets and writes files, then calls run() and reads the outcome through slotOf() and
 * seriesOf(). Codes are given unpadded and are padded here before they reach the store.
 */
#pragma once

#include "importexport/PriceImport.h"
#include "store/MarketStore.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace trendmill::test {

// A day of March 2008.
inline DayDate march(int day)
{
    return encodeDayDate(day, 3, 2008);
}

struct Share {
    std::string code;
    std::vector<float> series;
};

// A store with markets set up by hand, files written into a temporary folder
// and the import run with scripted prompts.
class ImportFixture : public testing::Test {
  protected:
    TempDir dir;
    MarketStore store;
    ScriptedPrompts prompts;

    // A known market, ticked and loaded with the given days and shares.
    int addMarket(const std::string& code, std::vector<DayDate> days, const std::vector<Share>& shares,
                  uint16_t delisted = 0)
    {
        // The key is the market's position in store.known, so the known entry has to exist before
        // the slot can refer to it.
        int key = addKnown(code, code, true);
        int slot = store.slotCount();
        store.resizeSlots(slot + 1);
        MarketSlot& s = store.slots[size_t(slot)];
        s.key = key;
        s.days = std::move(days);
        for (const Share& sh : shares) {
            // Codes are joined into one string while series is a list, so both must grow together:
            // the i-th padded code belongs to the i-th series.
            s.codes += padCode(sh.code);
            s.series.push_back(sh.series);
        }
        s.delisted = delisted;
        return slot;
    }
    int addKnown(const std::string& code, const std::string& line, bool ticked)
    {
        store.known.push_back({padCode(code), line, ticked});
        return int(store.known.size()) - 1;
    }
    std::filesystem::path write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(dir / "in");
        std::filesystem::path p = dir / "in" / name;
        // Binary mode keeps carriage returns and NUL bytes exactly as the test gave them.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    static std::filesystem::path fixture(const std::string& name)
    {
        return std::filesystem::path(TRENDMILL_TEST_DATA) / "importexport" / name;
    }
    ImportResult run(const std::vector<std::filesystem::path>& files, int highlighted = -1, bool unadjusted = false)
    {
        ImportOptions o;
        o.highlightedLine = highlighted;
        o.unadjusted = unadjusted;
        return importPriceFiles(store, dir.path(), files, o, prompts);
    }
    const MarketSlot& slotOf(const std::string& code)
    {
        int key = store.keyOfMarket(padCode(code));
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_GE(key, 0) << code;
        int slot = store.slotOfMarket(key);
        EXPECT_GE(slot, 0) << code;
        return store.slots[size_t(slot)];
    }
    // The series of a share by code.
    std::vector<float> seriesOf(const std::string& market, const std::string& code)
    {
        const MarketSlot& s = slotOf(market);
        int pos = MarketStore::positionOfCode(s, padCode(code));
        EXPECT_GE(pos, 0) << code;
        return pos < 0 ? std::vector<float>{} : s.series[size_t(pos)].toVector();
    }
};

} // namespace trendmill::test
