/*
 * Converts a portfolio between rows of display texts, a list of records and the bytes of a binary
 * file, and manages the .dat and .bak files that hold it. Reading runs from file bytes through
 * decodePortfolioFile to records, then to rows matched against the loaded markets, which are
 * valued together at the end. Saving runs the other way: row texts are parsed into records,
 * encoded and handed to writeGenerations, and a text that cannot be converted stops the save
 * before any file is written. Recovery after a cut-short save uses the same decoder to judge
 * whether a file is whole.
 */
#include "portfolio/PortfolioFile.h"

#include "common/FileGenerations.h"
#include "common/RegularFile.h"
#include "common/Text.h"
#include "store/Codes.h"
#include "store/PriceText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trendmill::portfolio {

namespace fs = std::filesystem;

namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kRecordSize = 28;
constexpr size_t kLegacyHeaderSize = 5;
constexpr size_t kLegacyRecordSize = 17;

uint16_t get16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// The bytes are assembled by hand, lowest first, so the file format does not depend on the
// machine's byte order. Each byte is widened before its shift because a plain int would overflow
// when a byte of 0x80 or more moves up 24 bits.
uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The bit pattern is copied rather than converted: the file holds the float's own four bytes,
// passed through get32 so that their order is fixed too.
float getFloat(const uint8_t* p)
{
    const uint32_t bits = get32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The field has no terminator, so the length is given explicitly; the padding spaces stay in the
// code until a caller trims them.
std::string code(const uint8_t* p)
{
    return std::string(reinterpret_cast<const char*>(p), size_t(kCodeWidth));
}

// A code as the file holds it: 9 bytes, padded with spaces (cut at 9).
void putCode(std::vector<uint8_t>& out, std::string_view text)
{
    const std::string padded = padCode(text.substr(0, size_t(kCodeWidth)));
    out.insert(out.end(), padded.begin(), padded.end());
}

} // namespace

DecodedPortfolio decodePortfolioFile(std::span<const uint8_t> bytes)
{
    DecodedPortfolio d;
    if (bytes.size() < kLegacyHeaderSize) {
        d.damaged = true;
        return d;
    }
    const uint32_t map = get32(bytes.data());
    ColumnLayout columns;
    // Each logical column has four bits holding its table position, column 0 in the lowest. The
    // identity layout is the map 0x76543210, with 0x98 in the byte for columns 8 and 9.
    for (int c = 0; c < 8; ++c)
        columns.position[size_t(c)] = int((map >> (4 * c)) & 0xF);
    size_t at = 0, recordSize = 0;
    // Byte 4 tells the layouts apart. In a legacy file it holds the positions of columns 8 and 9,
    // and it cannot be 0 in a valid map because position 0 belongs to the name.
    if (bytes[4] == 0) {
        if (bytes.size() < kHeaderSize) {
            d.damaged = true;
            return d;
        }
        columns.position[8] = bytes[5] & 0xF;
        columns.position[9] = bytes[5] >> 4;
        for (int c = 0; c < kColumnCount; ++c)
            columns.width[size_t(c)] = bytes[6 + size_t(c)];
        at = kHeaderSize;
        recordSize = kRecordSize;
    } else {
        d.legacy = true;
        columns.position[8] = bytes[4] & 0xF;
        columns.position[9] = bytes[4] >> 4;
        at = kLegacyHeaderSize;
        recordSize = kLegacyRecordSize;
    }
    // Four bits can also hold 10 to 15 or repeat a position, so the map is checked before it
    // reaches d.columns; on failure the default layout stays and no record is read.
    if (!columns.valid()) {
        d.damaged = true;
        return d;
    }
    d.columns = columns;
    // Only whole records are entered, which keeps the fixed offsets below within the buffer.
    for (; at + recordSize <= bytes.size(); at += recordSize) {
        const uint8_t* p = bytes.data() + at;
        Record r;
        r.shareCode = code(p);
        if (d.legacy) {
            r.marketCode = std::string(size_t(kCodeWidth), ' ');
            // A legacy price packs whole units into the low 14 bits and quarters into the top two:
            // 0x8064 gives 100 + 2 * 0.25 = 100.5.
            const uint16_t q = get16(p + 9);
            r.pricePaid = float(q & 0x3FFF) + float(q >> 14) * 0.25f;
            r.purchaseDate = get16(p + 11);
            r.held = int32_t(get32(p + 13));
        } else {
            r.marketCode = code(p + 9);
            r.pricePaid = getFloat(p + 18);
            r.purchaseDate = get16(p + 22);
            r.held = int32_t(get32(p + 24));
        }
        d.records.push_back(std::move(r));
    }
    // Bytes left over mean a cut record: a current file of 54 bytes yields one record (16 + 28)
    // and 10 spare bytes, so it is damaged but keeps that record.
    d.damaged = at != bytes.size();
    return d;
}

std::vector<uint8_t> encodePortfolioFile(const ColumnLayout& columns, const std::vector<Record>& records)
{
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + kRecordSize * records.size());
    uint32_t map = 0;
    for (int c = 0; c < 8; ++c)
        map |= uint32_t(columns.position[size_t(c)] & 0xF) << (4 * c);
    put32(out, map);
    // This zero is what decodePortfolioFile tests to recognise the current layout.
    out.push_back(0);
    out.push_back(uint8_t((columns.position[8] & 0xF) | ((columns.position[9] & 0xF) << 4)));
    for (int w : columns.width)
        out.push_back(uint8_t(w & 0xFF));
    // The field order and sizes (9 + 9 + 4 + 2 + 4 = 28 bytes) must match the offsets read in
    // decodePortfolioFile.
    for (const Record& r : records) {
        putCode(out, r.shareCode);
        putCode(out, r.marketCode);
        uint32_t bits;
        std::memcpy(&bits, &r.pricePaid, 4);
        put32(out, bits);
        put16(out, r.purchaseDate);
        put32(out, uint32_t(r.held));
    }
    return out;
}

bool isPortfolioFileName(std::string_view name)
{
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

fs::path portfolioFilePath(const fs::path& dataDir, const std::string& name, bool mainFile)
{
    return dataDir / (name + (mainFile ? ".dat" : ".bak"));
}

GenerationNames portfolioFileNames(const fs::path& dataDir, const std::string& name)
{
    return {portfolioFilePath(dataDir, name, true), portfolioFilePath(dataDir, name, false),
            dataDir / (name + kPortfolioTempEnding)};
}

void recoverInterruptedPortfolioSaves(const fs::path& dataDir)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The folder is listed to the end before any recovery starts. An error ends the listing, and
    // the names found until then are still handled.
    for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        // The size test skips a file whose whole name is the ending, which would leave an empty
        // portfolio name.
        for (const std::string_view ending : {std::string_view(kPortfolioTempEnding), std::string_view(".dat.prev")})
            if (file.size() > ending.size() && endsWith(file, ending))
                names.push_back(file.substr(0, file.size() - ending.size()));
    }
    // One portfolio can have both leftovers, so duplicates are removed and each name is recovered
    // once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        // The callback accepts a file only when it can be read within the size limit and decodes
        // without damage.
        recoverGenerations(portfolioFileNames(dataDir, name), [](const fs::path& file) {
            std::vector<uint8_t> bytes;
            return readRegularFile(file, kPortfolioReadLimit, bytes) == FileReadStatus::Ok &&
                   !decodePortfolioFile(bytes).damaged;
        });
    }
}

namespace {

// The row of a record and its share among the loaded markets; not valued yet.
Row rowOfRecord(const Record& r, bool legacy, const MarketStore& store, const ValuationSettings& settings,
                const PriceSeries*& series)
{
    ShareRef ref;
    std::string market = trimRight(r.marketCode);
    if (legacy) {
        market.clear();
        // Legacy records carry no market code, so the share code is looked up in the ticked
        // markets from the last slot to the first, and the first hit supplies the market. Without
        // a hit the market part of the name stays empty.
        for (int slot = store.slotCount() - 1; slot >= 0; --slot) {
            if (!store.marketTicked(slot))
                continue;
            const int pos = MarketStore::positionOfCode(store.slots[size_t(slot)], r.shareCode);
            if (pos >= 0) {
                ref = {slot, pos};
                market = store.marketFileCode(slot);
                break;
            }
        }
    } else {
        // Here the market code comes from the file and stays in the name even when the market is
        // unknown, unticked or not loaded; only the link to the share's prices depends on finding
        // it.
        const int key = store.keyOfMarket(r.marketCode);
        if (key >= 0 && store.known[size_t(key)].ticked) {
            const int slot = store.slotOfMarket(key);
            if (slot >= 0) {
                const int pos = MarketStore::positionOfCode(store.slots[size_t(slot)], r.shareCode);
                if (pos >= 0)
                    ref = {slot, pos};
            }
        }
    }
    const std::string share = trimRight(r.shareCode);
    Row row;
    row[ColName] = store.affixPrefix ? market + ' ' + share : share + ' ' + market;
    row[ColPricePaid] = formatPrice(r.pricePaid, settings.decimalSeparator);
    row[ColDateOfPurchase] = formatPurchaseDate(r.purchaseDate);
    row[ColNoHeld] = std::to_string(r.held);
    series = seriesOf(store, ref);
    return row;
}

} // namespace

ReadStatus getPortfolioFile(Portfolio& p, const MarketStore& store, const fs::path& dataDir, const std::string& name,
                            bool mainFile, const ValuationSettings& settings)
{
    std::vector<uint8_t> bytes;
    // A name that is not a plain file name counts as missing without the disk being touched, so a
    // path separator in it cannot lead out of the data folder.
    const FileReadStatus read = isPortfolioFileName(name) ? readRegularFile(portfolioFilePath(dataDir, name, mainFile),
                                                                            kPortfolioReadLimit, bytes)
                                                          : FileReadStatus::Missing;
    if (read == FileReadStatus::Missing) {
        newPortfolio(p);
        return ReadStatus::Missing;
    }
    // The old rows and the pending edit go together, since pendingRow is an index into those rows.
    p.rows.clear();
    p.pendingRow = -1;
    if (read != FileReadStatus::Ok) {
        p.columns = ColumnLayout{};
        p.modified = false;
        return ReadStatus::Damaged;
    }
    const DecodedPortfolio d = decodePortfolioFile(bytes);
    p.columns = d.columns;
    p.rows.reserve(d.records.size());
    // One entry per row at the same index; valueRows gets both lists and relies on that pairing.
    std::vector<const PriceSeries*> series(d.records.size());
    for (size_t i = 0; i < d.records.size(); ++i)
        p.rows.push_back(rowOfRecord(d.records[i], d.legacy, store, settings, series[i]));
    valueRows(p.rows, series, settings);
    p.modified = !d.damaged && !mainFile;
    return d.damaged ? ReadStatus::Damaged : ReadStatus::Ok;
}

bool updatePortfolioGrid(Portfolio& p, const MarketStore& store, const fs::path& dataDir, const std::string& name,
                         const ValuationSettings& settings)
{
    if (getPortfolioFile(p, store, dataDir, name, true, settings) == ReadStatus::Ok)
        return true;
    // The second read replaces whatever the first left in p, so when both fail p holds the outcome
    // of the backup.
    return getPortfolioFile(p, store, dataDir, name, false, settings) == ReadStatus::Ok;
}

// Stops at the first row that fails, with the records before it already in out, so out is complete
// only when true is returned. The date is tested before the number held, so a row with both wrong
// reports the date.
bool portfolioRecords(const Portfolio& p, const MarketStore& store, char decimalSeparator, std::vector<Record>& out,
                      std::string& error)
{
    out.clear();
    out.reserve(p.rows.size());
    for (const Row& row : p.rows) {
        const auto [market, share] = store.splitDisplayName(row[ColName]);
        const auto date = parsePurchaseDate(row[ColDateOfPurchase]);
        if (!date) {
            error = dateConversionError(row[ColDateOfPurchase]);
            return false;
        }
        const auto held = parseHeld(row[ColNoHeld]);
        if (!held) {
            error = heldConversionError(row[ColNoHeld]);
            return false;
        }
        out.push_back({share, market, parsePriceText(row[ColPricePaid], decimalSeparator), *date, *held});
    }
    return true;
}

namespace {

// Renames and deletions are changes to the folder itself, so the folder is synced to make them
// last through a power cut. This is a best effort: a folder that cannot be opened is passed over
// without an error.
void syncFolder(const fs::path& dir)
{
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

PortfolioSaveResult savePortfolio(Portfolio& p, const MarketStore& store, const fs::path& dataDir,
                                  const std::string& name, char decimalSeparator)
{
    const fs::path current = portfolioFilePath(dataDir, name, true);
    if (!isPortfolioFileName(name))
        return {false, portfolioNameProblem(name)};
    std::vector<Record> records;
    std::string error;
    if (!portfolioRecords(p, store, decimalSeparator, records, error))
        return {false, "Could not save " + current.filename().string() + ": " + error};
    // All rows have been converted by now, so a bad text has already returned with the existing
    // files unchanged.
    const GenerationResult r =
        writeGenerations(portfolioFileNames(dataDir, name), encodePortfolioFile(p.columns, records));
    if (!r.ok)
        return {false, "Could not save " + current.filename().string() + ": " + std::strerror(r.error) + "."};
    p.modified = false;
    return {};
}

namespace {

// Renames without ever replacing an existing file.
bool renameNoReplace(const fs::path& from, const fs::path& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS mean that the file system or kernel lacks the no-replace flag, and only
    // then is the fallback tried. Other errors, such as the target existing, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // link fails when the target name exists, which gives the same guarantee as the flag; the old
    // name is removed only after the new one is in place.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

// lstat looks at the entry itself, so a symbolic link whose target is gone still counts as a name
// in use.
bool pathExists(const fs::path& file)
{
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0;
}

} // namespace

bool renamePortfolioFiles(const fs::path& dataDir, const std::string& from, const std::string& to)
{
    bool ok = true;
    // Each file is handled on its own: a failure with the .dat does not stop the .bak from being
    // tried, so after false one of the two may already carry the new name.
    for (bool mainFile : {true, false}) {
        const fs::path source = portfolioFilePath(dataDir, from, mainFile);
        if (pathExists(source) && !renameNoReplace(source, portfolioFilePath(dataDir, to, mainFile)))
            ok = false;
    }
    syncFolder(dataDir);
    return ok;
}

bool portfolioFilesExist(const fs::path& dataDir, const std::string& name)
{
    return pathExists(portfolioFilePath(dataDir, name, true)) || pathExists(portfolioFilePath(dataDir, name, false));
}

void deletePortfolioFiles(const fs::path& dataDir, const std::string& name)
{
    for (bool mainFile : {true, false})
        ::unlink(portfolioFilePath(dataDir, name, mainFile).c_str());
    syncFolder(dataDir);
}

} // namespace trendmill::portfolio
