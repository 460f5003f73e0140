// The CSV import of a history file ("FZ.csv": any of the three layouts) on any
// bytes, through the Import command as the window runs it. The first byte
// chooses the options; the market it makes must be one that Save can write
// and the next start can read.
#include "FuzzSupport.h"
#include "importexport/PriceImport.h"

using namespace trendmill;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ImportOptions options;
    options.unadjusted = data[0] & 1;
    const std::filesystem::path file = fuzz::writeScratchFile("FZ.csv", data + 1, size - 1);
    MarketStore store;
    fuzz::SilentPrompts prompts;
    const ImportResult r = importPriceFiles(store, fuzz::scratchFolder(), {file}, options, prompts);
    fuzz::require(r.changedSlots.empty() || store.slots[size_t(r.changedSlots[0])].shareCount() == 1,
                  "a history file makes a market of one series");
    fuzz::requireStoreReadsBack(store);
    fuzz::requirePrintableCodes(store);
    return 0;
}
