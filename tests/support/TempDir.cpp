#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>

namespace trendmill::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "trendmill-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Read-only files inside do not stop the removal of a folder we own.
    std::filesystem::remove_all(m_path, ec);
}

} // namespace trendmill::test
