// portfolio list|show|export|add: the portfolios of the data folder, valued
// as the Portfolios page shows them.
#include "charting/Averaging.h"
#include "cli/Cli.h"
#include "common/Clock.h"
#include "common/Text.h"
#include "portfolio/PortfolioFile.h"
#include "portfolio/PortfolioOutput.h"
#include "portfolio/PortfolioSelector.h"
#include "store/PriceText.h"

#include <ostream>

namespace trendmill::cli {
namespace {

namespace pf = trendmill::portfolio;

std::string checkedName(const std::string& name)
{
    if (const std::string problem = pf::portfolioNameProblem(name); !problem.empty())
        throw UsageError(problem);
    return name;
}

// The averaging of --a, --b and --kind, ordered as the window orders them,
// and the affix position of --affix (prefix by default).
pf::ValuationSettings valuation(const Args& args, MarketStore& store)
{
    // This changes the shared store and not just the returned settings, so each command calls
    // valuation before it reads a portfolio.
    store.affixPrefix = args.choice("--affix", {"prefix", "suffix"}, 0) == 0;
    const int spin1 = int(args.number("--a", 27, 1, 499));
    const int spin2 = int(args.number("--b", 87, 1, 499));
    const bool simple = args.choice("--kind", {"simple", "exp"}, 0) == 0;
    const AveragingSettings avg = changeSpinValues(spin1, spin2, simple).settings;
    // The full stop is the decimal separator, which the CSV export and the save take from these
    // settings.
    return {avg.a, avg.b, avg.kind, '.'};
}

// Reads a portfolio as the page does: its main file, or its backup when the
// main file is missing or damaged (--backup: the backup alone). A damaged
// file is reported; a portfolio with neither file is an error.
pf::Portfolio readPortfolio(Context& ctx, const Args& args, const std::string& name,
                            const pf::ValuationSettings& settings)
{
    MarketStore& store = ctx.store();
    if (!pf::portfolioFilesExist(ctx.dataDir, name))
        throw CommandError("no portfolio " + name);
    pf::Portfolio p;
    const bool backupOnly = args.flag("--backup");
    // Stays Missing when --backup skips the main file, so the test at the end has to look at
    // backupOnly as well.
    pf::ReadStatus main = pf::ReadStatus::Missing;
    if (!backupOnly) {
        // The true argument selects the main file; the call further down passes false for the
        // backup.
        main = pf::getPortfolioFile(p, store, ctx.dataDir, name, true, settings);
        if (main == pf::ReadStatus::Ok)
            return p;
        // Goes to the error stream, so the table on standard output stays free of it.
        if (main == pf::ReadStatus::Damaged)
            ctx.err << name << ".dat is damaged; reading " << name << ".bak\n";
    }
    const pf::ReadStatus backup = pf::getPortfolioFile(p, store, ctx.dataDir, name, false, settings);
    if (backup == pf::ReadStatus::Damaged)
        throw CommandError(name + ".bak is damaged");
    // With --backup and only a .dat file present, this is the error the user sees. It is also the
    // one for a damaged main file that has no backup to fall back on.
    if (backup == pf::ReadStatus::Missing && (backupOnly || main == pf::ReadStatus::Damaged))
        throw CommandError("portfolio " + name + " has no backup");
    return p;
}

void printLine(std::ostream& out, const std::array<std::string, pf::kColumnCount>& cells)
{
    // The tab goes before each cell but the first, so a line has no tab at its start or end.
    for (int i = 0; i < pf::kColumnCount; ++i)
        out << (i ? "\t" : "") << cells[size_t(i)];
    out << '\n';
}

int listCommand(Context& ctx, const Args& args)
{
    // The subcommand is itself the first positional word, so "list" alone makes one and "show
    // NAME" makes two.
    args.expectPositional(1, "list");
    for (const std::string& name : portfolioNamesInFolder(ctx.dataDir))
        ctx.out << name << '\n';
    return 0;
}

int showCommand(Context& ctx, const Args& args)
{
    args.expectPositional(2, "show NAME");
    const std::string name = checkedName(args.positional()[1]);
    const pf::ValuationSettings settings = valuation(args, ctx.store());
    const pf::Portfolio p = readPortfolio(ctx, args, name, settings);
    // The header and the rows both go through p.columns, which keeps each cell under its heading.
    // The total follows as the last line.
    printLine(ctx.out, p.columns.headerRow());
    for (const pf::Row& row : p.rows)
        printLine(ctx.out, p.columns.inTableOrder(row));
    ctx.out << pf::updatePortfolioTotal(p) << '\n';
    return 0;
}

int exportCommand(Context& ctx, const Args& args)
{
    args.expectPositional(2, "export NAME --out FILE");
    if (!args.has("--out"))
        throw UsageError("export needs --out FILE");
    const std::string name = checkedName(args.positional()[1]);
    const pf::ValuationSettings settings = valuation(args, ctx.store());
    // Reads the same way as show, so --backup and the fallback to the backup file work here too.
    const pf::Portfolio p = readPortfolio(ctx, args, name, settings);
    if (!pf::writeExportFile(args.value("--out"), pf::portfolioCsv(p, settings.decimalSeparator)))
        throw CommandError(pf::kExportFailedMessage);
    return 0;
}

// Checks the typed values before it loads the store, then finds the share, reads the portfolio if
// it exists, adds a row and saves. Nothing is written until savePortfolio, so a failure before
// that leaves the portfolio as it was.
int addCommand(Context& ctx, const Args& args)
{
    args.expectPositional(4, "add NAME MARKET CODE");
    const std::string name = checkedName(args.positional()[1]);
    if (!args.has("--paid") || !args.has("--held"))
        throw UsageError("add needs --paid PRICE and --held N");
    const std::string paid = args.value("--paid");
    // The parsed price serves only as a check: the row gets the text as typed, so 12½ stays 12½.
    // The number held is different, as it is written back from its parsed value.
    if (!trendmill::parsePriceText(paid))
        throw UsageError("--paid must be a price such as 125, 12.5 or 12½");
    const auto held = pf::parseHeld(args.value("--held"));
    if (!held)
        throw UsageError("--held must be a whole number that fits 32 bits");
    CivilDate date = SystemClock().today();
    // parseIsoDate fills date before the year is tested, so the order of the conditions matters:
    // 1949-12-31 is a proper date but is refused for its year. Without --date, today's date
    // stands.
    if (args.has("--date") && (!parseIsoDate(args.value("--date"), date) || date.year < 1950 || date.year > 2049))
        throw UsageError("--date must be a date from 1950-01-01 to 2049-12-31 written yyyy-mm-dd");

    MarketStore& store = ctx.store();
    const pf::ValuationSettings settings = valuation(args, store);
    const int slot = ctx.loadedSlot(args.positional()[2]);
    const int pos = MarketStore::positionOfCode(store.slots[size_t(slot)], padCode(args.positional()[3]));
    if (pos < 0)
        throw CommandError("no share " + args.positional()[3] + " in market " + args.positional()[2]);

    pf::Portfolio p;
    // A name with no files yet skips this block and starts as an empty portfolio. The backup is
    // read only when the main file is missing; unlike readPortfolio, a damaged main file does not
    // lead to the backup.
    if (pf::portfolioFilesExist(ctx.dataDir, name)) {
        // Rows of a damaged file would be lost by the save: refuse instead.
        pf::ReadStatus read = pf::getPortfolioFile(p, store, ctx.dataDir, name, true, settings);
        if (read == pf::ReadStatus::Missing)
            read = pf::getPortfolioFile(p, store, ctx.dataDir, name, false, settings);
        if (read == pf::ReadStatus::Damaged)
            throw CommandError("the file of portfolio " + name + " is damaged; nothing was added");
    }
    int row = -1;
    // On success the index of the new row is left in row, which is used to reach it below.
    if (!pf::addPortfolioShare(p, -1, store, {slot, pos}, date, settings, &row))
        throw CommandError(pf::kDelistedShareMessage);
    // A reference into p.rows, so no row may be added or removed while it is in use.
    pf::Row& r = p.rows[size_t(row)];
    r[pf::ColPricePaid] = paid;
    r[pf::ColNoHeld] = std::to_string(*held);
    // Comes after the price paid and the number held are filled in, so that the row's columns are
    // updated from the final values before the save.
    pf::updatePortfolioColumns(r, pf::seriesOf(store, {slot, pos}), settings);
    const pf::PortfolioSaveResult saved = pf::savePortfolio(p, store, ctx.dataDir, name, settings.decimalSeparator);
    if (!saved.ok)
        throw CommandError(saved.error);
    return 0;
}

int portfolioCommand(Context& ctx, const std::vector<std::string>& words)
{
    // One set of options serves all four subcommands; each reads those it needs.
    Args args(words, {"--affix", "--a", "--b", "--kind", "--out", "--paid", "--held", "--date"}, {"--backup"});
    if (args.positional().empty())
        throw UsageError("expected list, show, export or add");
    const std::string& sub = args.positional()[0];
    // Runs before every subcommand, list included, so that saves cut short earlier are dealt with
    // before the folder is listed or a portfolio is read.
    pf::recoverInterruptedPortfolioSaves(ctx.dataDir);
    if (sub == "list")
        return listCommand(ctx, args);
    if (sub == "show")
        return showCommand(ctx, args);
    if (sub == "export")
        return exportCommand(ctx, args);
    if (sub == "add")
        return addCommand(ctx, args);
    throw UsageError("unknown portfolio command " + sub);
}

// One registry entry covers all the subcommands, so a usage error in any of them prints this whole
// text.
Registrar portfolio("portfolio",
                    "portfolio list | show NAME [--affix prefix|suffix] [--a N] [--b N] [--kind simple|exp] "
                    "[--backup] | export NAME --out FILE [the options of show] | add NAME MARKET CODE --paid PRICE "
                    "--held N [--date yyyy-mm-dd]",
                    portfolioCommand);

} // namespace
} // namespace trendmill::cli
