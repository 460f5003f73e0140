// The portfolio file reader on any bytes. The first byte chooses the name
// order of the store (market before or after the share) and whether the file
// is read as the main file or as the backup; the rest is the file. What the
// decoder keeps must be what the writer writes again, and the portfolio that
// Open shows must value every row and hand its records to Save.
#include "FuzzSupport.h"
#include "portfolio/PortfolioFile.h"

using namespace trendmill;
namespace pf = trendmill::portfolio;

namespace {

// Two ticked markets whose shares a file can name (LSE also as its index),
// and an unticked one.
MarketStore makeStore(bool affixPrefix)
{
    MarketStore store;
    const char* markets[] = {"^LSE", "^NYS"};
    store.resizeSlots(2);
    for (int m = 0; m < 2; ++m) {
        store.known.push_back({padCode(markets[m]), markets[m] + 1, true});
        MarketSlot& s = store.slots[size_t(m)];
        s.key = m;
        for (int day = 2; day <= 6; ++day)
            s.days.push_back(encodeDayDate(day, 1, 2024));
        s.codes = padCode(markets[m]) + padCode("DEAD") + padCode("RISE") + padCode("ONE") + padCode("GAP");
        s.series = {{1000, 1010, 1020, 1015, 1030}, {5, 0}, {150, 153, 151, 149, 160}, {40}, {0, 80, -80, 81, 0}};
        s.delisted = 1;
    }
    store.known.push_back({padCode("^OLD"), "OLD", false});
    store.affixPrefix = affixPrefix;
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const std::span<const uint8_t> bytes(data + 1, size - 1);

    // The decoder: the records it keeps are written and read back unchanged.
    const pf::DecodedPortfolio d = pf::decodePortfolioFile(bytes);
    fuzz::require(d.columns.valid(), "the columns are a permutation with the name first");
    const std::vector<uint8_t> written = pf::encodePortfolioFile(d.columns, d.records);
    const pf::DecodedPortfolio again = pf::decodePortfolioFile(written);
    fuzz::require(!again.damaged && !again.legacy, "a written file reads back whole in the current layout");
    fuzz::require(again.records.size() == d.records.size(), "every record reads back");
    fuzz::require(pf::encodePortfolioFile(again.columns, again.records) == written, "the records read back unchanged");

    // Open: the file in the data folder, valued against the loaded markets.
    const bool mainFile = !(choice & 0x01);
    fuzz::writeScratchFile(mainFile ? "FZ.dat" : "FZ.bak", bytes.data(), bytes.size());
    const MarketStore store = makeStore(choice & 0x02);
    pf::Portfolio p;
    const pf::ReadStatus status = pf::getPortfolioFile(p, store, fuzz::scratchFolder(), "FZ", mainFile, {});
    fuzz::require((status == pf::ReadStatus::Damaged) == d.damaged, "Open and the decoder agree on damage");
    fuzz::require(p.rows.size() == d.records.size(), "Open shows one row per record");
    fuzz::require(p.modified == (!d.damaged && !mainFile), "a whole backup is a change to save");
    std::vector<pf::Record> records;
    std::string error;
    fuzz::require(pf::portfolioRecords(p, store, '.', records, error), "what Open shows, Save can write");
    fuzz::require(records.size() == d.records.size(), "Save writes every row");
    return 0;
}
