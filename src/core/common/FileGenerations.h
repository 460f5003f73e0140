#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace trendmill {

// Every data file the program writes is written through writeGenerations: the
// price files ("<code>.mkt", backup "<code>.bak", written under "<code>.tmp"),
// the portfolio files ("<name>.dat" and "<name>.bak") and the markets list
// ("indices.lst", written under "newIndices.lst", no backup).
//
// The promise, whatever happens to the process (a kill, a full disk, a failed
// operation) at whatever point:
// - once a current file exists, a whole current file exists under its name at
//   every instant: the old one until the new one replaces it in one rename;
// - once a backup exists, a whole earlier generation exists under the backup
//   name at every instant; when the write completes, the backup holds the
//   generation that was current before it;
// - a write that fails leaves no temporary file behind, and reports the error.
//
// The steps:
// 1. The new content goes into the temporary file (any old file of that name is
//    removed first, so a FIFO or link there is never written through), which is
//    flushed to the disk (fsync) and closed.
// 2. If a current file exists, it gets a second name, the pending backup
//    (pendingBackupName: a hard link, or a flushed copy where the file system
//    has no hard links). The current file stays in place.
// 3. The temporary file is renamed over the current file.
// 4. The pending backup is renamed over the backup. When there was no current
//    file, an old backup is deleted instead (the new file has no previous
//    generation).
// 5. The folder is flushed, so that the new names survive a power cut.
// A failure in steps 1 to 3 removes the temporary file and the pending backup:
// the files are as they were. A failure in step 4 or 5 leaves the new current
// file in place and the pending backup for recoverGenerations to finish.
//
// A kill leaves at most a temporary file and a pending backup behind; the
// owner of the files calls recoverGenerations for them at start-up, before it
// reads them.

struct GenerationNames {
    std::filesystem::path current; // the file readers open
    std::filesystem::path backup;  // the previous generation; empty: none is kept
    std::filesystem::path temp;    // the new generation is written here first
};

// Where the current file waits to become the backup: the current name with
// ".prev" added ("ABC.mkt.prev").
std::filesystem::path pendingBackupName(const GenerationNames& names);

// The file operations of a write, in order. A test hook sees each one before
// it happens (WriteTemp once per block written).
enum class GenerationStep {
    CreateTemp,
    WriteTemp,
    SyncTemp,
    CloseTemp,
    LinkBackup,
    InstallCurrent,
    InstallBackup,
    RemoveBackup,
    SyncFolder,
};

// Called before each file operation; returning an errno value makes that
// operation fail with it. Tests use it to fail, or to end the process, at
// every step.
using GenerationHook = std::function<int(GenerationStep)>;

// Where the content of the new generation goes: buffered, and written in
// blocks of at most kBlock bytes.
class FileSink {
  public:
    static constexpr size_t kBlock = 256 * 1024;
    // False once any write has failed; later writes do nothing.
    bool write(const void* data, size_t n);
    bool ok() const { return m_error == 0; }

  private:
    friend class GenerationWriter;
    FileSink(int fd, const GenerationHook& hook);
    bool flush();
    bool put(const uint8_t* p, size_t n);

    int m_fd;
    const GenerationHook& m_hook;
    std::vector<uint8_t> m_buffer;
    int m_error = 0;
};

struct GenerationResult {
    bool ok = true;
    int error = 0; // errno of the failed operation
};

// Writes a new generation with the content `fill` writes into the sink (it
// returns false to give up: nothing changes on disk then). See above.
GenerationResult writeGenerations(const GenerationNames& names, const std::function<bool(FileSink&)>& fill,
                                  const GenerationHook& hook = {});
GenerationResult writeGenerations(const GenerationNames& names, std::span<const uint8_t> bytes,
                                  const GenerationHook& hook = {});

enum class Leftover {
    None,      // nothing was left over
    Completed, // a whole new generation was found and made current
    Removed,   // a partly written one was found and removed
};

// Finishes or undoes what a write that was cut short left behind. A temporary
// file that `isWhole` accepts is a complete new generation whose write was
// interrupted after it reached the disk: it is made current as the write would
// have made it (the user asked for it to be saved, and it is newer than the
// current file). One that `isWhole` refuses is removed, and the files are as
// before the write. A pending backup left without a temporary file becomes the
// backup. Never blocks on a FIFO under any of the names.
Leftover recoverGenerations(const GenerationNames& names,
                            const std::function<bool(const std::filesystem::path&)>& isWhole);

} // namespace trendmill
