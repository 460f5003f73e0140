// list, search, movers, highlow, crossings: the screening lists as the list
// boxes show them.
#include "cli/Cli.h"
#include "screening/Crossings.h"
#include "screening/HighsLows.h"
#include "screening/Movers.h"
#include "screening/ShareLists.h"
#include "screening/Similarity.h"

#include <ostream>

namespace trendmill::cli {
namespace {

// The filter and affix options every screening command takes.
const std::set<std::string> kListOptions = {"--filter", "--threshold", "--affix"};

// Takes its set by value because it adds the shared options to that copy; a name present in both
// sets is kept once. The result is the full list of valued options a command hands to Args.
std::set<std::string> withListOptions(std::set<std::string> more)
{
    more.insert(kListOptions.begin(), kListOptions.end());
    return more;
}

// Applies --affix to the store and returns the filter of --filter/--threshold.
PriceFilter listSettings(const Args& args, MarketStore& store)
{
    PriceFilter filter;
    // The threshold is read and range-checked even when --filter is absent, but the filter is
    // switched on only below.
    filter.threshold = int(args.number("--threshold", 50, 1, 999));
    if (args.has("--filter")) {
        filter.on = true;
        // Index 1 is "above", so --filter above --threshold 50 sets excludeAbove, while --filter
        // below leaves it false.
        filter.excludeAbove = args.choice("--filter", {"below", "above"}, 0) == 1;
    }
    // The affix goes into the store itself, not into the returned filter. The list builders
    // receive the store, so this function has to run before any of them.
    if (args.has("--affix")) {
        store.affixOn = true;
        store.affixPrefix = args.choice("--affix", {"prefix", "suffix"}, 0) == 0;
    }
    return filter;
}

void print(std::ostream& out, const ScreenList& list)
{
    // A list without a caption starts straight with its items, with no blank line in front.
    if (!list.caption.empty())
        out << list.caption << '\n';
    for (const auto& item : list.items)
        out << item << '\n';
}

CivilDate dateOption(const Args& args, const std::string& name)
{
    // d is filled by the parser and returned only on success; any other text ends the command with
    // a usage error that names the option.
    CivilDate d;
    if (!parseIsoDate(args.value(name), d))
        throw UsageError(name + " must be a date written yyyy-mm-dd");
    return d;
}

int listCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, withListOptions({"--days"}), {});
    args.expectPositional(1, "all, delisted or recent");
    const std::string& which = args.positional()[0];
    MarketStore& store = ctx.store();
    // Needed for the delisted list too: that builder takes no filter, but it does read the store
    // on which --affix has just been set.
    const PriceFilter filter = listSettings(args, store);
    if (which == "all")
        print(ctx.out, buildAllSharesList(store, filter));
    else if (which == "delisted")
        print(ctx.out, buildDelistedList(store));
    else if (which == "recent")
        print(ctx.out, buildRecentIssues(store, filter, int(args.number("--days", 1, 1, 498))));
    else
        throw UsageError("expected all, delisted or recent");
    return 0;
}

int searchCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, kListOptions, {});
    args.expectPositional(1, "the search text");
    MarketStore& store = ctx.store();
    const PriceFilter filter = listSettings(args, store);
    // The search runs over the list as displayed, after filter and affix, so a share the filter
    // removes cannot be found.
    const ScreenList all = buildAllSharesList(store, filter);
    const SearchHit hit = searchList(args.positional()[0], all.items);
    // The index is used only with a positive score. Without a match nothing is printed and the
    // command still returns 0.
    if (hit.score > 0)
        ctx.out << all.items[size_t(hit.index)] << '\t' << hit.score << '\n';
    return 0;
}

int moversCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, withListOptions({"--to", "--from", "--period"}), {});
    args.expectPositional(0, "no positional arguments");
    if (!args.has("--to"))
        throw UsageError("--to yyyy-mm-dd is required");
    MoversChoice choice;
    choice.to = dateOption(args, "--to");
    choice.period = int(args.number("--period", kPeriodDay, 0, kPeriodCount - 1));
    // Without --from the span starts one day before --to, which is why --to has to be parsed
    // first.
    choice.from = args.has("--from") ? dateOption(args, "--from") : addDays(choice.to, -1);
    // Runs once both dates and the period are set, because it takes the whole choice and returns
    // the one the lists are built from.
    choice = afterPeriodChange(choice);
    MarketStore& store = ctx.store();
    const PriceFilter filter = listSettings(args, store);
    const MoversLists lists = updateMoversLists(store, filter, choice);
    print(ctx.out, lists.risers);
    print(ctx.out, lists.fallers);
    return 0;
}

int highlowCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, withListOptions({"--closeness", "--range"}), {});
    args.expectPositional(0, "no positional arguments");
    const int closeness = int(args.number("--closeness", 0, 0, 99));
    // The bound follows kHighLowRangeCount, while the usage text below spells out 0-6; a change to
    // the count needs both.
    const int range = int(args.number("--range", 4, 0, kHighLowRangeCount - 1));
    MarketStore& store = ctx.store();
    const PriceFilter filter = listSettings(args, store);
    const HighLowLists lists = updateHighLowLists(store, filter, closeness, range);
    print(ctx.out, lists.highs);
    print(ctx.out, lists.lows);
    return 0;
}

int crossingsCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, withListOptions({"--a", "--b", "--kind", "--within"}), {"--rising", "--falling"});
    args.expectPositional(0, "no positional arguments");
    CrossingSettings settings;
    // Both averages accept 1 to 499 days, with 27 and 87 as defaults, and pass through
    // orderAveragePeriods before they reach the settings.
    settings.periods = orderAveragePeriods(int(args.number("--a", 27, 1, 499)), int(args.number("--b", 87, 1, 499)));
    settings.kind = args.choice("--kind", {"simple", "exp"}, 0) == 0 ? AverageKind::Simple : AverageKind::Exponential;
    // --within does two jobs: its presence turns the crossing check on, and its value gives the
    // days. Without it crossingDays is still set to 1, but the check stays off.
    settings.crossingCheck = args.has("--within");
    settings.crossingDays = int(args.number("--within", 1, 1, 99));
    settings.rising = args.flag("--rising");
    settings.falling = args.flag("--falling");
    MarketStore& store = ctx.store();
    const PriceFilter filter = listSettings(args, store);
    const CrossingLists lists = populateUpDownLists(store, filter, settings);
    print(ctx.out, lists.above);
    print(ctx.out, lists.below);
    return 0;
}

// A macro rather than a constant, because the usage texts below rely on the compiler joining
// adjacent string literals.
#define LIST_OPTIONS "[--filter below|above --threshold T] [--affix prefix|suffix]"

Registrar list("list", "list all|delisted|recent [--days V] " LIST_OPTIONS, listCommand);
Registrar search("search", "search TEXT " LIST_OPTIONS, searchCommand);
Registrar movers("movers", "movers --to yyyy-mm-dd [--from yyyy-mm-dd] [--period 0-8] " LIST_OPTIONS, moversCommand);
Registrar highlow("highlow", "highlow [--closeness 0-99] [--range 0-6] " LIST_OPTIONS, highlowCommand);
Registrar crossings("crossings",
                    "crossings [--a N] [--b N] [--kind simple|exp] [--within K] [--rising] [--falling] " LIST_OPTIONS,
                    crossingsCommand);

} // namespace
} // namespace trendmill::cli
