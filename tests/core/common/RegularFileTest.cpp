// A FIFO, a folder or another file that is not a regular file, under the name
// of a file the program reads, is refused at once: nothing ever waits on it.
#include "common/RegularFile.h"

#include "common/FileGenerations.h"
#include "importexport/PriceImport.h"
#include "store/MarketActivation.h"
#include "store/PriceFile.h"
#include "support/ChildProcess.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace trendmill {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the caller goes on.
void writeText(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// Two shares over two days. The last price of the second share, 1.75, is the value the Undo case
// looks for afterwards.
MarketSlot smallMarket()
{
    MarketSlot s;
    s.codes = padCode("^CAL") + padCode("A");
    s.days = {encodeDayDate(2, 1, 2020), encodeDayDate(3, 1, 2020)};
    s.series = {{10.0f, 11.0f}, {1.5f, 1.75f}};
    return s;
}

// Writes the encoded bytes directly instead of calling savePriceFile, so arranging a case does not
// depend on the saving code that another case tests.
void savedMarket(const fs::path& dir, const std::string& code)
{
    const std::vector<uint8_t> b = encodePriceFile(smallMarket());
    std::ofstream(dir / (code + ".mkt"), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), long(b.size()));
}

// A failed assertion leaves only this helper; the calling test or arrange step still goes on.
void fifo(const fs::path& p)
{
    ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
}

TEST(RegularFile, ReadsOnlyRegularFilesWithinTheLimit)
{
    test::TempDir dir;
    writeText(dir / "a.txt", "hello");
    fs::create_directory(dir / "folder");
    fifo(dir / "pipe");
    // A recognizable old value: a read that fails must leave the caller's string untouched.
    std::string out = "kept";
    struct Row {
        const char* name;
        uint64_t limit;
        FileReadStatus status;
    } rows[] = {
        {"missing", 100, FileReadStatus::Missing}, {"folder", 100, FileReadStatus::NotRegular},
        {"pipe", 100, FileReadStatus::NotRegular}, {"a.txt", 4, FileReadStatus::TooLarge},
        {"a.txt/x", 100, FileReadStatus::Missing},
    };
    // The row "a.txt/x" uses a regular file as if it were a folder, which counts as missing and
    // not as an irregular file.
    for (const Row& r : rows) {
        EXPECT_EQ(readRegularFile(dir / r.name, r.limit, out), r.status) << r.name;
        EXPECT_EQ(out, "kept") << r.name;
    }
    // The limit is inclusive: the five bytes of "hello" pass with a limit of 5 and were too large
    // with a limit of 4 above.
    EXPECT_EQ(readRegularFile(dir / "a.txt", 5, out), FileReadStatus::Ok);
    EXPECT_EQ(out, "hello");
    EXPECT_FALSE(isRegularFile(dir / "pipe"));
    EXPECT_TRUE(isRegularFile(dir / "a.txt"));
}

// Each case runs in a child process that is killed if it still runs after ten
// seconds: a reader that opens a FIFO for reading waits for a writer forever.
struct FifoCase {
    const char* what;
    // Runs in the test process, before the child starts. Only the folder carries its work over to
    // act, which builds its own store.
    std::function<void(const fs::path& dir)> arrange;
    // Runs the command; true when it did what it should with the FIFO refused.
    std::function<bool(const fs::path& dir)> act;
};

// GoogleTest finds this by argument-dependent lookup and prints the description in place of the
// raw bytes of the struct.
void PrintTo(const FifoCase& c, std::ostream* os)
{
    *os << c.what;
}

class FifoInTheDataFolder : public testing::TestWithParam<FifoCase> {};

TEST_P(FifoInTheDataFolder, IsRefusedWithoutWaiting)
{
    test::TempDir dir;
    GetParam().arrange(dir.path());
    // The child turns the result of act into an exit code, 0 for true. A wait on the FIFO shows as
    // timedOut, a wrong result as exit code 1, so the two failures can be told apart.
    const test::ChildOutcome child = test::runInChild([&] { return GetParam().act(dir.path()) ? 0 : 1; }, 10s);
    EXPECT_FALSE(child.timedOut) << GetParam().what << ": the program waited on the FIFO";
    EXPECT_TRUE(child.exited && child.exitCode == 0) << GetParam().what;
}

const FifoCase kFifoCases[] = {
    {"a backup price file beside a damaged current file, at start-up",
     [](const fs::path& dir) {
         // Three bytes are no valid price file, so start-up has a reason to turn to the backup,
         // which is the FIFO.
         writeText(dir / "CAL.mkt", "bad");
         fifo(dir / "CAL.bak");
     },
     [](const fs::path& dir) {
         MarketStore store;
         ScriptedPrompts prompts;
         processMarketsFile(store, dir, prompts);
         // Two errors are expected, and only the text of the second, which names the market, is
         // compared.
         return prompts.errors.size() == 2 &&
                prompts.errors[1] == "The price files for the following indices are corrupted: CAL";
     }},
    {"the backup price file, on Undo",
     [](const fs::path& dir) {
         savedMarket(dir, "CAL");
         fifo(dir / "CAL.bak");
     },
     [](const fs::path& dir) {
         MarketStore store;
         ScriptedPrompts prompts;
         processMarketsFile(store, dir, prompts);
         // Undo must name CAL in its result, and the loaded prices must be the ones from before:
         // the second share still ends at 1.75.
         return store.slotCount() == 1 && undoMarkets(store, dir, prompts) == std::vector<std::string>{"CAL"} &&
                store.slots[0].series[1][1] == 1.75f;
     }},
    {"the price file of the market an import names",
     [](const fs::path& dir) {
         // The FIFO has the name of the market's own price file, while the file to import is
         // sound. The import must go through without an error.
         fifo(dir / "XQ.mkt");
         writeText(dir / "XQ.csv", "03/14/2008,12.5\n03/17/2008,13\n");
     },
     [](const fs::path& dir) {
         MarketStore store;
         ScriptedPrompts prompts;
         ImportResult r = importPriceFiles(store, dir, {dir / "XQ.csv"}, {}, prompts);
         return r.changedSlots.size() == 1 && prompts.errors.empty();
     }},
    {"the file chosen for import", [](const fs::path& dir) { fifo(dir / "XQ.csv"); },
     [](const fs::path& dir) {
         MarketStore store;
         ScriptedPrompts prompts;
         importPriceFiles(store, dir, {dir / "XQ.csv"}, {}, prompts);
         return prompts.errors == std::vector<std::string>{"The file named XQ.csv could not be read."};
     }},
    {"the temporary file of a save, at start-up",
     [](const fs::path& dir) {
         savedMarket(dir, "CAL");
         fifo(dir / "CAL.tmp");
     },
     [](const fs::path& dir) {
         MarketStore store;
         ScriptedPrompts prompts;
         processMarketsFile(store, dir, prompts);
         // symlink_status looks at the directory entry without opening it, so the check itself
         // cannot wait. The leftover must be gone and the market loaded.
         return store.slotCount() == 1 && !fs::exists(fs::symlink_status(dir / "CAL.tmp"));
     }},
    {"the temporary file, when saving", [](const fs::path& dir) { fifo(dir / "CAL.tmp"); },
     [](const fs::path& dir) {
         MarketStore store;
         store.known.push_back({padCode("CAL"), "CAL", true});
         store.slots.push_back(smallMarket());
         // The save must succeed although its temporary name is taken by a FIFO, and what ends up
         // under the final name must be a regular file, not the FIFO renamed.
         return savePriceFile(store, dir, "CAL", 0).ok && isRegularFile(dir / "CAL.mkt");
     }},
};

// Names are built from the index because the descriptions contain spaces and commas, which
// GoogleTest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Readers, FifoInTheDataFolder, testing::ValuesIn(kFifoCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace trendmill
