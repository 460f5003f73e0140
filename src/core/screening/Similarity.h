#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trendmill {

// How alike two strings are, 0 to 100, by pattern matching: twice the number
// of matching characters over the total length, as a rounded percentage.
// Matching characters are found as the longest common run, then the same on
// the parts left and right of it. Case matters; an empty string or one longer
// than 255 characters scores 0.
int similarityScore(std::string_view s, std::string_view t);

struct SearchHit {
    int index = -1; // item of the list, -1 when nothing scores above 0
    int score = 0;
};

// The item the search box selects: the best score of the search text against
// every item, both in upper case; on equal scores the earlier item wins.
SearchHit searchList(std::string_view text, const std::vector<std::string>& items);

} // namespace trendmill
