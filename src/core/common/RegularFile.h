#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trendmill {

enum class FileReadStatus {
    Ok,
    Missing,    // no file of that name
    NotRegular, // a folder, FIFO, socket or device: never opened for reading
    TooLarge,   // larger than the caller's limit; nothing was read
    Failed,     // could not be opened or read
};

// A file opened for reading only when it is a regular file. Every file the
// program reads from the data folder or from a path the user chose goes
// through here, so that a FIFO or device under a file's name can never make
// the program wait: the name is checked before it is opened, it is opened
// without blocking and checked again on the open descriptor. Reads never go
// past the size the file had when it was opened, so a file that grows while it
// is read cannot make a reader take more than it planned for.
class RegularFile {
  public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    FileReadStatus open(const std::filesystem::path& file);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // The size when the file was opened, and what is left of it to read.
    uint64_t size() const { return m_size; }
    uint64_t left() const { return m_size - m_pos; }

    // Up to n bytes (fewer only at the end of the file); 0 at the end, -1 on a
    // read error.
    long read(void* dst, size_t n);
    // Exactly n bytes, or false (the end came first, or a read error).
    bool readExact(void* dst, size_t n);

  private:
    int m_fd = -1;
    uint64_t m_size = 0;
    uint64_t m_pos = 0;
};

// The whole of a regular file of at most `maxBytes` bytes. `out` is replaced on
// success and left as it was otherwise.
FileReadStatus readRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::string& out);
FileReadStatus readRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::vector<uint8_t>& out);

// A regular file (or a link to one) exists under the name.
bool isRegularFile(const std::filesystem::path& file);

} // namespace trendmill
