#pragma once

#include "common/Bulk.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trendmill {

// The one order of every list that sorts itself: letters folded to lower case,
// then byte order. Negative, 0 or positive like strcmp.
int compareListText(std::string_view a, std::string_view b);
inline bool listTextLess(std::string_view a, std::string_view b)
{
    return compareListText(a, b) < 0;
}

// The first eight bytes of a text, letters folded, as one number: where the
// keys of two texts differ, they order the texts as compareListText does (a
// shorter text reads as if filled up with zero bytes); where they are equal,
// only the whole texts tell.
uint64_t listTextKey(std::string_view text);

// Sorts in list order; equal texts keep the order in which they were added.
// With more than one thread, stretches of the list are sorted side by side
// and merged: the order is the same.
void sortListTexts(std::vector<std::string>& items, int threads = 1);
// The items make(0) .. make(count - 1) sorted so; with more than one thread,
// each makes and sorts a stretch of its own.
std::vector<std::string> makeSortedListTexts(size_t count, const std::function<std::string(size_t)>& make, int threads);

// The threads worth sharing the making and sorting of `count` list items out over.
int listThreads(const BulkOptions& bulk, size_t count);

// Where a new item goes in a sorted list: after every item that does not
// sort after it, so equal texts keep the order in which they were added.
size_t sortedInsertPosition(const std::vector<std::string>& items, std::string_view text);

// The same for any list: itemAt(i) gives the text of item i of count items.
template <typename ItemAt> size_t sortedInsertPosition(size_t count, ItemAt&& itemAt, std::string_view text)
{
    size_t lo = 0, hi = count;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (compareListText(text, itemAt(mid)) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// A list's own look-up: the first item equal to text when letter case is
// ignored, or -1; an item equal to it exactly is found before the others.
int indexOfListText(const std::vector<std::string>& items, std::string_view text);

} // namespace trendmill
