#include "screening/ListCollation.h"

#include <algorithm>
#include <cstdint>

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

uint64_t listTextKey(std::string_view t)
{
    uint64_t key = 0;
    const size_t n = std::min<size_t>(t.size(), 8);
    for (size_t i = 0; i < n; ++i)
        key |= uint64_t(foldLetter(static_cast<unsigned char>(t[i]))) << (56 - 8 * i);
    return key;
}

void sortListTexts(std::vector<std::string>& items)
{
    // Keys and places are sorted instead of the texts: the texts are compared
    // in full only where their keys are equal, and equal texts keep their places.
    struct Entry {
        uint64_t key;
        uint32_t place;
    };
    std::vector<Entry> order(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = {listTextKey(items[i]), uint32_t(i)};
    std::sort(order.begin(), order.end(), [&](const Entry& x, const Entry& y) {
        if (x.key != y.key)
            return x.key < y.key;
        const int c = compareListText(items[x.place], items[y.place]);
        return c != 0 ? c < 0 : x.place < y.place;
    });
    std::vector<std::string> sorted;
    sorted.reserve(items.size());
    for (const Entry& e : order)
        sorted.push_back(std::move(items[e.place]));
    items = std::move(sorted);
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
