#include "screening/Similarity.h"

#include "common/Text.h"

namespace trendmill {

namespace {

constexpr size_t kMaxLength = 255;

// Matching characters of s and t: the longest common run (the first one met
// when scanning start positions of s, then of t, from the left), plus the
// matches of the parts on either side of it.
int matchingCharacters(std::string_view s, std::string_view t)
{
    if (s.empty() || t.empty())
        return 0;
    size_t bestLen = 0, bestS = 0, bestT = 0;
    for (size_t i = 0; i < s.size() && s.size() - i > bestLen; ++i) {
        for (size_t j = 0; j < t.size() && t.size() - j > bestLen; ++j) {
            size_t k = 0;
            while (i + k < s.size() && j + k < t.size() && s[i + k] == t[j + k])
                ++k;
            if (k > bestLen) {
                bestLen = k;
                bestS = i;
                bestT = j;
            }
        }
    }
    if (bestLen == 0)
        return 0;
    return int(bestLen) + matchingCharacters(s.substr(0, bestS), t.substr(0, bestT)) +
           matchingCharacters(s.substr(bestS + bestLen), t.substr(bestT + bestLen));
}

} // namespace

int similarityScore(std::string_view s, std::string_view t)
{
    if (s.empty() || t.empty() || s.size() > kMaxLength || t.size() > kMaxLength)
        return 0;
    const int m = matchingCharacters(s, t);
    return (2 * m * 1000 / int(s.size() + t.size()) + 5) / 10;
}

SearchHit searchList(std::string_view text, const std::vector<std::string>& items)
{
    SearchHit best;
    const std::string upper = toUpper(text);
    for (size_t i = 0; i < items.size(); ++i) {
        int score = similarityScore(upper, toUpper(items[i]));
        if (score > best.score) {
            best.score = score;
            best.index = int(i);
        }
    }
    return best;
}

} // namespace trendmill
