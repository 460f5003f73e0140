#include "store/PriceSeries.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace trendmill {
namespace {

// A long run of the changes the store makes to a series (oldest prices
// dropped, newest added, older ones put before the first, prices put in and
// taken out in between), each checked against a std::vector doing the same,
// so that the room runs out at both ends many times over; a copy and a moved
// series must read the same at every step, and stay apart from the original.
TEST(PriceSeries, ReadsLikeAVectorThroughEveryChange)
{
    uint32_t state = 5;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    PriceSeries s;
    std::vector<float> v;
    for (int step = 0; step < 4000; ++step) {
        const float x = float(step);
        const uint32_t op = next(v.size() < 3 ? 3 : 8);
        if (op == 0) {
            s.push_back(x);
            v.push_back(x);
        } else if (op == 1) {
            const size_t k = 1 + next(40);
            s.prepend(k, x);
            v.insert(v.begin(), k, x);
        } else if (op == 2) {
            const size_t at = next(uint32_t(v.size() + 1)), k = next(5);
            s.insert(s.begin() + at, k, x);
            v.insert(v.begin() + long(at), k, x);
        } else if (op == 3) {
            const size_t at = next(uint32_t(v.size())), k = std::min<size_t>(next(4), v.size() - at);
            s.erase(s.begin() + at, s.begin() + at + k);
            v.erase(v.begin() + long(at), v.begin() + long(at + k));
        } else if (op == 4 && v.size() > 400) {
            s.resize(v.size() / 2);
            v.resize(v.size() / 2);
        } else {
            // A day comes and the oldest goes.
            s.dropFront(1);
            v.erase(v.begin());
            s.push_back(x);
            v.push_back(x);
        }
        ASSERT_EQ(s, v) << "step " << step;
        if (step % 97 == 0) {
            PriceSeries copy = s;
            ASSERT_EQ(copy, v);
            PriceSeries moved = std::move(copy);
            ASSERT_EQ(moved, v);
            copy = moved; // assigned to after being moved from
            moved.push_back(-1);
            moved.front() = -2;
            ASSERT_EQ(copy, v);
            ASSERT_EQ(s, v);
        }
    }
}

TEST(PriceSeries, ShortSeriesLiveInsideAndGrowOut)
{
    PriceSeries a = {1, 2};
    PriceSeries b(5, 7.0f);
    swap(a, b);
    EXPECT_EQ(a, (std::vector<float>{7, 7, 7, 7, 7}));
    EXPECT_EQ(b, (std::vector<float>{1, 2}));
    std::vector<PriceSeries> all;
    for (int i = 0; i < 50; ++i)
        all.push_back(PriceSeries(size_t(i % 4), float(i))); // moved as the vector grows
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(all[size_t(i)], std::vector<float>(size_t(i % 4), float(i)));
    b.prepend(2, 0);
    b.push_back(3);
    EXPECT_EQ(b, (std::vector<float>{0, 0, 1, 2, 3}));
}

} // namespace
} // namespace trendmill
