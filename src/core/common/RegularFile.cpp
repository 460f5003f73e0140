#include "common/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace trendmill {

RegularFile::~RegularFile()
{
    close();
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(std::exchange(other.m_size, 0)), m_pos(std::exchange(other.m_pos, 0))
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_size = std::exchange(other.m_size, 0);
        m_pos = std::exchange(other.m_pos, 0);
    }
    return *this;
}

FileReadStatus RegularFile::open(const std::filesystem::path& file)
{
    close();
    // The name first, so that a device is not even opened...
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed;
    if (!S_ISREG(st.st_mode))
        return FileReadStatus::NotRegular;
    // ...then the descriptor, opened without waiting, in case the name now
    // stands for something else.
    int fd;
    do
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileReadStatus::NotRegular;
    }
    // Reading a regular file does not heed the no-waiting mark, so it stays
    // on the descriptor (a read told to try again takes it off).
    m_fd = fd;
    m_size = uint64_t(st.st_size);
    m_pos = 0;
    return FileReadStatus::Ok;
}

void RegularFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_pos = 0;
}

long RegularFile::read(void* dst, size_t n)
{
    if (m_fd < 0)
        return -1;
    if (n > left())
        n = size_t(left());
    if (n == 0)
        return 0;
    for (bool waiting = false;;) {
        const ssize_t got = ::read(m_fd, dst, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !waiting) {
            // A file system that keeps the no-waiting mark even for a
            // regular file: from now on reads wait.
            const int flags = ::fcntl(m_fd, F_GETFL);
            if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
                return -1;
            waiting = true;
            continue;
        }
        if (got < 0)
            return -1;
        m_pos += uint64_t(got);
        return long(got);
    }
}

bool RegularFile::readExact(void* dst, size_t n)
{
    auto* out = static_cast<uint8_t*>(dst);
    if (n > left())
        return false;
    while (n > 0) {
        const long got = read(out, n);
        if (got <= 0)
            return false; // an error, or the file shrank under us
        out += got;
        n -= size_t(got);
    }
    return true;
}

namespace {

template <class Buffer> FileReadStatus readWhole(const std::filesystem::path& file, uint64_t maxBytes, Buffer& out)
{
    RegularFile in;
    const FileReadStatus status = in.open(file);
    if (status != FileReadStatus::Ok)
        return status;
    if (in.size() > maxBytes)
        return FileReadStatus::TooLarge;
    Buffer bytes;
    bytes.resize(size_t(in.size()));
    if (!in.readExact(bytes.data(), bytes.size()))
        return FileReadStatus::Failed;
    out = std::move(bytes);
    return FileReadStatus::Ok;
}

} // namespace

FileReadStatus readRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::string& out)
{
    return readWhole(file, maxBytes, out);
}

FileReadStatus readRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::vector<uint8_t>& out)
{
    return readWhole(file, maxBytes, out);
}

bool isRegularFile(const std::filesystem::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace trendmill
