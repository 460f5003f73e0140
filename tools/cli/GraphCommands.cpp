// graph: the graph window, value range, averages and crossover price of a share.
#include "charting/AverageKernel.h"
#include "charting/GraphModel.h"
#include "cli/Cli.h"
#include "common/Text.h"
#include "store/PriceText.h"

#include <ostream>

namespace trendmill::cli {
namespace {

// Prints tab-separated lines for the window, value range, averages and crossover price, and with
// --points one line for each position in the window. The options are checked before the store is
// loaded.
int graphCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, {"--range", "--end", "--a", "--b", "--kind"}, {"--points"});
    args.expectPositional(2, "MARKET CODE");
    const int range = int(args.number("--range", kDefaultRange, 0, kRangeCount - 1));
    const int spin1 = int(args.number("--a", 27, 1, 499));
    const int spin2 = int(args.number("--b", 87, 1, 499));
    const bool simple = args.choice("--kind", {"simple", "exp"}, 0) == 0;

    const int slot = ctx.loadedSlot(args.positional()[0]);
    const MarketSlot& s = ctx.store().slots[size_t(slot)];
    const int pos = MarketStore::positionOfCode(s, padCode(args.positional()[1]));
    if (pos < 0)
        throw CommandError("no share " + args.positional()[1] + " in market " + args.positional()[0]);

    GraphModel model;
    // Share, range and averaging are set before the refresh, and the limits for --end are read
    // from the selection only after it.
    model.setShare(s.series[size_t(pos)], s.days);
    model.setRange(range);
    model.setAveraging(changeSpinValues(spin1, spin2, simple).settings);
    model.refreshGraphSelection();
    if (args.has("--end")) {
        const ScrollBarSettings& bar = model.selection().scroll;
        long end = 0;
        if (!parseInt(args.value("--end"), end) || end < bar.minimum || end > bar.maximum || model.seriesLength() == 0)
            throw CommandError("--end must be a position from " + std::to_string(bar.minimum) + " to " +
                               std::to_string(bar.maximum) + " for this share and range");
        model.scrollTo(int(end));
    }

    const GraphWindow& w = model.window();
    const AveragingSettings& avg = model.averaging();
    // The vertical range is dereferenced only when the window holds something; an empty window
    // prints dashes, so the number of columns stays the same.
    if (w.empty())
        ctx.out << "window\t-\t-\nrange\t-\t-\n";
    else
        ctx.out << "window\t" << w.first << '\t' << w.last << "\nrange\t" << shortestFloat(model.verticalRange()->low)
                << '\t' << shortestFloat(model.verticalRange()->high) << '\n';
    ctx.out << "averages\t" << avg.a << '\t' << avg.b << '\n';
    // The price is asked for only when the crossover is enabled, and may still be absent; both
    // cases print a dash.
    std::optional<float> crossover;
    if (model.crossoverEnabled())
        crossover = model.crossoverPrice();
    ctx.out << "crossover\t" << (crossover ? formatPrice(*crossover) : std::string("-")) << '\n';

    if (args.flag("--points") && !w.empty()) {
        // A first period of 0 means there is no average to show. Positions before averageStart
        // print a dash in place of a value: if it gives 12 for a window from 10 to 14, positions
        // 10 and 11 show a dash and 12 to 14 show the average. The second column also needs two
        // averages.
        const int first = avg.firstPeriod();
        // Positions index the whole series, not the window, and the last one is included.
        for (int j = w.first; j <= w.last; ++j) {
            const TGraphPoint& p = model.points()[size_t(j)];
            ctx.out << j << '\t' << shortestFloat(p.price) << '\t'
                    << (first > 0 && j >= averageStart(first, w.first) ? shortestFloat(p.avg1) : "-") << '\t'
                    << (avg.twoAverages() && j >= averageStart(avg.b, w.first) ? shortestFloat(p.avg2) : "-") << '\n';
        }
    }
    return 0;
}

Registrar graph("graph", "graph MARKET CODE [--range 0-7] [--end E] [--a N] [--b N] [--kind simple|exp] [--points]",
                graphCommand);

} // namespace
} // namespace trendmill::cli
