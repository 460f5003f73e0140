/*
 * Reads and changes a file's read-only state through its permission bits; either function returns
 * false when the file cannot be examined.
 */
#include "platform/posix/FileMark.h"

#include <sys/stat.h>

namespace trendmill {

bool isReadOnly(const std::filesystem::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool setReadOnly(const std::filesystem::path& file, bool readOnly)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return false;
    mode_t mode = st.st_mode & 07777;
    // Only the owner's bit comes back: 0664 becomes 0444 and then 0644.
    mode = readOnly ? mode_t(mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : mode_t(mode | S_IWUSR);
    return ::chmod(file.c_str(), mode) == 0;
}

} // namespace trendmill
