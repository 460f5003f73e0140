/*
 * Reads and writes price files, the stored form of one market slot: a six-byte header with share,
 * delisted and day counts, then the share codes, the days, and for each share a length and its
 * prices. Loading fills a temporary slot and hands it over only after the whole file has passed
 * the checks. Saving first applies matching checks to the slot, then passes a block-wise writer to
 * writeGenerations and clears the modified mark on success. Start-up recovery uses the reader to
 * tell a whole file from a partial one. Encoder, writer and both readers share the layout and must
 * change together.
 */
#include "store/PriceFile.h"

#include "common/RegularFile.h"
#include "common/Text.h"
#include "store/Codes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace trendmill {

namespace fs = std::filesystem;

fs::path priceFilePath(const fs::path& dataDir, const std::string& code, PriceFileKind kind)
{
    return dataDir / (code + (kind == PriceFileKind::Current ? ".mkt" : ".bak"));
}

namespace {

// Low byte first: 300 is stored as 0x2C 0x01, and get16 turns it back.
void put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v & 0xff));
    b.push_back(uint8_t(v >> 8));
}

uint16_t get16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// Elements keep their in-memory byte order here, while put16 spells out low byte first; the two
// agree on a little-endian machine.
template <typename T> void appendRaw(std::vector<uint8_t>& b, const T* data, size_t count)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    b.insert(b.end(), p, p + count * sizeof(T));
}

static_assert(sizeof(float) == 4 && sizeof(DayDate) == 2, "price files hold 4-byte floats and 2-byte days");

// Reads a regular file through a buffer; large blocks go straight to their
// destination. Never reads past the size the file had when it was opened.
class BlockReader {
  public:
    explicit BlockReader(RegularFile& file) : m_file(file) {}

    // Bytes not yet handed out, buffered ones included. Callers compare it with a block's size
    // before allocating for that block, and with 0 at the end.
    uint64_t left() const { return m_file.left() + (m_end - m_pos); }

    // Takes what the buffer holds, then reads a remainder of at least 64 KiB straight into the
    // destination, or refills the buffer for a smaller one. With 1000 bytes buffered, a request
    // for 70000 copies 1000 and reads 69000 directly. After false, part of the destination may be
    // written and those bytes consumed, so the caller has to give up on the file.
    bool read(void* dst, size_t n)
    {
        if (n == 0)
            return true;
        auto* out = static_cast<uint8_t*>(dst);
        size_t have = m_end - m_pos;
        if (have) {
            size_t take = n < have ? n : have;
            std::memcpy(out, m_buf + m_pos, take);
            m_pos += take;
            out += take;
            n -= take;
        }
        if (n == 0)
            return true;
        if (n >= sizeof m_buf)
            return m_file.readExact(out, n);
        if (!fill())
            return false;
        if (size_t(m_end - m_pos) < n)
            return false;
        std::memcpy(out, m_buf + m_pos, n);
        m_pos += n;
        return true;
    }

  private:
    // Called only once the buffer is used up, since it drops the old contents. The request is
    // capped at what the file has left, so near the end the buffer is simply shorter and read()
    // finds too few bytes. m_end is set only after success, which keeps the buffer empty when the
    // read fails.
    bool fill()
    {
        size_t want = sizeof m_buf;
        if (want > m_file.left())
            want = size_t(m_file.left());
        m_pos = 0;
        m_end = 0;
        if (!m_file.readExact(m_buf, want))
            return false;
        m_end = want;
        return true;
    }

    RegularFile& m_file;
    uint8_t m_buf[64 * 1024];
    size_t m_pos = 0;
    size_t m_end = 0;
};

// Position 0 is the index and never part of the delisted block, so with n = 5 shares d can be at
// most 4. An empty market must have d = 0.
bool sizesConsistent(uint16_t n, uint16_t d)
{
    return n == 0 ? d == 0 : d < n;
}

// The market's trading days: dates of the calendar, each later than the one before.
bool daysValid(const DayDate* days, size_t m)
{
    for (size_t i = 0; i < m; ++i)
        if (!isRealDayDate(days[i]) || (i > 0 && days[i] <= days[i - 1]))
            return false;
    return true;
}

void copyBytes(void* dst, const uint8_t* src, size_t n)
{
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
    if (n > 0)
        std::memcpy(dst, src, n);
}

} // namespace

std::vector<uint8_t> encodePriceFile(const MarketSlot& slot)
{
    std::vector<uint8_t> b;
    // The exact final size, so the vector allocates once. Two shares with three prices each over
    // three days take 6 + 18 + 6 + 2 * (2 + 12) = 58 bytes.
    size_t size = 6 + slot.codes.size() + 2 * slot.days.size();
    for (const auto& s : slot.series)
        size += 2 + 4 * s.size();
    b.reserve(size);
    put16(b, uint16_t(slot.shareCount()));
    put16(b, slot.delisted);
    put16(b, uint16_t(slot.days.size()));
    appendRaw(b, slot.codes.data(), slot.codes.size());
    appendRaw(b, slot.days.data(), slot.days.size());
    for (const auto& s : slot.series) {
        put16(b, uint16_t(s.size()));
        appendRaw(b, s.data(), s.size());
    }
    return b;
}

bool decodePriceFile(std::span<const uint8_t> bytes, MarketSlot& out)
{
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    if (left < 6)
        return false;
    uint16_t n = get16(p), d = get16(p + 2), m = get16(p + 4);
    p += 6;
    left -= 6;
    if (!sizesConsistent(n, d))
        return false;
    size_t codeBytes = size_t(n) * kCodeWidth;
    // The counts come from the file, so they are compared with the bytes that remain before
    // anything is copied by them.
    if (left < codeBytes + 2 * size_t(m))
        return false;
    MarketSlot tmp;
    tmp.codes.assign(reinterpret_cast<const char*>(p), codeBytes);
    p += codeBytes;
    left -= codeBytes;
    tmp.days.resize(m);
    copyBytes(tmp.days.data(), p, 2 * size_t(m));
    if (!daysValid(tmp.days.data(), m))
        return false;
    p += 2 * size_t(m);
    left -= 2 * size_t(m);
    tmp.series.resize(n);
    for (auto& s : tmp.series) {
        if (left < 2)
            return false;
        uint16_t len = get16(p);
        p += 2;
        left -= 2;
        // Series are right-aligned to the days: with m = 10 and len = 4 the prices belong to the
        // last four days. A longer series would have prices without a day.
        if (len > m || left < 4 * size_t(len))
            return false;
        s.resize(len);
        copyBytes(s.data(), p, 4 * size_t(len));
        p += 4 * size_t(len);
        left -= 4 * size_t(len);
    }
    if (left != 0)
        return false;
    tmp.delisted = d;
    // Moved field by field because the file holds neither market key nor modified mark; `out`
    // keeps its own.
    out.codes = std::move(tmp.codes);
    out.days = std::move(tmp.days);
    out.series = std::move(tmp.series);
    out.delisted = tmp.delisted;
    return true;
}

bool readPriceFile(const fs::path& file, MarketSlot& out)
{
    RegularFile f;
    if (f.open(file) != FileReadStatus::Ok)
        return false;
    BlockReader in(f);
    MarketSlot tmp;
    // The lambda gathers every early exit into one result, so a half-filled tmp is dropped in a
    // single place.
    bool ok = [&] {
        uint8_t head[6];
        if (!in.read(head, 6))
            return false;
        uint16_t n = get16(head), d = get16(head + 2), m = get16(head + 4);
        if (!sizesConsistent(n, d))
            return false;
        size_t codeBytes = size_t(n) * kCodeWidth;
        // The last term is the two-byte length that even an empty series has. A header claiming
        // 60000 shares and no days needs 660000 more bytes, so a short file is refused before the
        // arrays are allocated.
        if (in.left() < codeBytes + 2 * size_t(m) + 2 * size_t(n))
            return false;
        tmp.codes.resize(codeBytes);
        tmp.days.resize(m);
        if (!in.read(tmp.codes.data(), codeBytes) || !in.read(tmp.days.data(), 2 * size_t(m)))
            return false;
        if (!daysValid(tmp.days.data(), m))
            return false;
        tmp.series.resize(n);
        for (auto& s : tmp.series) {
            uint8_t lb[2];
            if (!in.read(lb, 2))
                return false;
            uint16_t len = get16(lb);
            if (len > m || in.left() < 4 * size_t(len))
                return false;
            s.resize(len);
            if (!in.read(s.data(), 4 * size_t(len)))
                return false;
        }
        tmp.delisted = d;
        return in.left() == 0;
    }();
    if (!ok)
        return false;
    out.codes = std::move(tmp.codes);
    out.days = std::move(tmp.days);
    out.series = std::move(tmp.series);
    out.delisted = tmp.delisted;
    return true;
}

bool getPricesFile(MarketStore& store, const fs::path& dataDir, const std::string& code, int slot, PriceFileKind kind)
{
    fs::path file = priceFilePath(dataDir, code, kind);
    std::error_code ec;
    // With the error_code overload a file system error does not throw; it counts as a missing
    // file.
    if (!fs::exists(file, ec))
        return false;
    MarketSlot loaded;
    // installMarket refuses a copy whose key differs from the slot's, and the file stores no key.
    // Without this line the copy would carry the default key 0.
    loaded.key = store.slots[size_t(slot)].key;
    if (!readPriceFile(file, loaded))
        return false;
    loaded.modified = kind == PriceFileKind::Backup;
    return store.installMarket(slot, std::move(loaded));
}

GenerationNames priceFileNames(const fs::path& dataDir, const std::string& code)
{
    return {priceFilePath(dataDir, code, PriceFileKind::Current), priceFilePath(dataDir, code, PriceFileKind::Backup),
            dataDir / (code + ".tmp")};
}

namespace {

// Writes the slot block by block.
bool writeSlot(FileSink& out, const MarketSlot& slot)
{
    // Same layout as encodePriceFile. Each count keeps only its low 16 bits, so the limits in
    // unwritable() must have been checked before.
    uint8_t head[6] = {uint8_t(slot.shareCount() & 0xff), uint8_t(slot.shareCount() >> 8),
                       uint8_t(slot.delisted & 0xff),     uint8_t(slot.delisted >> 8),
                       uint8_t(slot.days.size() & 0xff),  uint8_t(slot.days.size() >> 8)};
    if (!out.write(head, 6) || !out.write(slot.codes.data(), slot.codes.size()) ||
        !out.write(slot.days.data(), 2 * slot.days.size()))
        return false;
    for (const auto& s : slot.series) {
        uint8_t lb[2] = {uint8_t(s.size() & 0xff), uint8_t(s.size() >> 8)};
        if (!out.write(lb, 2) || !out.write(s.data(), 4 * s.size()))
            return false;
    }
    return true;
}

// Why the slot cannot be written as a price file that reads back, or nothing.
const char* unwritable(const MarketSlot& s)
{
    // Tested before the cast to uint16_t below, where 65536 shares would turn into 0. This also
    // catches a code string that is not a whole number of codes, and a series count that does not
    // match the shares.
    if (s.codes.size() % kCodeWidth != 0 || s.shareCount() > 65535 || s.days.size() > 65535 ||
        s.series.size() != size_t(s.shareCount()))
        return "the market is too large";
    if (!sizesConsistent(uint16_t(s.shareCount()), s.delisted))
        return "its delisted block is larger than its shares";
    for (const auto& series : s.series)
        if (series.size() > s.days.size())
            return "a series is longer than the day list";
    if (!daysValid(s.days.data(), s.days.size()))
        return "its days are not dates in ascending order";
    return nullptr;
}

} // namespace

SaveResult savePriceFile(MarketStore& store, const fs::path& dataDir, const std::string& code, int slot,
                         const GenerationHook& hook)
{
    const MarketSlot& s = store.slots[size_t(slot)];
    const GenerationNames names = priceFileNames(dataDir, code);
    const std::string fileName = names.current.filename().string();
    // Decided before writeGenerations is called, so a refused slot leaves the files on disk as
    // they are.
    if (const char* why = unwritable(s))
        return {false, "Could not save " + fileName + ": " + why + "."};
    const GenerationResult r = writeGenerations(
        names, [&](FileSink& out) { return writeSlot(out, s); }, hook);
    if (!r.ok)
        return {false, "Could not save " + fileName + ": " + std::strerror(r.error) + "."};
    store.setModified(slot, false);
    return {};
}

void recoverInterruptedSaves(const fs::path& dataDir)
{
    // A save cut short leaves "<code>.tmp" and perhaps "<code>.mkt.prev".
    std::vector<std::string> codes;
    std::error_code ec;
    // The names are collected first because recovery renames and removes files in this folder, and
    // it is unspecified whether a running iteration notices such changes. An error ends the loop,
    // and the codes found so far are still handled.
    for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const char* ending : {".tmp", ".mkt.prev"})
            if (endsWith(name, ending))
                codes.push_back(name.substr(0, name.size() - std::strlen(ending)));
    }
    // One save can leave both endings behind; each code is to be recovered once.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    for (const std::string& code : codes) {
        // Other programs' files can have these endings too. "longfilename.tmp" has a stem of 12
        // characters, more than a code's 9, and is left alone.
        if (code.size() > size_t(kCodeWidth) || !isSafeMarketCode(code))
            continue;
        // A file counts as whole when the full reader accepts it; the data read into scratch is
        // thrown away.
        recoverGenerations(priceFileNames(dataDir, code), [](const fs::path& file) {
            MarketSlot scratch;
            return readPriceFile(file, scratch);
        });
    }
}

} // namespace trendmill
