/*
 * Checks the rules for the texts a portfolio keeps in its cells, and for ordering, moving and
 * removing its rows and columns. The first tests take dates, prices and portfolio names purely as
 * text. The later ones build a small Portfolio in memory, change it and compare the row names in
 * order. Call order matters there: a sort leaves a direction for the next one, and a move starts
 * from the order left before it.
 */
#include "portfolio/Portfolio.h"

#include "PortfolioFixture.h"
#include "portfolio/PortfolioText.h"

#include <gtest/gtest.h>

namespace trendmill::portfolio {
namespace {

using testing::storedRow;

TEST(PortfolioText, PurchaseDates)
{
    // 15 + 3 x 32 + 54 x 512
    EXPECT_EQ(encodePurchaseDate({2004, 3, 15}), 27759);
    EXPECT_EQ(formatPurchaseDate(27759), "15-Mar-04");
    EXPECT_EQ(formatPurchaseDate(encodePurchaseDate({1999, 12, 5})), "5-Dec-99");
    EXPECT_EQ(formatPurchaseDate(0), "-");
    // value is what parsePurchaseDate gives and accepted what isPurchaseDateText says. They differ
    // because parsing packs the fields without asking the calendar: 31-Feb-04 gives 31 + 2 x 32 +
    // 54 x 512 = 27743, yet is refused as a typed date.
    const struct {
        const char* text;
        std::optional<int> value;
        bool accepted; // as a typed date
    } cases[] = {
        {"15-Mar-04", 27759, true},
        {"5-Mar-07", 5 + 3 * 32 + 57 * 512, true},
        {"05-Mar-07", 5 + 3 * 32 + 57 * 512, true},
        {"1-Jan-49", 1 + 32 + 99 * 512, true}, // 2049
        {"1-Jan-50", 1 + 32, true},            // 1950
        {"31-Dec-99", 31 + 12 * 32 + 49 * 512, true},
        {"-", 0, true},
        {"31-Feb-04", 31 + 2 * 32 + 54 * 512, false},
        {"15-mar-04", 15 + 54 * 512, false}, // month names are read as written
        {"15-Mar-04 ", 27759, false},
        {"x5-Mar-04", std::nullopt, false},
        {"15-Mar", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = parsePurchaseDate(c.text);
        EXPECT_EQ(v ? std::optional<int>(*v) : std::nullopt, c.value);
        EXPECT_EQ(isPurchaseDateText(c.text), c.accepted);
    }
}

TEST(PortfolioText, PriceTexts)
{
    // Reading stops at the first character that does not fit and keeps what came before: 12x½
    // gives 12, without the fraction. A fraction takes the sign of its whole number, so -3¼ is -3
    // - 0.25.
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"12½", 12.5f},  {"½", 0.5f}, {"12.30", 12.3f}, {"12", 12},      {"1¼", 1.25f}, {"0¾", 0.75f},     {"12x½", 12},
        {"7½abc", 7.5f}, {"abc", 0},  {"", 0},          {"-3¼", -3.25f}, {" 4", 4},     {"12.5.6", 12.5f}, {".5", 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsePriceText(c.text), c.value) << c.text;
    EXPECT_EQ(parsePriceText("12,5", ','), 12.5f);
}

TEST(Portfolio, NamesThatCannotNameAFile)
{
    for (const char* bad : {"", "   ", "a/b", "a\\b", "..", "x..y", "tab\there", "nul\x01"})
        EXPECT_FALSE(portfolioNameProblem(bad).empty()) << bad;
    for (const char* good : {"Growth", "My income 2024", "Growth.old", " Padded "})
        EXPECT_TRUE(portfolioNameProblem(good).empty()) << good;
}

Portfolio sortable()
{
    Portfolio p;
    const char* rows[][4] = {
        // name, Change on Day, Av Pos, Price Now
        {"^LSE beta", "+2% (+3)", "+", "153"},
        {"^NYS Alpha", "n/a", "n/a", "n/a"},
        {"^LSE gamma", "-10% (-1)", "-", "9"},
        {"^LSE Delta", "0% (+0)", "+", "12½"},
    };
    for (const auto& r : rows) {
        Row row = storedRow(r[0], "1", "1");
        row[ColChangeOnDay] = r[1];
        row[ColAvPos] = r[2];
        row[ColPriceNow] = r[3];
        p.rows.push_back(row);
    }
    return p;
}

std::vector<std::string> names(const Portfolio& p)
{
    std::vector<std::string> out;
    for (const Row& r : p.rows)
        out.push_back(r[ColName]);
    return out;
}

TEST(Portfolio, SortingTwiceReversesWithNotAvailableRowsLastThenFirst)
{
    using Names = std::vector<std::string>;
    Portfolio p = sortable();
    // Upper and lower case count alike; by character code Delta would come before beta. The first
    // sort is ascending and sets sortDescending, which makes the second one run the other way.
    sortPortfolio(p, ColName);
    EXPECT_EQ(names(p), (Names{"^LSE beta", "^LSE Delta", "^LSE gamma", "^NYS Alpha"}));
    EXPECT_TRUE(p.sortDescending);
    EXPECT_TRUE(p.modified);
    sortPortfolio(p, ColName);
    EXPECT_EQ(names(p), (Names{"^NYS Alpha", "^LSE gamma", "^LSE Delta", "^LSE beta"}));

    p = sortable();
    // The cells compare as numbers, 9 < 12.5 < 153; as plain text 9 would come last.
    sortPortfolio(p, ColPriceNow);
    EXPECT_EQ(names(p), (Names{"^LSE gamma", "^LSE Delta", "^LSE beta", "^NYS Alpha"}));
    sortPortfolio(p, ColPriceNow);
    EXPECT_EQ(names(p), (Names{"^NYS Alpha", "^LSE beta", "^LSE Delta", "^LSE gamma"}));

    p = sortable();
    sortPortfolio(p, ColChangeOnDay);
    EXPECT_EQ(names(p), (Names{"^LSE gamma", "^LSE Delta", "^LSE beta", "^NYS Alpha"}));

    EXPECT_TRUE(isCellLower(ColAvPos, "-", "+"));
    // A dash packs to 0, which is below 1-Jan-50 at 1 + 32 = 33.
    EXPECT_TRUE(isCellLower(ColDateOfPurchase, "-", "1-Jan-50"));
    EXPECT_TRUE(isCellLower(ColDateOfPurchase, "31-Dec-99", "1-Jan-00"));
    EXPECT_TRUE(isCellLower(ColTotalChange, "-5", "+3"));
    EXPECT_TRUE(isCellLower(ColValueNow, "99", "100"));
    // Equal cells must not count as lower, since a sort needs a strict order.
    EXPECT_FALSE(isCellLower(ColValueNow, "n/a", "n/a"));
}

TEST(Portfolio, MovingRowsAndColumns)
{
    using Names = std::vector<std::string>;
    Portfolio p;
    for (const char* n : {"A", "B", "C", "D"})
        p.rows.push_back(storedRow(n, "1", "1"));
    const Portfolio before = p;

    // Index 4 is one past the four rows. Nothing moves, but the portfolio still counts as
    // modified.
    moveRow(p, 4, 0); // the new-entry row dragged to the top
    EXPECT_EQ(names(p), names(before));
    EXPECT_TRUE(p.modified);

    p.pendingRow = 1;
    moveRow(p, 1, 4); // dropped on the new-entry row: becomes the last row
    EXPECT_EQ(names(p), (Names{"A", "C", "D", "B"}));
    EXPECT_EQ(p.pendingRow, 3);
    moveRow(p, 3, 0);
    EXPECT_EQ(names(p), (Names{"B", "A", "C", "D"}));
    EXPECT_EQ(p.pendingRow, 0);
    // pendingRow follows its row, not the index: C slides from 2 to 1 when B leaves the top.
    p.pendingRow = 2;
    moveRow(p, 0, 3);
    EXPECT_EQ(names(p), (Names{"A", "C", "D", "B"}));
    EXPECT_EQ(p.pendingRow, 1);

    p = before;
    moveColumn(p, 7, 2); // No. Held to the third position
    EXPECT_EQ(p.columns.position, (std::array<int, 10>{0, 1, 3, 4, 5, 6, 7, 2, 8, 9}));
    EXPECT_EQ(p.columns.headerRow()[2], "No. Held");
    // Both arguments are screen positions, while position is indexed by column. Position 2 now
    // holds column 7, which goes to 9 while the columns behind it close up by one.
    moveColumn(p, 2, 9);
    EXPECT_EQ(p.columns.position, (std::array<int, 10>{0, 1, 2, 3, 4, 5, 6, 9, 7, 8}));
    EXPECT_TRUE(p.columns.valid());
    moveColumn(p, 0, 3); // the name column stays
    EXPECT_EQ(p.columns.position[ColName], 0);

    p = before;
    p.rows[1][ColChangeOnDay] = "n/a";
    p.rows[3][ColName] = "B";
    removeFromPortfolio(p, "B"); // only the row without a change on the day
    EXPECT_EQ(names(p), (Names{"A", "C", "B"}));
    removePortfolioShare(p, 0);
    EXPECT_EQ(names(p), (Names{"C", "B"}));
}

} // namespace
} // namespace trendmill::portfolio
