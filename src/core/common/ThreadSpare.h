#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace trendmill {

// An array kept on the thread from one use to the next: a fresh large one
// would be mapped in anew by every use (an import reads one file after
// another). One kept array per element type.
template <class T> struct SpareArray {
    std::unique_ptr<T[]> items;
    size_t size = 0;
};

template <class T> SpareArray<T>& threadSpare()
{
    thread_local SpareArray<T> spare;
    return spare;
}

// An array of at least `n` elements, not filled in: the thread's kept one
// when it is large enough, else a new one of `n`. Its size goes to `size`.
template <class T> std::unique_ptr<T[]> takeSpare(size_t n, size_t& size)
{
    SpareArray<T>& spare = threadSpare<T>();
    if (spare.items && spare.size >= n) {
        size = std::exchange(spare.size, 0);
        return std::move(spare.items);
    }
    size = n;
    return std::make_unique_for_overwrite<T[]>(n);
}

// Keeps the array of `size` elements for the next use on this thread when it
// is larger than the one kept and holds at most `limit`.
template <class T> void keepSpare(std::unique_ptr<T[]>& items, size_t size, size_t limit = SIZE_MAX)
{
    SpareArray<T>& spare = threadSpare<T>();
    if (items && size <= limit && size > spare.size) {
        spare.items = std::move(items);
        spare.size = size;
    }
}

} // namespace trendmill
