/*
 * Seals and opens short secrets with libsodium under a key file that is read afresh on every call.
 * Sealing reads the key, or makes one when that fails; opening only reads it, since a new key
 * could not open an old secret. Both first set up the library through one process-wide flag, and
 * both keep the key in a holder that wipes it on every way out.
 */
#include "platform/secret/SecretBox.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trendmill {

namespace {

constexpr uint8_t kFormat = 1;
constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;
constexpr size_t kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr size_t kMacBytes = crypto_secretbox_MACBYTES;

bool sodiumReady()
{
    static std::once_flag once;
    static bool ready = false;
    // sodium_init() returns 1 when the library was set up already, so only a negative result is a
    // failure.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

// A key that is wiped when it goes.
struct Key {
    unsigned char bytes[kKeyBytes];
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

bool readAll(int fd, unsigned char* out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, out + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    // Nothing more: a key file is exactly one key.
    unsigned char extra;
    return ::read(fd, &extra, 1) == 0;
}

bool writeAll(int fd, const unsigned char* data, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, data + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += size_t(w);
    }
    return true;
}

} // namespace

SecretBox::SecretBox(std::filesystem::path keyFile) : m_keyFile(std::move(keyFile)) {}

bool SecretBox::readKey(unsigned char* key) const
{
    // O_NOFOLLOW refuses a symbolic link as the key file. The checks below use the open
    // descriptor, so they hold for the very file that is read.
    const int fd = ::open(m_keyFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size == off_t(kKeyBytes);
    // Only the user may read the key.
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ok = ok && readAll(fd, key, kKeyBytes);
    ::close(fd);
    return ok;
}

bool SecretBox::makeKey(unsigned char* key) const
{
    std::error_code ec;
    const std::filesystem::path dir = m_keyFile.parent_path();
    if (!dir.empty() && !std::filesystem::exists(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        ::chmod(dir.c_str(), S_IRWXU);
    }
    // Written whole under another name, then linked in: two programs making a
    // key at once end up with the same one.
    std::string temp = m_keyFile.string() + ".XXXXXX";
    // mkstemp() fills in the X's in place. The name lies in the key's own directory because a hard
    // link cannot cross file systems.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    randombytes_buf(key, kKeyBytes);
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key, kKeyBytes) && ::fsync(fd) == 0;
    ::close(fd);
    // link() fails when the name exists, so a key file already there is never replaced.
    const bool linked = written && ::link(temp.c_str(), m_keyFile.c_str()) == 0;
    // Saved before unlink() can change errno.
    const int linkError = linked ? 0 : errno;
    ::unlink(temp.c_str());
    if (linked)
        return true;
    sodium_memzero(key, kKeyBytes);
    // The key already in place is read instead of the one wiped here; if it cannot be read,
    // sealing fails.
    return written && linkError == EEXIST && readKey(key);
}

std::optional<std::vector<uint8_t>> SecretBox::protect(std::string_view secret) const
{
    if (!sodiumReady())
        return std::nullopt;
    Key key;
    if (!readKey(key.bytes) && !makeKey(key.bytes))
        return std::nullopt;
    // Format, nonce and authentication tag take 1 + 24 + 16 bytes, so a 10-byte secret gives 51.
    std::vector<uint8_t> out(1 + kNonceBytes + kMacBytes + secret.size());
    out[0] = kFormat;
    unsigned char* nonce = out.data() + 1;
    randombytes_buf(nonce, kNonceBytes);
    if (crypto_secretbox_easy(nonce + kNonceBytes, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                              nonce, key.bytes) != 0)
        return std::nullopt;
    return out;
}

std::optional<std::string> SecretBox::unprotect(std::span<const uint8_t> sealed) const
{
    // The length is checked first so that the subtractions below cannot wrap: 51 bytes leave 26
    // boxed and a 10-byte secret, 41 leave an empty one.
    if (!sodiumReady() || sealed.size() < 1 + kNonceBytes + kMacBytes || sealed[0] != kFormat)
        return std::nullopt;
    Key key;
    if (!readKey(key.bytes))
        return std::nullopt;
    const unsigned char* nonce = sealed.data() + 1;
    const size_t boxed = sealed.size() - 1 - kNonceBytes;
    std::string secret(boxed - kMacBytes, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(secret.data()), nonce + kNonceBytes, boxed, nonce,
                                   key.bytes) != 0)
        return std::nullopt;
    return secret;
}

} // namespace trendmill
