#include "common/Parallel.h"

#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace trendmill {
namespace {

TEST(Parallel, EveryItemOnceWithCallsInsideCallsAndFromSeveralThreads)
{
    // Callers on four threads at once, each sharing items out over more
    // threads than the processor has cores, and every item sharing out
    // items of its own: each item is done exactly once and every call
    // returns only when its items are all done.
    constexpr size_t kOuter = 40, kInner = 25;
    std::vector<std::thread> callers;
    std::vector<std::vector<std::atomic<int>>> done(4);
    for (auto& d : done)
        d = std::vector<std::atomic<int>>(kOuter * kInner);
    std::atomic<bool> allReturnedComplete{true};
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&, c] {
            for (int round = 0; round < 5; ++round) {
                forEachOnThreads(kOuter, 3 + c, [&](size_t i) {
                    forEachOnThreads(kInner, 2, [&](size_t j) { done[size_t(c)][i * kInner + j]++; });
                    for (size_t j = 0; j < kInner; ++j)
                        if (done[size_t(c)][i * kInner + j].load() != round + 1)
                            allReturnedComplete = false;
                });
            }
        });
    for (auto& t : callers)
        t.join();
    EXPECT_TRUE(allReturnedComplete);
    for (const auto& d : done)
        for (const auto& n : d)
            ASSERT_EQ(n.load(), 5);
}

TEST(Parallel, SortsLikeOneSortOnAnyNumberOfThreads)
{
    std::vector<std::pair<int, int>> items;
    uint32_t seed = 99;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        items.push_back({int(seed >> 24), i});
    }
    std::vector<std::pair<int, int>> expected = items;
    std::sort(expected.begin(), expected.end());
    for (int threads : {1, 2, 3, 8, 6000}) {
        std::vector<std::pair<int, int>> sorted = items;
        std::vector<int> prepared(items.size());
        sortOnThreads(sorted.begin(), sorted.end(), std::less<>(), threads, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                prepared[i]++;
        });
        EXPECT_EQ(sorted, expected) << threads;
        EXPECT_EQ(std::set<int>(prepared.begin(), prepared.end()), std::set<int>{1}) << threads;
    }
}

} // namespace
} // namespace trendmill
