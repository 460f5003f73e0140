/*
 * Makes sample data folders on disk when first asked for and reuses them in later runs. A file
 * named done marks a complete folder. The large store is loaded from the large folder, so the
 * first call for it can also generate the data.
 */
#include "BenchData.h"

#include "sample/SampleData.h"
#include "store/MarketActivation.h"
#include "store/MarketStore.h"
#include "support/ScriptedPrompts.h"

#include <cstdio>
#include <cstdlib>

namespace trendmill::bench {

namespace fs = std::filesystem;

static fs::path root()
{
    if (const char* env = std::getenv("TRENDMILL_BENCH_DATA"))
        return env;
    return fs::current_path() / "bench-data";
}

static fs::path ensure(const char* name, sample::SampleSize size)
{
    fs::path dir = root() / name;
    std::error_code ec;
    // The marker is written last, so a folder from an interrupted run lacks it and is wiped and
    // made again.
    if (!fs::exists(dir / "done", ec)) {
        std::fprintf(stderr, "making sample data in %s ...\n", dir.c_str());
        fs::remove_all(dir, ec);
        sample::SampleOptions o;
        o.size = size;
        sample::writeSampleData(dir, o);
        std::FILE* f = std::fopen((dir / "done").c_str(), "w");
        if (f)
            std::fclose(f);
    }
    return dir;
}

fs::path largeDataFolder()
{
    return ensure("large", sample::SampleSize::Large);
}
fs::path smallDataFolder()
{
    return ensure("small", sample::SampleSize::Small);
}

const MarketStore& largeStore()
{
    static const MarketStore store = [] {
        MarketStore s;
        ScriptedPrompts prompts;
        processMarketsFile(s, largeDataFolder(), prompts);
        return s;
    }();
    return store;
}

} // namespace trendmill::bench
