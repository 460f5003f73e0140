// import, export: CSV price files in and out of the price store.
#include "cli/Cli.h"
#include "common/Text.h"
#include "importexport/PriceExport.h"
#include "importexport/PriceImport.h"
#include "store/MarketActivation.h"

#include <ostream>

namespace trendmill::cli {
namespace {

int importCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, {"--into", "--keep-holidays"}, {"--unadjusted"});
    if (args.positional().empty())
        throw UsageError("expected FILE...");
    MarketStore& store = ctx.store();
    ImportOptions options;
    options.unadjusted = args.flag("--unadjusted");
    // The market is resolved before a file is read, so an unknown code stops the command with
    // nothing imported.
    if (args.has("--into")) {
        const std::string code = args.value("--into");
        options.highlightedLine = store.keyOfMarket(padCode(code));
        if (options.highlightedLine < 0)
            throw CommandError("unknown market " + code);
    }
    // One answer serves every question asked through these prompts during the import.
    ctx.prompts.answer = args.choice("--keep-holidays", {"yes", "no"}, 0) == 0 ? Answer::Yes : Answer::No;

    std::vector<std::filesystem::path> files(args.positional().begin(), args.positional().end());
    // Taken after the store is loaded, so errors reported while loading do not make the import
    // fail. If the count is 2 here and 3 at the end, the exit code is 1.
    const int errorsBefore = ctx.prompts.errorCount;
    ImportResult result = importPriceFiles(store, ctx.dataDir, files, options, ctx.prompts);

    // As Save does: every modified market goes to its price file.
    std::vector<std::string> saveErrors = saveModifiedMarkets(store, ctx.dataDir);
    // Going through showError adds failed saves to the count that decides the exit code.
    for (const std::string& e : saveErrors)
        ctx.prompts.showError(e);

    for (int slot : result.changedSlots) {
        const MarketSlot& s = store.slots[size_t(slot)];
        if (s.modified)
            continue; // its save failed: only what was saved is reported
        ctx.out << store.marketFileCode(slot) << '\t' << s.shareCount() << '\t' << s.days.size() << '\n';
    }
    return ctx.prompts.errorCount > errorsBefore ? 1 : 0;
}

int exportCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, {"--out"}, {});
    args.expectPositional(1, "MARKET");
    const int slot = ctx.loadedSlot(args.positional()[0]);
    MarketStore& store = ctx.store();
    const std::string code = store.marketFileCode(slot);
    const std::filesystem::path out =
        args.value("--out", proposedExportName(code, exportColumnCount(store.slots[size_t(slot)])));
    ExportResult result = exportMarket(store, slot, out, ctx.prompts);
    // Printed before the result is looked at, so files listed in a failed export are still shown
    // although the exit code is 1.
    for (const auto& file : result.written)
        ctx.out << file.string() << '\n';
    return result.ok ? 0 : 1;
}

// The names of these two objects differ from their commands because export is a C++ keyword and
// cannot name a variable.
Registrar importer("import", "import [--unadjusted] [--into MARKET] [--keep-holidays yes|no] FILE...", importCommand);
Registrar exporter("export", "export MARKET [--out PATH]", exportCommand);

} // namespace
} // namespace trendmill::cli
