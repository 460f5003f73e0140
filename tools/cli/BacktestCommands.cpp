// backtest, optimise: the crossover backtest and the optimiser on one share.
#include "backtest/BacktestEngine.h"
#include "backtest/Optimiser.h"
#include "backtest/ResultMap.h"
#include "charting/GraphModel.h"
#include "cli/Cli.h"
#include "common/Text.h"

#include <fstream>
#include <ostream>

namespace trendmill::cli {
namespace {

// The Backtest page as the options set it, with the share's graph.
struct Page {
    // Index of the market in the store and of the share within that market; both are -1 until
    // readPage finds them.
    int slot = -1;
    int position = -1;
    GraphModel model;
    BacktestSetup setup;
    bool simple = true;
    int spin1 = 1;
    int spin2 = 200;
    ReportSubject subject;
};

// Options that take the next word as their value, shared by both commands. Args rejects a word
// that starts with "--" and is in neither this set nor the flags given with it.
const std::set<std::string> kValued = {"--range", "--end",     "--a",       "--b",      "--kind",
                                       "--type",  "--min-bet", "--max-bet", "--margin", "--spread"};

// Checks the option values first, so a mistyped one is reported before the store is loaded. Then
// it looks up the share and sets up the graph model, whose window, points and averaging the
// commands go on to use.
Page readPage(Context& ctx, const Args& args)
{
    args.expectPositional(2, "MARKET CODE");
    Page page;
    const int range = int(args.number("--range", kDefaultRange, 0, kRangeCount - 1));
    page.spin1 = int(args.number("--a", 1, 1, 499));
    page.spin2 = int(args.number("--b", 200, 1, 499));
    page.simple = args.choice("--kind", {"simple", "exp"}, 0) == 0;
    // The index of the word is cast straight to TradeType, so the words must stand in the order of
    // its values: "short" becomes TradeType(1).
    page.setup.tradeType = TradeType(args.choice("--type", {"long", "short", "both"}, 0));
    page.setup.bet.spreadBet = args.flag("--spread-bet");
    page.setup.bet.minBetText = args.value("--min-bet", "1");
    page.setup.bet.maxBet = int(args.number("--max-bet", 20, 1, 500));
    page.setup.bet.margin = int(args.number("--margin", 250, 1, 9999));
    page.setup.bet.spread = int(args.number("--spread", 6, 0, 999));
    page.setup.listTrades = args.flag("--list-trades");

    page.slot = ctx.loadedSlot(args.positional()[0]);
    const MarketStore& store = ctx.store();
    const MarketSlot& s = store.slots[size_t(page.slot)];
    page.position = MarketStore::positionOfCode(s, padCode(args.positional()[1]));
    if (page.position < 0)
        throw CommandError("no share " + args.positional()[1] + " in market " + args.positional()[0]);
    const auto& series = s.series[size_t(page.position)];

    page.model.setShare(series, s.days);
    page.model.setRange(range);
    page.model.setAveraging(changeSpinValues(page.spin1, page.spin2, page.simple).settings);
    // The scroll bar limits read below come from the selection, so share, range and averaging are
    // set and the selection refreshed before --end is checked. With limits 10 to 90, for instance,
    // 90 is accepted and 91 refused; an empty series refuses every position.
    page.model.refreshGraphSelection();
    if (args.has("--end")) {
        const ScrollBarSettings& bar = page.model.selection().scroll;
        long end = 0;
        if (!parseInt(args.value("--end"), end) || end < bar.minimum || end > bar.maximum || series.empty())
            throw CommandError("--end must be a position from " + std::to_string(bar.minimum) + " to " +
                               std::to_string(bar.maximum) + " for this share and range");
        page.model.scrollTo(int(end));
    }
    page.subject.displayName = store.displayName(page.slot, page.position);
    page.subject.days = page.model.days();
    page.subject.seriesLength = page.model.seriesLength();
    return page;
}

// The memo's text as lines.
void printMemo(std::ostream& out, const std::string& memo)
{
    // A text that ends in a line break leaves an empty last piece, which is dropped so that no
    // blank line follows the report: "a\r\nb\r\n" prints as the two lines a and b. Empty lines
    // inside the text stay.
    std::vector<std::string> lines = split(replaceAll(memo, "\r\n", "\n"), '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    for (const auto& l : lines)
        out << l << '\n';
}

int backtestCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, kValued, {"--spread-bet", "--list-trades"});
    Page page = readPage(ctx, args);
    // Only startEnabled is used here, since readPage has already given the settings for the same
    // periods to the model. As a UsageError this ends the program with exit code 2.
    if (!changeSpinValues(page.spin1, page.spin2, page.simple).startEnabled)
        throw UsageError("--a and --b must differ: Start is disabled for equal periods");
    BacktestResult r = getResults(page.model.points(), page.model.window(), page.model.averaging(), page.setup,
                                  &page.subject, ctx.prompts);
    printMemo(ctx.out, r.memoText);
    return 0;
}

// Writes one "a,b,value" line for each pair with a below b, both counting down. With amax 2 and
// bmax 3 the order is 2,3 then 1,3 then 1,2.
void writeMatrix(const std::string& file, const ResultMatrix& matrix, const OptimiserOutcome& o)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (int a = o.bounds.amax; a >= 1; --a)
        for (int b = o.bounds.bmax; b >= a + 1; --b)
            out << a << ',' << b << ',' << shortestFloat(matrix.at(a, b)) << '\n';
    // A failed open leaves the stream in its failed state through all the writes, so this one test
    // after the loop covers it too.
    if (!out)
        throw CommandError("cannot write " + file);
}

// Writes a binary PGM image: a text header with the size and 255 as the largest grey value, then
// the raw pixels. The count passed to write is the number of pixels, which relies on one byte per
// pixel; an image 3 wide and 2 high needs 6.
void writeMap(const std::string& file, const GreyImage& img)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "P5\n" << img.width << ' ' << img.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(img.pixels.data()), std::streamsize(img.pixels.size()));
    if (!out)
        throw CommandError("cannot write " + file);
}

int optimiseCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words,
              [] {
                  // kValued is const and shared with backtest, so the two extra options go into a
                  // copy.
                  auto v = kValued;
                  v.insert({"--matrix", "--map"});
                  return v;
              }(),
              {"--spread-bet", "--list-trades"});
    Page page = readPage(ctx, args);

    // Stays 1 unless this is a spread bet. For a spread bet the checked value goes to the
    // optimiser, and a corrected text replaces the typed one in the setup, so the report made by
    // getResults further down starts from the same minimum bet.
    float minBet = 1.0f;
    if (page.setup.bet.spreadBet) {
        MinimumBet checked = checkMinimumBet(page.setup.bet, ctx.prompts);
        minBet = checked.value;
        if (checked.correctedText)
            page.setup.bet.minBetText = *checked.correctedText;
    }
    OptimiserJob job;
    job.series = page.model.series();
    job.window = page.model.window();
    job.kind = page.simple ? AverageKind::Simple : AverageKind::Exponential;
    job.params = engineParams(page.setup.tradeType, page.setup.bet, minBet);
    // Refused before findProfits, so the search starts only with a window that holds prices and at
    // least one pair to try.
    if (!optimiserBounds(job.window).anyPair() || job.window.empty())
        throw CommandError("the graph window has fewer than three prices: there is no pair of periods to try");

    ResultMatrix matrix;
    // findProfits fills the matrix as well as returning the best pair. Both files are written
    // before the report, so if one cannot be written the command ends with exit code 1 and prints
    // no report.
    OptimiserOutcome o = findProfits(job, matrix);
    if (args.has("--matrix"))
        writeMatrix(args.value("--matrix"), matrix, o);
    if (args.has("--map"))
        writeMap(args.value("--map"), resultMap(matrix, o));

    // The best pair goes into the period boxes and is reported in full.
    std::string memo = kBestResultsText;
    // The order matters: getResults takes the model's points and averaging, so the best periods
    // are set and the graph refreshed before it runs.
    page.model.setAveraging(changeSpinValues(o.bestA, o.bestB, page.simple).settings);
    page.model.refreshGraph();
    BacktestResult r = getResults(page.model.points(), page.model.window(), page.model.averaging(), page.setup,
                                  &page.subject, ctx.prompts);
    memo += r.memoText;
    printMemo(ctx.out, memo);
    return 0;
}

const char* const kOptions = "[--range 0-7] [--end E] [--kind simple|exp] [--type long|short|both] [--spread-bet] "
                             "[--min-bet TEXT] [--max-bet N] [--margin N] [--spread N] [--list-trades]";

// Objects at this level in one source file are initialised in the order they are defined, so both
// usage strings must stay above the Registrars that read them.
const std::string kBacktestUsage = std::string("backtest MARKET CODE [--a N] [--b N] ") + kOptions;
const std::string kOptimiseUsage =
    std::string("optimise MARKET CODE ") + kOptions + " [--matrix FILE] [--map FILE.pgm]";

Registrar backtest("backtest", kBacktestUsage.c_str(), backtestCommand);
Registrar optimise("optimise", kOptimiseUsage.c_str(), optimiseCommand);

} // namespace
} // namespace trendmill::cli
