#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace trendmill {

// The number of threads a bulk computation uses when asked for "all": one per
// processor core.
int coreCount();

// Runs fn on `threads` threads (the calling one among them) and returns when
// all have finished. Fewer helpers are started when the system refuses one:
// fn must share its work out dynamically. fn must not throw.
template <class Fn> void onThreads(int threads, Fn&& fn)
{
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(fn);
        } catch (const std::system_error&) {
            break;
        }
    }
    fn();
    for (auto& t : pool)
        t.join();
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

} // namespace trendmill
