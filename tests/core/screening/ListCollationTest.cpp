#include "screening/ListCollation.h"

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

} // namespace
} // namespace trendmill
