#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace trendmill {

// The number of threads a bulk computation uses when asked for "all": one per
// processor core.
int coreCount();

// Runs fn on up to `helpers` of the program's helper threads, besides the
// calling one, which runs it too; returns when every one has finished. The
// helpers are started once and wait for work between calls: a call costs a
// wake-up, not a thread's start. Helpers busy with other calls are not
// waited for: fewer may join in.
void runOnHelpers(int helpers, const std::function<void()>& fn);

// Runs fn on up to `threads` threads (the calling one among them) and returns
// when all have finished. Fewer may join in: fn must share its work out
// dynamically. fn must not throw.
template <class Fn> void onThreads(int threads, Fn&& fn)
{
    if (threads <= 1) {
        fn();
        return;
    }
    runOnHelpers(threads - 1, std::function<void()>(std::ref(fn)));
}

// Calls fn(item) for every item of 0..count-1, on up to `threads` threads that
// take the items in turn as they become free.
template <class Fn> void forEachOnThreads(size_t count, int threads, Fn&& fn)
{
    if (threads <= 1 || count <= 1) {
        for (size_t i = 0; i < count; ++i)
            fn(i);
        return;
    }
    std::atomic<size_t> next{0};
    onThreads(int(std::min<size_t>(size_t(threads), count)), [&] {
        for (size_t i = next++; i < count; i = next++)
            fn(i);
    });
}

// Sorts first..last by `less` (a strict total order) with up to `threads`
// threads: stretches of the range are sorted side by side and then merged,
// which gives the same order as one sort. Each thread first calls
// prepare(begin, end) with the places of its stretch (to fill it, say).
// Neither may throw.
template <class It, class Less, class Prepare>
void sortOnThreads(It first, It last, Less less, int threads, Prepare&& prepare)
{
    const size_t n = size_t(last - first);
    const size_t parts = size_t(std::clamp<long>(threads, 1, long(std::max<size_t>(n / 2, 1))));
    auto bound = [&](size_t part) { return n * part / parts; };
    forEachOnThreads(parts, int(parts), [&](size_t part) {
        prepare(bound(part), bound(part + 1));
        std::sort(first + long(bound(part)), first + long(bound(part + 1)), less);
    });
    for (size_t part = 1; part < parts; ++part)
        std::inplace_merge(first, first + long(bound(part)), first + long(bound(part + 1)), less);
}
template <class It, class Less> void sortOnThreads(It first, It last, Less less, int threads)
{
    sortOnThreads(first, last, less, threads, [](size_t, size_t) {});
}

// Calls fn(begin, end) for stretches of 0..count-1 on up to `threads` threads.
template <class Fn> void forStretchesOnThreads(size_t count, int threads, Fn&& fn)
{
    const size_t parts = size_t(std::clamp<long>(threads, 1, long(std::max<size_t>(count, 1))));
    forEachOnThreads(parts, int(parts), [&](size_t part) { fn(count * part / parts, count * (part + 1) / parts); });
}

} // namespace trendmill
