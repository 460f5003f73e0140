#include "screening/ListCollation.h"

#include <algorithm>

namespace trendmill {

static inline unsigned char foldLetter(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

int compareListText(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = foldLetter(static_cast<unsigned char>(a[i]));
        unsigned char y = foldLetter(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void sortListTexts(std::vector<std::string>& items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const std::string& x, const std::string& y) { return compareListText(x, y) < 0; });
}

size_t sortedInsertPosition(const std::vector<std::string>& items, std::string_view text)
{
    return sortedInsertPosition(
        items.size(), [&](size_t i) -> std::string_view { return items[i]; }, text);
}

int indexOfListText(const std::vector<std::string>& items, std::string_view text)
{
    // An item that reads exactly so comes first (xyz and XYZ of two markets).
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text)
            return int(i);
    for (size_t i = 0; i < items.size(); ++i)
        if (compareListText(items[i], text) == 0)
            return int(i);
    return -1;
}

} // namespace trendmill
