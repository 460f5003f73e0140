/*
 * Finds the portfolio names to offer by listing a folder, and converts the selected index between
 * sessions so that it names a usable entry.
 */
#include "portfolio/PortfolioSelector.h"

#include "common/Text.h"

#include <algorithm>

namespace trendmill {

namespace fs = std::filesystem;

std::vector<std::string> portfolioNamesInFolder(const fs::path& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        // Folders, entries whose type or size cannot be read, and a file called just ".dat" are
        // all left out.
        if (!it->is_regular_file(fec))
            continue;
        const std::string name = it->path().filename().string();
        if (name.size() <= 4 || !endsWith(name, ".dat"))
            continue;
        const std::uintmax_t size = it->file_size(fec);
        if (fec || size >= kPortfolioFileLimit)
            continue;
        names.push_back(name.substr(0, name.size() - 4));
    }
    std::sort(names.begin(), names.end());
    return names;
}

int initialPortfolioIndex(int storedIndex, int entryCount)
{
    // The last entry is excluded as well: with 4 entries, index 2 is kept but 3 becomes 0.
    if (storedIndex < 0 || storedIndex >= entryCount - 1)
        return 0;
    return storedIndex;
}

int storedPortfolioIndex(int selectedIndex, int tableRowCount)
{
    if (selectedIndex < 0 || tableRowCount == 2)
        return 0;
    return selectedIndex;
}

} // namespace trendmill
