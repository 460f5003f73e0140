#include "screening/ListCollation.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>

namespace trendmill {
namespace {

TEST(ListCollation, FoldsLettersThenComparesBytes)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},  {"AbC", "aBd", -1}, {"ab", "ABC", -1},
        {"Z", "a", 1},      {"^ABC", "AA", -1}, // '^' comes before every letter once letters are folded
        {"^ABC", "ZZ", -1}, {"9X", "^A", -1},   {"_A", "^A", 1},
        {"A B", "AB", -1},  {"", "A", -1},      {"XYZ ^ABC", "xyz ^abc", 0},
    };
    for (const auto& c : cases) {
        int r = compareListText(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(-((r > 0) - (r < 0)), (compareListText(c.b, c.a) > 0) - (compareListText(c.b, c.a) < 0));
    }
}

TEST(ListCollation, EqualTextsKeepTheirOrderOfAddition)
{
    std::vector<std::string> items = {"b", "XYZ", "B", "a", "^ALD", "xyz", "A"};
    sortListTexts(items);
    EXPECT_EQ(items, (std::vector<std::string>{"^ALD", "a", "A", "b", "B", "XYZ", "xyz"}));

    // Inserting one at a time gives the same list.
    std::vector<std::string> one;
    for (const char* t : {"b", "XYZ", "B", "a", "^ALD", "xyz", "A"})
        one.insert(one.begin() + long(sortedInsertPosition(one, t)), t);
    EXPECT_EQ(one, items);

    EXPECT_EQ(indexOfListText(items, "XYZ"), 5);
    EXPECT_EQ(indexOfListText(items, "Xyz"), 5);
    EXPECT_EQ(indexOfListText(items, "xyz"), 6); // the item that reads exactly so
    EXPECT_EQ(indexOfListText(items, "B"), 4);
    EXPECT_EQ(indexOfListText(items, "XY"), -1);
}

TEST(ListCollation, SortAgreesWithAStableSortByComparison)
{
    // Texts that share their first eight bytes, differ only in letter case,
    // are prefixes of each other, hold bytes above 127 or zero bytes, or are
    // empty: the sort by keys gives the order of a stable sort that compares
    // whole texts.
    std::vector<std::string> items = {"",
                                      "A",
                                      "a",
                                      "AB",
                                      "ab",
                                      "abcdefgh",
                                      "ABCDEFGH",
                                      "abcdefghi",
                                      "ABCDEFGHI",
                                      "abcdefgh ALD",
                                      "ABCDEFGH ALD",
                                      "abcdefgh\xe9",
                                      "abc",
                                      std::string("ab\0", 3),
                                      std::string("ab\0c", 4),
                                      "\xff",
                                      "\x80x",
                                      "zz",
                                      "ZZ",
                                      "^ALD",
                                      "_x",
                                      "9"};
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 3000; ++i) {
        std::string t((next() >> 16) % 12, ' ');
        for (char& c : t)
            c = "aAbB^ _9\xe9\0"[(next() >> 16) % 10];
        items.push_back(t);
    }
    std::vector<std::string> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& x, const std::string& y) { return compareListText(x, y) < 0; });
    // Texts equal but for letter case keep their order of addition, also
    // when stretches of the list are sorted on threads of their own and merged.
    const std::vector<std::string> added = items;
    sortListTexts(items);
    EXPECT_EQ(items, expected);
    for (size_t i = 1; i < items.size(); ++i)
        ASSERT_LE(compareListText(items[i - 1], items[i]), 0) << i;
    for (int threads : {2, 3, 7}) {
        std::vector<std::string> shared = added;
        sortListTexts(shared, threads);
        EXPECT_EQ(shared, expected) << threads << " threads";
    }
}

} // namespace
} // namespace trendmill
