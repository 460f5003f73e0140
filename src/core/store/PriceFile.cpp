#include "store/PriceFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trendmill {

namespace fs = std::filesystem;

fs::path priceFilePath(const fs::path& dataDir, const std::string& code, PriceFileKind kind)
{
    return dataDir / (code + (kind == PriceFileKind::Current ? ".mkt" : ".bak"));
}

namespace {

void put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v & 0xff));
    b.push_back(uint8_t(v >> 8));
}

uint16_t get16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

template <typename T> void appendRaw(std::vector<uint8_t>& b, const T* data, size_t count)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    b.insert(b.end(), p, p + count * sizeof(T));
}

static_assert(sizeof(float) == 4 && sizeof(DayDate) == 2, "price files hold 4-byte floats and 2-byte days");

// Reads from a file descriptor through a buffer; large blocks go straight to
// their destination. Never reads past `size`.
class BlockReader {
  public:
    BlockReader(int fd, uint64_t size) : m_fd(fd), m_left(size) {}

    uint64_t left() const { return m_left + (m_end - m_pos); }

    bool read(void* dst, size_t n)
    {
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
            return raw(out, n);
        if (!fill())
            return false;
        if (size_t(m_end - m_pos) < n)
            return false;
        std::memcpy(out, m_buf + m_pos, n);
        m_pos += n;
        return true;
    }

  private:
    bool raw(uint8_t* out, size_t n)
    {
        if (n > m_left)
            return false;
        while (n) {
            ssize_t got = ::read(m_fd, out, n);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            out += got;
            n -= size_t(got);
            m_left -= uint64_t(got);
        }
        return true;
    }

    bool fill()
    {
        size_t want = sizeof m_buf;
        if (want > m_left)
            want = size_t(m_left);
        m_pos = 0;
        m_end = 0;
        if (!raw(m_buf, want))
            return false;
        m_end = want;
        return true;
    }

    int m_fd;
    uint64_t m_left;
    uint8_t m_buf[64 * 1024];
    size_t m_pos = 0;
    size_t m_end = 0;
};

bool sizesConsistent(uint16_t n, uint16_t d, uint16_t m)
{
    (void)m;
    return n == 0 ? d == 0 : d < n;
}

} // namespace

std::vector<uint8_t> encodePriceFile(const MarketSlot& slot)
{
    std::vector<uint8_t> b;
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
    if (!sizesConsistent(n, d, m))
        return false;
    size_t codeBytes = size_t(n) * kCodeWidth;
    if (left < codeBytes + 2 * size_t(m))
        return false;
    MarketSlot tmp;
    tmp.codes.assign(reinterpret_cast<const char*>(p), codeBytes);
    p += codeBytes;
    left -= codeBytes;
    tmp.days.resize(m);
    std::memcpy(tmp.days.data(), p, 2 * size_t(m));
    p += 2 * size_t(m);
    left -= 2 * size_t(m);
    tmp.series.resize(n);
    for (auto& s : tmp.series) {
        if (left < 2)
            return false;
        uint16_t len = get16(p);
        p += 2;
        left -= 2;
        if (len > m || left < 4 * size_t(len))
            return false;
        s.resize(len);
        std::memcpy(s.data(), p, 4 * size_t(len));
        p += 4 * size_t(len);
        left -= 4 * size_t(len);
    }
    if (left != 0)
        return false;
    tmp.delisted = d;
    out.codes = std::move(tmp.codes);
    out.days = std::move(tmp.days);
    out.series = std::move(tmp.series);
    out.delisted = tmp.delisted;
    return true;
}

bool readPriceFile(const fs::path& file, MarketSlot& out)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    BlockReader in(fd, uint64_t(st.st_size));
    MarketSlot tmp;
    bool ok = [&] {
        uint8_t head[6];
        if (!in.read(head, 6))
            return false;
        uint16_t n = get16(head), d = get16(head + 2), m = get16(head + 4);
        if (!sizesConsistent(n, d, m))
            return false;
        size_t codeBytes = size_t(n) * kCodeWidth;
        if (in.left() < codeBytes + 2 * size_t(m) + 2 * size_t(n))
            return false;
        tmp.codes.resize(codeBytes);
        tmp.days.resize(m);
        if (!in.read(tmp.codes.data(), codeBytes) || !in.read(tmp.days.data(), 2 * size_t(m)))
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
    ::close(fd);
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
    if (!fs::exists(file, ec))
        return false;
    MarketSlot loaded;
    loaded.key = store.slots[size_t(slot)].key;
    if (!readPriceFile(file, loaded))
        return false;
    loaded.modified = kind == PriceFileKind::Backup;
    return store.installMarket(slot, std::move(loaded));
}

namespace {

std::string describe(const fs::path& file, int err)
{
    return "Could not save " + file.filename().string() + ": " + std::strerror(err) + ".";
}

bool writeAll(int fd, const uint8_t* p, size_t n)
{
    while (n) {
        ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

// Writes the slot block by block through a buffer.
bool writeSlot(int fd, const MarketSlot& slot)
{
    std::vector<uint8_t> buf;
    buf.reserve(256 * 1024);
    auto flush = [&] {
        bool ok = writeAll(fd, buf.data(), buf.size());
        buf.clear();
        return ok;
    };
    auto add = [&](const void* data, size_t n) {
        if (buf.size() + n > buf.capacity() && !flush())
            return false;
        if (n >= buf.capacity())
            return writeAll(fd, static_cast<const uint8_t*>(data), n);
        const auto* p = static_cast<const uint8_t*>(data);
        buf.insert(buf.end(), p, p + n);
        return true;
    };
    uint8_t head[6] = {uint8_t(slot.shareCount() & 0xff), uint8_t(slot.shareCount() >> 8),
                       uint8_t(slot.delisted & 0xff),     uint8_t(slot.delisted >> 8),
                       uint8_t(slot.days.size() & 0xff),  uint8_t(slot.days.size() >> 8)};
    if (!add(head, 6) || !add(slot.codes.data(), slot.codes.size()) || !add(slot.days.data(), 2 * slot.days.size()))
        return false;
    for (const auto& s : slot.series) {
        uint8_t lb[2] = {uint8_t(s.size() & 0xff), uint8_t(s.size() >> 8)};
        if (!add(lb, 2) || !add(s.data(), 4 * s.size()))
            return false;
    }
    return flush();
}

} // namespace

SaveResult savePriceFile(MarketStore& store, const fs::path& dataDir, const std::string& code, int slot)
{
    const MarketSlot& s = store.slots[size_t(slot)];
    const fs::path current = priceFilePath(dataDir, code, PriceFileKind::Current);
    const fs::path backup = priceFilePath(dataDir, code, PriceFileKind::Backup);
    const fs::path temp = dataDir / (code + ".tmp");

    if (s.shareCount() > 65535 || s.days.size() > 65535 || s.series.size() != size_t(s.shareCount()))
        return {false, "Could not save " + current.filename().string() + ": the market is too large."};
    for (const auto& series : s.series)
        if (series.size() > s.days.size())
            return {false, "Could not save " + current.filename().string() + ": a series is longer than the day list."};

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return {false, describe(current, errno)};
    bool ok = writeSlot(fd, s);
    int err = errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return {false, describe(current, err ? err : EIO)};
    }
    // The new generation is safe on disk: move the generations along.
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
        err = errno;
        ::unlink(temp.c_str());
        return {false, describe(backup, err)};
    }
    if (::rename(current.c_str(), backup.c_str()) != 0 && errno != ENOENT) {
        err = errno;
        ::unlink(temp.c_str());
        return {false, describe(current, err)};
    }
    if (::rename(temp.c_str(), current.c_str()) != 0) {
        err = errno;
        return {false, describe(current, err)};
    }
    store.setModified(slot, false);
    return {};
}

} // namespace trendmill
