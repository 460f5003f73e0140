// Saves cut short at every file operation: by a kill (a forked child that ends
// itself just before the operation, or a real SIGKILL at a random moment) or by
// a failing operation. After each, the data folder must hold a whole current
// file and a whole backup, and start-up must leave exactly the generations a
// finished save or no save at all would have left.
#include "common/FileGenerations.h"
#include "store/MarketActivation.h"
#include "store/PriceFile.h"
#include "support/ChildProcess.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <unistd.h>

namespace trendmill {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A market big enough to be written in several blocks.
MarketSlot generation(int which, int shares = 60, int days = 3000)
{
    MarketSlot s;
    CivilDate d{2010, 1, 4};
    for (int i = 0; i < days; ++i, d = addDays(d, 1))
        s.days.push_back(encodeDayDate(d));
    for (int i = 0; i < shares; ++i) {
        s.codes += padCode(i == 0 ? "^KX" : "S" + std::to_string(i));
        s.series.emplace_back(size_t(days), float(100 * which + i));
    }
    return s;
}

using Bytes = std::vector<uint8_t>;

std::optional<Bytes> contents(const fs::path& p)
{
    if (!fs::exists(p))
        return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of market KX in a folder, as the generations they hold.
struct Disk {
    std::optional<Bytes> current, backup;
    bool leftovers = false; // a temporary file or a pending backup
};

Disk look(const fs::path& dir)
{
    return {contents(dir / "KX.mkt"), contents(dir / "KX.bak"),
            fs::exists(dir / "KX.tmp") || fs::exists(dir / "KX.mkt.prev")};
}

struct Start {
    const char* what;
    bool current, backup; // generation 1 as the current file, generation 0 as the backup
};

void PrintTo(const Start& s, std::ostream* os)
{
    *os << s.what;
}

class SaveCrash : public testing::TestWithParam<Start> {
  protected:
    test::TempDir dir;
    MarketStore store;
    Bytes gen[3];

    void SetUp() override
    {
        store.known.push_back({padCode("KX"), "KX", true});
        store.resizeSlots(1);
        store.slots[0].key = 0;
        for (int g = 0; g < 3; ++g)
            gen[g] = encodePriceFile(generation(g));
        if (GetParam().current)
            writeFile("KX.mkt", gen[1]);
        if (GetParam().backup)
            writeFile("KX.bak", gen[0]);
    }
    void writeFile(const char* name, const Bytes& b)
    {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
    }
    // The starting files again, and nothing else of the market.
    void putBack(const Disk& start)
    {
        for (const char* name : {"KX.mkt", "KX.bak", "KX.tmp", "KX.mkt.prev"})
            fs::remove(dir / name);
        if (start.current)
            writeFile("KX.mkt", *start.current);
        if (start.backup)
            writeFile("KX.bak", *start.backup);
    }
    std::optional<Bytes> before(int g, bool present) const
    {
        return present ? std::optional<Bytes>(gen[g]) : std::nullopt;
    }
    // Saving generation 2 with a hook; the number of operations the hook saw.
    SaveResult save(const GenerationHook& hook)
    {
        store.slots[0] = generation(2);
        store.slots[0].key = 0;
        store.slots[0].modified = true;
        return savePriceFile(store, dir.path(), "KX", 0, hook);
    }
    // The operations of one save from the starting files (made in a copy of them).
    std::vector<GenerationStep> stepsOfOneSave()
    {
        std::vector<GenerationStep> steps;
        test::TempDir scratch;
        fs::copy(dir.path(), scratch.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        MarketStore copy = store;
        copy.slots[0] = generation(2);
        copy.slots[0].key = 0;
        EXPECT_TRUE(savePriceFile(copy, scratch.path(), "KX", 0, [&](GenerationStep s) {
                        steps.push_back(s);
                        return 0;
                    }).ok);
        return steps;
    }
    // While a save runs or after it stopped: whatever exists is whole, and is
    // the old or the new generation of its name.
    void expectWholeFiles(const Disk& d, const std::string& where)
    {
        const Start& s = GetParam();
        if (s.current) {
            EXPECT_TRUE(d.current == gen[1] || d.current == gen[2]) << where << ": the current file is not whole";
        } else {
            EXPECT_TRUE(!d.current || d.current == gen[2]) << where;
        }
        if (s.current && s.backup) {
            EXPECT_TRUE(d.backup == gen[0] || d.backup == gen[1]) << where << ": the backup is not whole";
        }
        if (!s.current && s.backup) {
            EXPECT_TRUE(!d.backup || d.backup == gen[0]) << where;
        }
    }
    // After start-up: what a finished save leaves, or what was there before it.
    void expectStartUpResult(bool saved, const std::string& where)
    {
        ScriptedPrompts prompts;
        MarketStore fresh;
        processMarketsFile(fresh, dir.path(), prompts);
        const Disk d = look(dir.path());
        EXPECT_FALSE(d.leftovers) << where;
        const Start& s = GetParam();
        if (saved) {
            EXPECT_EQ(d.current, gen[2]) << where;
            // Without a current file the old backup goes after the new file is
            // in place; cut short there, it stays.
            EXPECT_TRUE(d.backup == before(1, s.current) || (!s.current && d.backup == before(0, s.backup))) << where;
        } else {
            EXPECT_EQ(d.current, before(1, s.current)) << where;
            EXPECT_EQ(d.backup, before(0, s.backup)) << where;
        }
        // The market loads from its current file.
        if (d.current) {
            ASSERT_EQ(fresh.slotCount(), 1) << where;
            EXPECT_EQ(encodePriceFile(fresh.slots[0]), *d.current) << where;
            EXPECT_FALSE(fresh.slots[0].modified) << where;
        }
    }
};

// Counts the operations of a save and ends the process just before number `k`.
GenerationHook dieAt(int k)
{
    auto count = std::make_shared<int>(0);
    return [=](GenerationStep) {
        if ((*count)++ == k)
            ::_exit(9);
        return 0;
    };
}

// The index of the first operation after the last block of the temporary file.
int operationsUntilWritten(const std::vector<GenerationStep>& steps)
{
    int i = 0;
    while (i < int(steps.size()) && steps[size_t(i)] != GenerationStep::SyncTemp)
        ++i;
    return i;
}

TEST_P(SaveCrash, AKillAtEveryOperationLosesNoGeneration)
{
    const std::vector<GenerationStep> steps = stepsOfOneSave();
    ASSERT_GE(std::count(steps.begin(), steps.end(), GenerationStep::WriteTemp), 3);
    const int written = operationsUntilWritten(steps);
    const Disk start = look(dir.path());
    for (int k = 0; k < int(steps.size()); ++k) {
        const std::string where = "killed before operation " + std::to_string(k);
        test::ChildOutcome child = test::runInChild(
            [&] {
                save(dieAt(k));
                return 0;
            },
            30s);
        ASSERT_TRUE(child.exited && child.exitCode == 9) << where;
        expectWholeFiles(look(dir.path()), where);
        expectStartUpResult(k >= written, where);

        putBack(start);
    }
}

TEST_P(SaveCrash, AFailureAtEveryOperationIsReportedAndChangesNothing)
{
    const std::vector<GenerationStep> steps = stepsOfOneSave();
    const Disk start = look(dir.path());
    for (int k = 0; k < int(steps.size()); ++k) {
        const std::string where = "failed at operation " + std::to_string(k);
        int count = 0;
        const SaveResult r = save([&](GenerationStep) { return count++ == k ? ENOSPC : 0; });
        EXPECT_FALSE(r.ok) << where;
        EXPECT_EQ(r.error, "Could not save KX.mkt: No space left on device.") << where;
        EXPECT_TRUE(store.slots[0].modified) << where;
        const Disk d = look(dir.path());
        EXPECT_FALSE(fs::exists(dir / "KX.tmp")) << where;
        expectWholeFiles(d, where);
        if (steps[size_t(k)] == GenerationStep::InstallBackup || steps[size_t(k)] == GenerationStep::RemoveBackup ||
            steps[size_t(k)] == GenerationStep::SyncFolder) {
            // The new file is current; start-up moves the pending backup into place.
            expectStartUpResult(true, where);
        } else {
            EXPECT_EQ(d.current, start.current) << where;
            EXPECT_EQ(d.backup, start.backup) << where;
            EXPECT_FALSE(d.leftovers) << where;
        }
        putBack(start);
    }
}

TEST_P(SaveCrash, RealKillsAtRandomMomentsLoseNoGeneration)
{
    const Start& s = GetParam();
    if (!s.current || !s.backup)
        GTEST_SKIP() << "the kills at every operation cover this start; random kills need only one";
    // A larger market, so that a save takes a while.
    for (int g = 0; g < 3; ++g)
        gen[g] = encodePriceFile(generation(g, 400, 3000));
    const Disk start{gen[1], gen[0]};
    putBack(start);
    auto saveBig = [&] {
        store.slots[0] = generation(2, 400, 3000);
        store.slots[0].key = 0;
        return savePriceFile(store, dir.path(), "KX", 0).ok ? 0 : 1;
    };
    // How long one save takes here.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(test::runInChild(saveBig, 30s).exitCode, 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

    std::mt19937 rng(16);
    std::uniform_int_distribution<long> delay(0, took.count() + took.count() / 2);
    int landed = 0;
    for (int i = 0; i < 25; ++i) {
        putBack(start);
        landed += test::killChildAfter(saveBig, std::chrono::microseconds(delay(rng)));
        const std::string where = "kill " + std::to_string(i);
        expectWholeFiles(look(dir.path()), where);
        // Whether the kill came before the new file was whole is not known
        // here; start-up must give one of the two outcomes, nothing else.
        ScriptedPrompts prompts;
        MarketStore fresh;
        processMarketsFile(fresh, dir.path(), prompts);
        const Disk d = look(dir.path());
        EXPECT_FALSE(d.leftovers) << where;
        EXPECT_TRUE((d.current == gen[2] && d.backup == gen[1]) || (d.current == gen[1] && d.backup == gen[0]))
            << where;
    }
    EXPECT_GT(landed, 0);
}

INSTANTIATE_TEST_SUITE_P(Starts, SaveCrash,
                         testing::Values(Start{"first save", false, false}, Start{"third save", true, true},
                                         Start{"second save", true, false}, Start{"from the backup", false, true}),
                         [](const auto& info) {
                             std::string n = info.param.what;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// The markets list is replaced without a backup: "newIndices.lst" is written,
// then renamed over "indices.lst".
TEST(FileGenerations, WithoutABackupTheCurrentFileIsAlwaysWhole)
{
    test::TempDir dir;
    const GenerationNames names{dir / "indices.lst", {}, dir / "newIndices.lst"};
    const Bytes oldList(1000, 'o'), newList(600 * 1024, 'n');
    ASSERT_TRUE(writeGenerations(names, oldList).ok);
    for (int k = 0;; ++k) {
        test::ChildOutcome child = test::runInChild(
            [&] {
                writeGenerations(names, newList, dieAt(k));
                return 0;
            },
            30s);
        const std::optional<Bytes> list = contents(names.current);
        EXPECT_TRUE(list == oldList || list == newList) << k;
        recoverGenerations(names, [&](const fs::path& p) { return contents(p) == newList; });
        EXPECT_FALSE(fs::exists(names.temp)) << k;
        EXPECT_FALSE(fs::exists(pendingBackupName(names))) << k;
        if (child.exitCode == 0) // no operation number k: every point was tried
            break;
        ASSERT_EQ(child.exitCode, 9);
        ASSERT_TRUE(writeGenerations(names, oldList).ok);
        ASSERT_LT(k, 100);
    }
    EXPECT_EQ(contents(names.current), newList);
}

} // namespace
} // namespace trendmill
