// The CSV import of a one-day file on any bytes, into a market of ten days of
// March 2008, through the Import command as the window runs it. The first
// byte chooses the day of the file, the market's shape and the answers; the
// market afterwards must be one that Save can write and the next start read.
#include "FuzzSupport.h"
#include "importexport/PriceImport.h"

using namespace trendmill;

namespace {

// The market FZ: its index and eight shares (with the suffix ".L" or
// without), over the business days from 3 to 14 March 2008; some shares
// joined later (shorter series), or the market is still empty.
void addMarket(MarketStore& store, uint8_t choice)
{
    store.known.push_back({padCode("FZ"), "FZ", true});
    store.resizeSlots(1);
    MarketSlot& s = store.slots[0];
    s.key = 0;
    if (choice & 0x40)
        return; // ticked, but nothing in it yet
    for (int day : {3, 4, 5, 6, 7, 10, 11, 12, 13, 14})
        s.days.push_back(encodeDayDate(day, 3, 2008));
    const bool suffix = choice & 0x02;
    const bool shorter = choice & 0x80;
    s.codes = padCode("^FZ");
    s.series.emplace_back(s.days.size(), 1000.0f);
    for (int i = 1; i <= 8; ++i) {
        s.codes += padCode("S" + std::to_string(i) + (suffix ? ".L" : ""));
        const size_t length = shorter && i % 3 == 0 ? s.days.size() - size_t(i) : s.days.size();
        s.series.emplace_back(length, float(i) * (i % 4 == 0 ? -1.0f : 1.0f));
    }
    s.series[2].back() = 0; // a share without a last price
    s.delisted = 0;
    store.regroupDelisted(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    static const char* const kDays[] = {"20080301", "20080303", "20080307", "20080308",
                                        "20080314", "20080317", "20080229", "20271231"};
    const std::string name = std::string("FZ_") + kDays[(choice >> 3) & 7] + ".csv";
    const std::filesystem::path file = fuzz::writeScratchFile(name, data + 1, size - 1);

    MarketStore store;
    addMarket(store, choice);
    ImportOptions options;
    options.highlightedLine = choice & 0x04 ? 0 : -1;
    fuzz::SilentPrompts prompts(choice & 0x01 ? Answer::No : Answer::Yes);
    importPriceFiles(store, fuzz::scratchFolder(), {file}, options, prompts);
    fuzz::requireStoreReadsBack(store);
    fuzz::requirePrintableCodes(store);
    return 0;
}
