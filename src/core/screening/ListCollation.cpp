#include "screening/ListCollation.h"

#include "common/Parallel.h"

#include <algorithm>
#include <cstdint>
#include <functional>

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

namespace {

// Sorts items in list order, the stretches of each thread made first by
// make(i) when it is given.
void sortMadeListTexts(std::vector<std::string>& items, const std::function<std::string(size_t)>* make, int threads)
{
    // Keys and places are sorted instead of the texts: the texts are compared
    // in full only where their keys are equal, and equal texts keep their places.
    struct Entry {
        uint64_t key;
        uint32_t place;
    };
    auto before = [&](const Entry& x, const Entry& y) {
        if (x.key != y.key)
            return x.key < y.key;
        const int c = compareListText(items[x.place], items[y.place]);
        return c != 0 ? c < 0 : x.place < y.place;
    };
    std::vector<Entry> order(items.size());
    sortOnThreads(order.begin(), order.end(), before, threads, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (make)
                items[i] = (*make)(i);
            order[i] = {listTextKey(items[i]), uint32_t(i)};
        }
    });
    std::vector<std::string> sorted;
    sorted.reserve(items.size());
    for (const Entry& e : order)
        sorted.push_back(std::move(items[e.place]));
    items = std::move(sorted);
}

} // namespace

void sortListTexts(std::vector<std::string>& items, int threads)
{
    sortMadeListTexts(items, nullptr, threads);
}

std::vector<std::string> makeSortedListTexts(size_t count, const std::function<std::string(size_t)>& make, int threads)
{
    std::vector<std::string> items(count);
    sortMadeListTexts(items, &make, threads);
    return items;
}

int listThreads(const BulkOptions& bulk, size_t count)
{
    // Making and sorting a name costs about as much as reading this many prices.
    constexpr size_t kPricesPerName = 256;
    return threadsFor(bulk, count * kPricesPerName);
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
