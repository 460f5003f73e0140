// sample: writes a data folder of invented markets.
#include "cli/Cli.h"
#include "sample/SampleData.h"

#include <ostream>

namespace trendmill::cli {
namespace {

// Prints the path of each file the generator reports, one per line, so a script can pick them up.
int sampleCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, {"--out", "--seed", "--size", "--list", "--ahead"}, {});
    args.expectPositional(0, "no positional arguments");
    if (!args.has("--out"))
        throw UsageError("--out DIR is required");
    sample::SampleOptions options;
    // The upper bound is the largest signed 64-bit value and the lower bound is 0, so the cast to
    // unsigned never changes the number.
    options.seed = uint64_t(args.number("--seed", 1, 0, 0x7fffffffffffffffL));
    // choice gives the index into the listed words; with no --size it is 0, which means small.
    options.size =
        args.choice("--size", {"small", "large"}, 0) == 0 ? sample::SampleSize::Small : sample::SampleSize::Large;
    options.marketsList = args.value("--list");
    options.aheadDays = int(args.number("--ahead", 0, 0, 250));
    for (const auto& file : sample::writeSampleData(args.value("--out"), options))
        ctx.out << file.string() << '\n';
    return 0;
}

Registrar sample("sample", "sample --out DIR [--seed N] [--size small|large] [--list INDICES.LST] [--ahead DAYS]",
                 sampleCommand);

} // namespace
} // namespace trendmill::cli
