/*
 * Loads into memory what the server answers from: the markets list, the routes derived from it and
 * the price file of each market that has one. loadMaster builds the markets in list order and
 * fills three lookup tables with indexes into them, which the find methods turn into pointers.
 * Those pointers hold only while the markets vector is left unchanged.
 */
#include "Master.h"

#include "common/RegularFile.h"
#include "common/Text.h"
#include "store/Codes.h"
#include "store/PriceFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <sys/stat.h>

namespace trendmill::priced {

namespace fs = std::filesystem;

namespace {

// A markets list file is at most 2 bytes and a zlib stream of 64 KB of text.
constexpr uint64_t kMaxListFile = 1 << 20;

// Returns the raw bytes, as the opening request sends them out unchanged, and sets `date` in local
// time: a file changed on 5 March 2024 gives "240305".
std::vector<uint8_t> readListFile(const fs::path& file, std::string& date)
{
    std::vector<uint8_t> bytes;
    if (readRegularFile(file, kMaxListFile, bytes) != FileReadStatus::Ok)
        throw std::runtime_error("cannot read the markets list " + file.string() +
                                 " (it must be a regular file of at most 1 MB)");
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        throw std::runtime_error("cannot read the markets list " + file.string() + ": " + std::strerror(errno));
    // Its last-modified date as yymmdd, as the program reports its own list's.
    std::tm local{};
    const time_t mtime = st.st_mtime;
    localtime_r(&mtime, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%02d%02d%02d", (local.tm_year + 1900 - 2000) % 100, local.tm_mon + 1,
                  local.tm_mday);
    date = text;
    return bytes;
}

} // namespace

const ServedMarket* Master::marketBySymbol(const std::string& symbol) const
{
    auto it = bySymbol.find(symbol);
    return it == bySymbol.end() ? nullptr : &markets[it->second];
}

const ServedMarket* Master::marketByCode(const std::string& code) const
{
    auto it = byCode.find(code);
    return it == byCode.end() ? nullptr : &markets[it->second];
}

const ShareAt* Master::share(const std::string& code) const
{
    auto it = shares.find(code);
    return it == shares.end() ? nullptr : &it->second;
}

// Looks only at the last entry of each market, so it relies on the days being in ascending order.
DayDate Master::lastDay() const
{
    DayDate last = 0;
    for (const ServedMarket& m : markets)
        if (!m.slot.days.empty() && m.slot.days.back() > last)
            last = m.slot.days.back();
    return last;
}

Master loadMaster(const fs::path& folder, const fs::path& listFile)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("the master folder " + folder.string() + " does not exist");
    Master m;
    m.folder = folder;
    const fs::path list = listFile.empty() ? folder / "indices.lst" : listFile;
    m.listBytes = readListFile(list, m.listDate);
    std::optional<std::string> text = inflateMarketsList(m.listBytes);
    std::optional<MarketsList> parsed = text ? parseMarketsList(*text) : std::nullopt;
    if (!parsed)
        throw std::runtime_error("the markets list " + list.string() + " is damaged");
    m.list = std::move(*parsed);
    // Must come before the market loop, where indexSymbol needs the decoded symbol prefix.
    m.routes = listRoutes(m.list);

    for (const MarketsListEntry& entry : m.list.markets) {
        const std::string code = trimRight(entry.code);
        const fs::path file = priceFilePath(folder, code, PriceFileKind::Current);
        // A market without a price file is left out quietly, and so is one without shares below; a
        // file that is there but cannot be read stops the start.
        if (!fs::exists(file, ec))
            continue;
        ServedMarket sm;
        sm.code = code;
        sm.name = entry.lineText;
        sm.symbol = indexSymbol(m.routes, code);
        sm.closingTime = entry.closingTime;
        if (!readPriceFile(file, sm.slot))
            throw std::runtime_error("the price file " + file.string() + " is damaged");
        if (sm.slot.shareCount() == 0)
            continue;
        // The index the market will have after the push_back below. That call moves `sm` away, so
        // the tables are filled from it first.
        const size_t index = m.markets.size();
        m.bySymbol.emplace(sm.symbol, index);
        m.byCode.emplace(code, index);
        // Starts at 1 because position 0 is the index series. emplace keeps an existing entry, so
        // a code found in two markets stays with the earlier one.
        for (int pos = 1; pos < sm.slot.shareCount(); ++pos)
            m.shares.emplace(trimRight(sm.slot.codeAt(pos)), ShareAt{index, pos});
        m.markets.push_back(std::move(sm));
    }
    return m;
}

} // namespace trendmill::priced
