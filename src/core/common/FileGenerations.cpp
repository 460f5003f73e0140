/*
 * Replaces a file through a temporary one and keeps the earlier generation as a backup. Both
 * writeGenerations overloads lead to GenerationWriter::run, which fills the temporary file through
 * a FileSink, flushes and closes it, and then calls installGeneration to do the renames.
 * recoverGenerations uses the same installer, without a hook, for a whole temporary file found
 * later. Errors travel as errno values, 0 meaning success, and the first one is kept and stops the
 * steps that would follow.
 */
#include "common/FileGenerations.h"

#include "common/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trendmill {

namespace fs = std::filesystem;

fs::path pendingBackupName(const GenerationNames& names)
{
    fs::path p = names.current;
    p += ".prev";
    return p;
}

namespace {

// An empty hook counts as success, so the real operation goes ahead.
int hookError(const GenerationHook& hook, GenerationStep step)
{
    return hook ? hook(step) : 0;
}

// Removes a name; a missing one is fine. 0 or the errno.
int removeName(const fs::path& p)
{
    return ::unlink(p.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

// lstat looks at the name itself, so a link whose target is gone still counts as present and can
// be cleared away.
bool nameExists(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// A rename changes the folder, not the file, so flushing the file alone would not make the new
// name last.
int syncFolderOf(const fs::path& file)
{
    fs::path dir = file.parent_path();
    // A bare file name has an empty parent path, which open would refuse.
    if (dir.empty())
        dir = ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot flush a folder; the renames are made all the same.
    return err == EINVAL || err == EROFS ? 0 : err;
}

int writeAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        // A zero result sets no errno; without an error of its own here the loop could spin for
        // ever.
        if (put == 0)
            return EIO;
        p += put;
        n -= size_t(put);
    }
    return 0;
}

// A flushed copy of `from` under the new name `to`, for file systems without
// hard links.
int copyFile(const fs::path& from, const fs::path& to)
{
    RegularFile in;
    if (in.open(from) != FileReadStatus::Ok)
        return EIO;
    // O_EXCL refuses an existing name, so the caller must have removed the old one; it also means
    // the unlink below only ever removes a copy begun here.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return errno;
    std::vector<uint8_t> buf(FileSink::kBlock);
    int err = 0;
    while (err == 0 && in.left() > 0) {
        const long got = in.read(buf.data(), buf.size());
        // Nothing read while bytes are still due means the file shrank; that is an error, so a
        // short copy never becomes the backup.
        err = got <= 0 ? EIO : writeAll(fd, buf.data(), size_t(got));
    }
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        ::unlink(to.c_str());
    return err;
}

// Tells the caller whether the temporary name is still there to be cleaned up: after Installed it
// has become the current file.
enum class Stage { BeforeInstall, Installed };

struct InstallResult {
    int error = 0;
    Stage stage = Stage::BeforeInstall; // how far it got
};

// Steps 2 to 5: the temporary file becomes current, the current one the backup.
InstallResult installGeneration(const GenerationNames& names, const GenerationHook& hook)
{
    const fs::path pending = pendingBackupName(names);
    enum class Current { Missing, Regular, Other } current = Current::Missing;
    struct stat st {};
    if (::stat(names.current.c_str(), &st) == 0)
        current = S_ISREG(st.st_mode) ? Current::Regular : Current::Other;

    // True once the pending backup stands. It decides both whether a failed install must remove
    // that name and whether there is something to rename over the backup.
    bool linked = false;
    if (!names.backup.empty() && current == Current::Regular) {
        // A pending backup left by an earlier write is stale: the current file
        // is still the generation to keep.
        int err = removeName(pending);
        if (err == 0)
            err = hookError(hook, GenerationStep::LinkBackup);
        if (err == 0 && ::link(names.current.c_str(), pending.c_str()) != 0) {
            err = errno;
            // These errors mean that a hard link cannot be made here, though a copy may still
            // work. Any other error ends the write while the current file is untouched.
            if (err == EPERM || err == EOPNOTSUPP || err == EXDEV || err == EMLINK || err == ENOSYS)
                err = copyFile(names.current, pending);
        }
        if (err != 0)
            return {err, Stage::BeforeInstall};
        linked = true;
    }

    int err = hookError(hook, GenerationStep::InstallCurrent);
    if (err == 0 && ::rename(names.temp.c_str(), names.current.c_str()) != 0)
        err = errno;
    if (err != 0) {
        if (linked)
            ::unlink(pending.c_str());
        return {err, Stage::BeforeInstall};
    }

    if (linked) {
        err = hookError(hook, GenerationStep::InstallBackup);
        // A failure from here on keeps the pending name, since it may be the only one left for the
        // previous generation.
        if (err == 0 && ::rename(pending.c_str(), names.backup.c_str()) != 0)
            err = errno;
    } else if (!names.backup.empty() && current == Current::Missing) {
        err = hookError(hook, GenerationStep::RemoveBackup);
        if (err == 0)
            err = removeName(names.backup);
    }
    if (err != 0)
        return {err, Stage::Installed};

    err = hookError(hook, GenerationStep::SyncFolder);
    if (err == 0)
        err = syncFolderOf(names.current);
    return {err, Stage::Installed};
}

} // namespace

FileSink::FileSink(int fd, const GenerationHook& hook) : m_fd(fd), m_hook(hook)
{
    // write flushes before the buffer would pass kBlock, so this one reservation lasts for the
    // sink's life.
    m_buffer.reserve(kBlock);
}

// Splits the data so that the hook runs before each block: 600 KiB goes out as 256, 256 and 88
// KiB.
bool FileSink::put(const uint8_t* p, size_t n)
{
    while (m_error == 0 && n > 0) {
        const size_t block = n < kBlock ? n : kBlock;
        m_error = hookError(m_hook, GenerationStep::WriteTemp);
        if (m_error == 0)
            m_error = writeAll(m_fd, p, block);
        p += block;
        n -= block;
    }
    return m_error == 0;
}

bool FileSink::flush()
{
    if (m_error == 0 && !m_buffer.empty())
        put(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return m_error == 0;
}

bool FileSink::write(const void* data, size_t n)
{
    if (m_error != 0)
        return false;
    if (n == 0)
        return true;
    const auto* p = static_cast<const uint8_t*>(data);
    // Buffered bytes must leave before a large piece is written directly, or the file would have
    // them out of order. With 200 KiB waiting, a further 100 KiB first flushes the 200 and is then
    // buffered itself.
    if (m_buffer.size() + n > kBlock && !flush())
        return false;
    if (n >= kBlock)
        return put(p, n);
    m_buffer.insert(m_buffer.end(), p, p + n);
    return true;
}

// Owns the temporary file while it is written.
class GenerationWriter {
  public:
    static GenerationResult run(const GenerationNames& names, const std::function<bool(FileSink&)>& fill,
                                const GenerationHook& hook)
    {
        int err = hookError(hook, GenerationStep::CreateTemp);
        // Whatever has the temporary name goes first: it is never written through.
        if (err == 0)
            err = removeName(names.temp);
        int fd = -1;
        if (err == 0) {
            fd = ::open(names.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd < 0)
                err = errno;
        }
        if (err != 0)
            return {false, err};

        {
            FileSink sink(fd, hook);
            const bool filled = fill(sink) && sink.flush();
            // The sink's own error comes first, so a failed write counts even if fill ignored it
            // and returned true. A fill that gives up without an error is reported as ECANCELED.
            err = sink.m_error != 0 ? sink.m_error : filled ? 0 : ECANCELED;
        }
        if (err == 0) {
            err = hookError(hook, GenerationStep::SyncTemp);
            if (err == 0 && ::fsync(fd) != 0)
                err = errno;
        }
        if (err == 0)
            err = hookError(hook, GenerationStep::CloseTemp);
        // Closing happens on every path, even when the hook has failed the step, so the descriptor
        // is not leaked. Its error counts only if there was none before.
        if (::close(fd) != 0 && err == 0)
            err = errno;
        if (err != 0) {
            ::unlink(names.temp.c_str());
            return {false, err};
        }

        const InstallResult installed = installGeneration(names, hook);
        if (installed.error != 0 && installed.stage == Stage::BeforeInstall)
            ::unlink(names.temp.c_str());
        return {installed.error == 0, installed.error};
    }
};

GenerationResult writeGenerations(const GenerationNames& names, const std::function<bool(FileSink&)>& fill,
                                  const GenerationHook& hook)
{
    return GenerationWriter::run(names, fill, hook);
}

GenerationResult writeGenerations(const GenerationNames& names, std::span<const uint8_t> bytes,
                                  const GenerationHook& hook)
{
    // The lambda runs before this call returns, so the bytes need to live only that long.
    return GenerationWriter::run(
        names, [&](FileSink& sink) { return sink.write(bytes.data(), bytes.size()); }, hook);
}

Leftover recoverGenerations(const GenerationNames& names, const std::function<bool(const fs::path&)>& isWhole)
{
    const fs::path pending = pendingBackupName(names);
    // The temporary file is looked at first: while it exists, the rename over the current file has
    // not happened, and a pending backup beside it is only a second name or copy of the current
    // file.
    if (nameExists(names.temp)) {
        // The temporary file is read only when it is a regular file.
        if (isRegularFile(names.temp) && isWhole(names.temp)) {
            const InstallResult installed = installGeneration(names, {});
            // If installing stops early, the temporary file is left in place and a later call can
            // try again.
            return installed.stage == Stage::Installed ? Leftover::Completed : Leftover::None;
        }
        ::unlink(names.temp.c_str());
        ::unlink(pending.c_str());
        syncFolderOf(names.current);
        return Leftover::Removed;
    }
    if (nameExists(pending)) {
        // The new file was made current; the old one had not yet become the backup.
        if (names.backup.empty() || ::rename(pending.c_str(), names.backup.c_str()) != 0)
            ::unlink(pending.c_str());
        syncFolderOf(names.current);
        return Leftover::Completed;
    }
    return Leftover::None;
}

} // namespace trendmill
