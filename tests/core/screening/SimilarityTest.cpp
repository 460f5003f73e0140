/*
 * Checks the score from 0 to 100 that two texts get for the runs they share, and the list search
 * that picks the item with the best score.
 */
#include "screening/Similarity.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

TEST(SimilarityScore, MatchesRunsLeftAndRightOfTheLongest)
{
    // The score is twice the matched characters over both lengths, as a rounded percentage. "ABCD"
    // and "ACBD" match A, then B and D to its right: 2 * 3 / 8 gives 75. A text of 256 characters
    // scores 0, while 255 are still compared.
    struct Case {
        std::string s, t;
        int score;
    } cases[] = {
        {"XYZ", "XYZ", 100},
        {"XYZ", "XYZABCDE", 55},
        {"XYZ", "ZXY", 67},
        {"ABCD", "ACBD", 75},
        {"ALD", "ALD BGQ", 60},
        {"ABC", "DEF", 0},
        {"xyz", "XYZ", 0}, // case matters here; the search box upper-cases both
        // The first of equally long runs wins; taking a later one would give 44 and 80.
        {"ABBAB", "ABAA", 67},
        {"ABABA", "AAABA", 60},
        {"", "A", 0},
        {"A", "", 0},
        {std::string(256, 'A'), "A", 0},
        {std::string(255, 'A'), std::string(255, 'A'), 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(similarityScore(c.s, c.t), c.score) << c.s.substr(0, 12) << " / " << c.t.substr(0, 12);
}

TEST(SearchList, PicksTheBestScoreAndTheEarlierOnTies)
{
    std::vector<std::string> items = {"XYZABCDE", "ZXY", "XYZ"};
    SearchHit hit = searchList("xyz", items);
    EXPECT_EQ(hit.index, 2);
    EXPECT_EQ(hit.score, 100);

    hit = searchList("x", std::vector<std::string>{"XA", "AX"});
    EXPECT_EQ(hit.index, 0);
    EXPECT_EQ(hit.score, 67);

    EXPECT_EQ(searchList("", items).index, -1);
    EXPECT_EQ(searchList("Q", items).score, 0);
    // A best score of 0 is no hit, so no index is given.
    EXPECT_EQ(searchList("Q", items).index, -1);
}

} // namespace
} // namespace trendmill
