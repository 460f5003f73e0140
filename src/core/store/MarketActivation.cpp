/*
 * Keeps the loaded market slots in step with the price files in the data folder and with the tick
 * of each known market. processMarketsFile rebuilds the store from the folder; later tick changes
 * take effect in lstMarketsClickCheck, which clearMarket also uses to unload. A market's key is
 * its index in store.known, while its prices sit in a slot that carries this key. The read-only
 * mark on a current price file records that the market was unticked, so the next rebuild leaves it
 * unloaded. Saving and undoing walk the slots and collect failures instead of stopping at the
 * first.
 */
#include "store/MarketActivation.h"

#include "common/RegularFile.h"
#include "common/Text.h"
#include "platform/posix/FileMark.h"
#include "store/MarketsList.h"
#include "store/PriceFile.h"

#include <algorithm>

namespace trendmill {

namespace fs = std::filesystem;

namespace {

// A markets list holds at most 65535 bytes of text; its compressed form is
// never near this size.
constexpr uint64_t kMaxMarketsListFile = 1 << 20;

bool fileExists(const fs::path& p)
{
    return isRegularFile(p);
}

void removeFile(const fs::path& p)
{
    // With an error code passed, a missing file or a failed removal is ignored and does not throw.
    std::error_code ec;
    fs::remove(p, ec);
}

} // namespace

std::vector<std::string> priceFileCodes(const fs::path& dataDir)
{
    // Price files in name order, so that keys and slots come out the same on every machine.
    std::vector<std::string> codes;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, and an error during the scan ends it
    // with the codes found so far; neither throws.
    for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec))
            continue;
        std::string name = it->path().filename().string();
        if (!endsWith(name, ".mkt"))
            continue;
        std::string code = name.substr(0, name.size() - 4);
        // padCode does not shorten text, so a longer name would break the fixed code width that
        // lookups rely on.
        if (code.size() > size_t(kCodeWidth) || !isSafeMarketCode(code))
            continue;
        codes.push_back(std::move(code));
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

GenerationNames marketsListNames(const fs::path& dataDir)
{
    return {dataDir / kMarketsListFile, fs::path(), dataDir / kNewMarketsListFile};
}

void processMarketsFile(MarketStore& store, const fs::path& dataDir, Prompts& prompts)
{
    // A new markets list whose installation was cut short is finished, or removed.
    recoverGenerations(marketsListNames(dataDir), [](const fs::path& file) {
        std::vector<uint8_t> bytes;
        if (readRegularFile(file, kMaxMarketsListFile, bytes) != FileReadStatus::Ok)
            return false;
        const std::optional<std::string> text = inflateMarketsList(bytes);
        // The parsed list serves only as a test here; the installed file is read again below under
        // its final name.
        return text && parseMarketsList(*text);
    });

    // These three lists share the key as index up to listedMarkets. Markets known only by their
    // price file are added to known alone, behind that point, and get no group server or closing
    // time of their own.
    store.known.clear();
    store.groupServers.clear();
    store.closingTimes.clear();
    store.listedMarkets = 0;

    const fs::path listFile = dataDir / kMarketsListFile;
    if (fileExists(listFile)) {
        std::vector<uint8_t> bytes;
        std::optional<std::string> text;
        std::optional<MarketsList> list;
        if (readRegularFile(listFile, kMaxMarketsListFile, bytes) == FileReadStatus::Ok)
            text = inflateMarketsList(bytes);
        if (text)
            list = parseMarketsList(*text);
        // When reading, inflating or parsing fails, known stays empty and the header keeps its
        // former value; the check for an empty list below then handles it like an absent file.
        if (list) {
            store.header = list->header;
            for (auto& m : list->markets) {
                store.known.push_back({m.code, m.lineText, false});
                store.groupServers.push_back(m.groupServer);
                store.closingTimes.push_back(m.closingTime);
            }
            store.listedMarkets = int(store.known.size());
        }
    }

    // Slots refer to markets by their index in known, which has just been renumbered, so no old
    // slot may survive.
    store.resizeSlots(0);
    // A save cut short by a kill is finished or undone before any price file is read.
    recoverInterruptedSaves(dataDir);

    // The price files are still read after this, so their markets become known even without a
    // list.
    if (store.known.empty()) {
        store.groupServers.assign(1, std::string());
        store.closingTimes.assign(1, 0);
        removeFile(listFile);
        prompts.showError(std::string("The ") + kMarketsListFile + " file is missing. Please reinstall the software.");
    }

    std::vector<std::string> damaged;
    for (const std::string& code : priceFileCodes(dataDir)) {
        const std::string padded = padCode(code);
        int key = store.keyOfMarket(padded);
        // A price file whose market is not in the list still gets a key, with its bare code as the
        // line text.
        if (key < 0) {
            store.known.push_back({padded, code, false});
            key = int(store.known.size()) - 1;
        }
        // The market was unticked earlier: it stays known, but gets neither a slot nor a tick.
        if (isReadOnly(priceFilePath(dataDir, code, PriceFileKind::Current)))
            continue;
        const int count = store.addSlot(key);
        // The backup is read only when the current file fails.
        if (!getPricesFile(store, dataDir, code, count, PriceFileKind::Current) &&
            !getPricesFile(store, dataDir, code, count, PriceFileKind::Backup)) {
            damaged.push_back(code);
            // Drops the slot just added: if count is 3, it was the fourth slot, and cutting to 3
            // removes exactly that one.
            store.resizeSlots(count);
            continue;
        }
        store.known[size_t(key)].ticked = true;
    }

    if (!damaged.empty())
        prompts.showError("The price files for the following indices are corrupted: " + join(damaged, ", "));
}

TickResult lstMarketsClickCheck(MarketStore& store, const fs::path& dataDir, Prompts& prompts)
{
    // Only disagreements need work: a ticked market without a slot is loaded, an unticked one with
    // a slot is unloaded. Markets are handled in key order, and each is finished before the next
    // is looked at.
    TickResult result;
    for (int i = 0; i < int(store.known.size()); ++i) {
        const std::string code = trimRight(store.known[size_t(i)].code);
        const bool ticked = store.known[size_t(i)].ticked;
        const fs::path current = priceFilePath(dataDir, code, PriceFileKind::Current);
        const fs::path backup = priceFilePath(dataDir, code, PriceFileKind::Backup);
        const int slot = store.slotOfMarket(i);

        if (ticked) {
            // A market never gets a second slot.
            if (slot >= 0)
                continue;
            const int count = store.addSlot(i);
            if (!fileExists(current) && !fileExists(backup))
                continue; // an empty market, filled by the next update
            if (getPricesFile(store, dataDir, code, count, PriceFileKind::Current) ||
                getPricesFile(store, dataDir, code, count, PriceFileKind::Backup)) {
                // Takes back the mark set when the market was unticked, or the next
                // processMarketsFile would skip it.
                setReadOnly(current, false);
                result.listsChanged = true;
            } else {
                // The slot stays as an empty slot of this market, as for a new market.
                store.emptySlot(count);
                prompts.showError("The price file and its backup for the " + code +
                                  " index are corrupted and will now be deleted. " +
                                  "Please click the Update button to download the historical prices again.");
                removeFile(current);
                removeFile(backup);
            }
            continue;
        }

        if (slot < 0)
            continue;
        if (fileExists(current) && isReadOnly(current))
            continue;

        // clearMarket resets this flag beforehand so that its unload does not ask.
        if (store.slots[size_t(slot)].modified) {
            Answer a = prompts.confirm(
                "The prices for " + code +
                    " have not been saved since being updated. Do you want to save them now, otherwise " +
                    "the changes will be lost?",
                Buttons::YesNoCancel);
            // No and a successful save both go on to the unload below. A failed save is turned
            // into Cancel, so the only copy of the changes stays in memory.
            if (a == Answer::Yes) {
                SaveResult saved = savePriceFile(store, dataDir, code, slot);
                if (!saved.ok) {
                    // Nothing is lost: the market stays loaded and ticked.
                    prompts.showError(saved.error);
                    a = Answer::Cancel;
                }
            }
            if (a == Answer::Cancel) {
                // Putting the tick back makes it agree with the slot again. Markets handled before
                // this one keep their changes, and later ones wait for the next call.
                store.known[size_t(i)].ticked = true;
                result.cancelled = true;
                return result;
            }
        }
        // Only the last slot can be cut off without renumbering others. Of three slots, unloading
        // slot 2 leaves two; unloading slot 1 leaves three, with slot 1 free and its key -1.
        if (slot == store.slotCount() - 1) {
            store.resizeSlots(slot);
        } else {
            store.freeSlot(slot);
        }
        setReadOnly(current, true);
        result.listsChanged = true;
    }
    return result;
}

bool clearMarket(MarketStore& store, const fs::path& dataDir, int key, Prompts& prompts, TickResult* tick)
{
    if (key < 0 || key >= int(store.known.size()))
        return false;
    const std::string code = trimRight(store.known[size_t(key)].code);
    if (prompts.confirmDestructive("Are you sure you want to clear all data from the " + code + " market?",
                                   Buttons::YesNo, BoxIcon::Question, ScreenPos{10, 150}) != Answer::Yes)
        return false;
    removeFile(priceFilePath(dataDir, code, PriceFileKind::Current));
    removeFile(priceFilePath(dataDir, code, PriceFileKind::Backup));
    // An unticked market needs only its files deleted, and *tick is then left untouched.
    if (store.known[size_t(key)].ticked) {
        store.known[size_t(key)].ticked = false;
        int slot = store.slotOfMarket(key);
        // Must come before the call below, which would otherwise offer to save the prices and so
        // write the deleted file again.
        if (slot >= 0)
            store.setModified(slot, false);
        // This goes through all markets, so another one whose tick and slot disagree is loaded or
        // unloaded too, and may ask its own save question.
        TickResult r = lstMarketsClickCheck(store, dataDir, prompts);
        if (tick)
            *tick = r;
    }
    return true;
}

std::vector<std::string> saveModifiedMarkets(MarketStore& store, const fs::path& dataDir)
{
    std::vector<std::string> errors;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.slots[size_t(slot)].modified || store.slots[size_t(slot)].isFree())
            continue;
        // A failed write does not stop the loop; the remaining slots are still saved.
        SaveResult r = savePriceFile(store, dataDir, store.marketFileCode(slot), slot);
        if (!r.ok)
            errors.push_back(r.error);
    }
    return errors;
}

std::vector<std::string> undoMarkets(MarketStore& store, const fs::path& dataDir, Prompts& prompts)
{
    std::vector<std::string> failures;
    // Markets saved once only: they have no earlier generation to step back to.
    std::vector<std::string> noBackup;
    std::vector<std::string> damaged;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        const MarketSlot& s = store.slots[size_t(slot)];
        // Free slots and markets without shares have nothing to switch.
        if (s.codes.empty())
            continue;
        const std::string code = store.marketFileCode(slot);
        // Copied because s refers to the live slot, which the reads below refill, while the
        // sorting of failures needs the state from before.
        const bool modified = s.modified;
        // Unsaved changes are undone by reading the last save again; a market without any steps
        // back to its backup.
        PriceFileKind preferred = modified ? PriceFileKind::Current : PriceFileKind::Backup;
        PriceFileKind other = modified ? PriceFileKind::Backup : PriceFileKind::Current;
        if (!getPricesFile(store, dataDir, code, slot, preferred)) {
            // symlink_status does not follow links, so a link to nothing counts as present and its
            // market is reported as damaged.
            const auto missing = [&](PriceFileKind kind) {
                std::error_code ec;
                return !fs::exists(fs::symlink_status(priceFilePath(dataDir, code, kind), ec));
            };
            const bool preferredMissing = missing(preferred);
            // Even a successful read here counts as a failure, since the market did not switch. An
            // unmodified market without a backup whose current file loads goes to noBackup; a
            // modified one whose current file is gone but whose backup loads goes to damaged. With
            // both files absent it is noBackup, and a preferred file that exists but does not load
            // is damaged.
            const bool reloaded = getPricesFile(store, dataDir, code, slot, other);
            // No earlier version: a market saved once has no backup, one never
            // saved (made by an import) no file at all; its data stays as it is.
            const bool noEarlier = preferredMissing && (reloaded ? !modified : missing(other));
            (noEarlier ? noBackup : damaged).push_back(code);
            failures.push_back(code);
        }
    }
    if (!damaged.empty())
        prompts.showError("The alternate price files for the following indices are damaged or cannot be found: " +
                          join(damaged, ", "));
    if (!noBackup.empty())
        prompts.showMessage("There is no earlier saved version of the following indices yet: " + join(noBackup, ", "));
    return failures;
}

} // namespace trendmill
