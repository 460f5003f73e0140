/*
 * Takes the chosen files into the market store, one after the other. The name decides whether a
 * file is a history or a single day; its content is parsed first, then its market is looked up
 * and, if need be, added and loaded, and finally the prices are installed as a whole or merged by
 * importOneDay. An error ends the loop, while an empty file or a refused day lets it go on.
 * Regrouping waits until the loop is over, with the sets of changed and already grouped slots
 * carrying the state between files.
 */
#include "importexport/PriceImport.h"

#include "common/Text.h"
#include "importexport/CsvScan.h"
#include "importexport/HistoryFile.h"
#include "importexport/ImportName.h"
#include "importexport/OneDayImport.h"
#include "platform/posix/FileMark.h"
#include "store/PriceFile.h"

#include <algorithm>
#include <set>
#include <string>

namespace trendmill {

namespace fs = std::filesystem;

namespace {

std::string notRecognized(const std::string& fileName)
{
    return "The file named " + fileName + " is not recognized as a valid price file.";
}

// The message for a file that could not be taken in, by what went wrong.
std::string parseError(ImportParse parsed, const std::string& fileName)
{
    switch (parsed) {
    case ImportParse::DateTooLate:
        return "The file named " + fileName +
               " holds prices dated after 31 December 2027, the last day Trendmill can store, so nothing was "
               "imported from it.";
    case ImportParse::DateTooEarly:
        return "The file named " + fileName +
               " holds prices dated before 1 January 1900, the first day Trendmill can store, so nothing was "
               "imported from it.";
    case ImportParse::Unreadable:
        return "The file named " + fileName + " could not be read.";
    default:
        return notRecognized(fileName);
    }
}

// Lines of a one-day file passed over for their symbol, named (the first ten).
void refusedLines(const std::vector<size_t>& lines, const std::string& fileName, Prompts& prompts)
{
    if (lines.empty())
        return;
    std::string list;
    const size_t shown = std::min<size_t>(lines.size(), 10);
    for (size_t i = 0; i < shown; ++i) {
        if (i > 0)
            list += i + 1 == shown && shown == lines.size() ? " and " : ", ";
        list += std::to_string(lines[i]);
    }
    if (shown < lines.size())
        list += " and " + std::to_string(lines.size() - shown) + " more";
    prompts.showMessage("In the file named " + fileName + ", " + (lines.size() == 1 ? "line " : "lines ") + list +
                        (lines.size() == 1 ? " was" : " were") +
                        " passed over: a share code must not be empty or hold a control character.");
}

// The known market with this code: the same code first, then letter case ignored.
int findMarket(const MarketStore& store, const std::string& code)
{
    // Trying the exact code first keeps two markets apart whose codes differ in letter case alone;
    // otherwise the first match in list order wins.
    const int exact = store.keyOfMarket(padCode(code));
    if (exact >= 0)
        return exact;
    const std::string upper = toUpper(code);
    for (size_t i = 0; i < store.known.size(); ++i)
        if (toUpper(trimRight(store.known[i].code)) == upper)
            return int(i);
    return -1;
}

// The market a file names, known or new, ticked and loaded. Returns its slot.
int marketFromName(MarketStore& store, const fs::path& dataDir, const std::string& code, ImportResult& result)
{
    int key = findMarket(store, code);
    if (key < 0) {
        // Appending keeps the keys of the existing markets, as a key is the index in this list.
        store.known.push_back({padCode(code), code, false});
        key = int(store.known.size()) - 1;
        result.marketsListChanged = true;
    }
    // Taken from the list rather than the file name: a match that ignored letter case must still
    // use the price files under the stored code.
    const std::string fileCode = trimRight(store.known[size_t(key)].code);
    // An unticked market's price file carries the read-only mark.
    setReadOnly(priceFilePath(dataDir, fileCode, PriceFileKind::Current), false);
    // A market that already has a slot is not read again, so what earlier files of the same run
    // put into it is kept.
    int slot = store.slotOfMarket(key);
    if (slot < 0) {
        // The backup is tried when the current file does not load; emptySlot is called when both
        // fail.
        slot = store.addSlot(key);
        // Load what the market already has, as ticking it would; a one-day
        // file adds to it, and Save must not replace it with that day alone.
        if (!getPricesFile(store, dataDir, fileCode, slot, PriceFileKind::Current) &&
            !getPricesFile(store, dataDir, fileCode, slot, PriceFileKind::Backup))
            store.emptySlot(slot);
        result.ticksChanged = true;
    }
    if (!store.known[size_t(key)].ticked) {
        store.known[size_t(key)].ticked = true;
        result.ticksChanged = true;
    }
    return slot;
}

bool usableCode(const std::string& code, const std::string& fileName, Prompts& prompts)
{
    if (isImportableMarketCode(code))
        return true;
    prompts.showError("The file named " + fileName +
                      " cannot be imported, as its name does not give a valid market code "
                      "(1 to 9 characters, no spaces or slashes).");
    return false;
}

void noPrices(const std::string& fileName, Prompts& prompts)
{
    prompts.showMessage("The file named " + fileName + " holds no prices, so nothing was imported from it.");
}

} // namespace

ImportResult importPriceFiles(MarketStore& store, const fs::path& dataDir, const std::vector<fs::path>& files,
                              const ImportOptions& options, Prompts& prompts)
{
    ImportResult result;
    // A set, so a slot hit by several files is listed once and in ascending order.
    std::set<int> changed;
    std::set<int> grouped; // slots a one-day import left grouped as regroupDelisted would
    HistoryPrices history;
    OneDayFile lines;

    for (const fs::path& file : files) {
        const std::string fileName = file.filename().string();
        const ImportName name = classifyImportName(fileName);
        CsvFileSource source;
        if (!source.open(file)) {
            prompts.showError(parseError(ImportParse::Unreadable, fileName));
            result.stopped = true;
            break;
        }

        if (name.kind == ImportName::Kind::History) {
            if (!usableCode(name.marketCode, fileName, prompts)) {
                result.stopped = true;
                break;
            }
            const ImportParse parsed = parseHistoryFile(source, options.unadjusted, history);
            if (parsed != ImportParse::Ok && parsed != ImportParse::Empty) {
                prompts.showError(parseError(parsed, fileName));
                result.stopped = true;
                break;
            }
            if (parsed == ImportParse::Empty) {
                noPrices(fileName, prompts);
                continue;
            }
            // Called after the parse, so a bad or empty file neither adds a market to the list nor
            // ticks one.
            const int slot = marketFromName(store, dataDir, name.marketCode, result);
            // The file replaces whatever the market held: one series, named after the market.
            MarketSlot imported;
            imported.key = store.slots[size_t(slot)].key;
            imported.codes = store.known[size_t(imported.key)].code;
            imported.series.assign(1, std::move(history.prices));
            imported.days = std::move(history.days);
            imported.modified = true;
            store.installMarket(slot, std::move(imported));
            changed.insert(slot);
            // An earlier one-day file may have marked this slot as grouped; that no longer holds
            // for the newly installed prices.
            grouped.erase(slot);
            continue;
        }

        // A one-day file.
        const bool intoHighlighted = options.highlightedLine > 0 && options.highlightedLine < int(store.known.size());
        if (!intoHighlighted && !usableCode(name.marketCode, fileName, prompts)) {
            result.stopped = true;
            break;
        }
        // The name's date is judged first; the content is parsed only when that day is valid.
        const ImportParse parsed = name.dayTooLate    ? ImportParse::DateTooLate
                                   : name.dayTooEarly ? ImportParse::DateTooEarly
                                   : name.dayValid    ? parseOneDayFile(source, lines)
                                                      : ImportParse::NotRecognized;
        if (parsed != ImportParse::Ok && parsed != ImportParse::Empty) {
            prompts.showError(parseError(parsed, fileName));
            result.stopped = true;
            break;
        }
        // Comes before the empty check so that passed-over lines are named even when the file
        // yields no prices.
        refusedLines(lines.refusedLines, fileName, prompts);
        if (parsed == ImportParse::Empty) {
            noPrices(fileName, prompts);
            continue;
        }
        int slot = -1;
        if (intoHighlighted) {
            // The highlighted line is itself a market key. Unlike a market named by a file, it is
            // not loaded on demand.
            slot = store.slotOfMarket(options.highlightedLine);
            if (slot < 0) {
                prompts.showError("The " + trimRight(store.known[size_t(options.highlightedLine)].code) +
                                  " index must be ticked before price files can be imported into it.");
                result.stopped = true;
                break;
            }
        } else {
            slot = marketFromName(store, dataDir, name.marketCode, result);
        }
        bool leftGrouped = false;
        const OneDayOutcome outcome =
            importOneDay(store, slot, name.day, lines, options.highlightedLine >= 0, fileName, prompts, &leftGrouped);
        // Unchanged falls through to the next file. When several files change one slot, the last
        // of them decides whether it counts as grouped.
        if (outcome == OneDayOutcome::Changed) {
            changed.insert(slot);
            if (leftGrouped)
                grouped.insert(slot);
            else
                grouped.erase(slot);
        }
        if (outcome == OneDayOutcome::Stop) {
            result.stopped = true;
            break;
        }
    }

    // Also reached after a break, because files taken in before the error still need regrouping.
    // The loop covers slots that were already modified before the import; those in the grouped set
    // are skipped, as regrouping would change nothing there.
    for (int slot = 0; slot < store.slotCount(); ++slot)
        if (store.slots[size_t(slot)].modified && !store.slots[size_t(slot)].isFree() && !grouped.count(slot))
            store.regroupDelisted(slot);

    result.changedSlots.assign(changed.begin(), changed.end());
    result.refreshLists = !changed.empty() || result.marketsListChanged || result.ticksChanged;
    return result;
}

} // namespace trendmill
