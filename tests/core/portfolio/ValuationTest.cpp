/*
 * Checks how a row gets its computed cells from a price series, and how totals, added shares and
 * committed edits build on that. The cells are compared as text, so signs and rounding are part of
 * the result. Prices are in hundredths of the unit of the value columns: 1000 shares at 153 are
 * worth 1530. An edit needs its row made pending first, then the cell changed, then the commit.
 * The last test holds the batch valuation to the results of the single-row one.
 */
#include "portfolio/Valuation.h"

#include "PortfolioFixture.h"
#include "portfolio/PortfolioText.h"

#include <gtest/gtest.h>

namespace trendmill::portfolio {
namespace {

using testing::storedRow;

// One row to value, with the periods a and b of the two averages compared for Av Pos. The expected
// texts follow the order of the columns array in the test, so the two must change together.
struct ValuationCase {
    const char* what;
    PriceSeries series; // empty: the share is not found
    const char* paid;
    const char* held;
    int a, b;
    AverageKind kind;
    // Change on Day, Total %Ch, Av Pos, Price Now, Value Paid, Value Now
    std::array<const char*, 6> expected;
};

// Gives n prices, of which the final one is last. n must be at least 1, because n - 1 becomes an
// unsigned size.
std::vector<float> repeated(int n, float v, float last)
{
    std::vector<float> s(size_t(n - 1), v);
    s.push_back(last);
    return s;
}

std::vector<float> rising(int n)
{
    std::vector<float> s;
    for (int i = 1; i <= n; ++i)
        s.push_back(float(100 + i));
    return s;
}

const auto S = AverageKind::Simple;
const auto E = AverageKind::Exponential;

TEST(Valuation, ComputedColumns)
{
    // A negative price counts by its size, so 80 and -80 are no change. {0, 80} has no price to
    // measure the day's change from, but the 0 still enters the two-day average: 80 against 40
    // gives +. Equal averages give -. With 20 prices and b = 20 the simple kind already gives +,
    // while the exponential one needs a 21st price. A paid price of 0 makes the total change 0, as
    // there is nothing to divide by.
    const ValuationCase cases[] = {
        {"a rise of 3 from 150", {150, 153}, "150", "1000", 1, 2, S, {"+2% (+3)", "+2", "+", "153", "1500", "1530"}},
        {"unchanged", {80, -80}, "100", "10", 1, 2, S, {"0% (+0)", "-20", "-", "80", "10", "8"}},
        {"half a penny down from 99", {99, 98.5f}, "99", "200", 1, 2, S, {"-1% (-½)", "-1", "-", "98½", "198", "197"}},
        {"price paid 0", {150, 153}, "0", "10", 1, 2, S, {"+2% (+3)", "0", "+", "153", "0", "15"}},
        {"one price", {40}, "40", "10", 1, 2, S, {"n/a", "0", "n/a", "40", "4", "4"}},
        {"no price the day before", {0, 80}, "80", "10", 1, 2, S, {"n/a", "0", "+", "80", "8", "8"}},
        {"A = 1 against 20 days, above",
         repeated(20, 10, 11),
         "10",
         "0",
         1,
         20,
         S,
         {"+10% (+1)", "+10", "+", "11", "0", "0"}},
        {"A = 1 against 20 days, below",
         repeated(20, 10, 9),
         "10",
         "0",
         1,
         20,
         S,
         {"-10% (-1)", "-10", "-", "9", "0", "0"}},
        {"fewer than B prices", repeated(19, 10, 11), "10", "0", 1, 20, S, {"+10% (+1)", "+10", "n/a", "11", "0", "0"}},
        {"both periods 1", {10, 11}, "10", "0", 1, 1, S, {"+10% (+1)", "+10", "n/a", "11", "0", "0"}},
        {"exponential, exactly B prices", rising(20), "100", "0", 5, 20, E, {"+1% (+1)", "+20", "-", "120", "0", "0"}},
        {"exponential, rising", rising(21), "100", "0", 5, 20, E, {"+1% (+1)", "+21", "+", "121", "0", "0"}},
        {"simple, rising", rising(20), "100", "0", 5, 20, S, {"+1% (+1)", "+20", "+", "120", "0", "0"}},
        {"not loaded", {}, "12½", "100", 1, 2, S, {"n/a", "n/a", "n/a", "n/a", "12", "n/a"}},
        // 100005 x 2693.5 / 100 = 2693634.675: single precision would give 2693634.
        {"extended precision",
         {2693.5f, 2693.5f},
         "2693½",
         "100005",
         1,
         2,
         S,
         {"0% (+0)", "0", "-", "2693½", "2693635", "2693635"}},
        {"halves to even, down", {1, 1}, "1", "250", 1, 2, S, {"0% (+0)", "0", "-", "1", "2", "2"}},
        {"halves to even, up", {1, 1}, "1", "350", 1, 2, S, {"0% (+0)", "0", "-", "1", "4", "4"}},
        {"a typed price with junk", {200, 200}, "100abc", "3", 1, 2, S, {"0% (+0)", "+100", "-", "200", "3", "6"}},
    };
    for (const ValuationCase& c : cases) {
        SCOPED_TRACE(c.what);
        Row row = storedRow("^LSE X", c.paid, c.held);
        // A share that is not found is passed as a null series. Value Paid is still worked out,
        // 12.5 x 100 / 100 = 12.5, rounded to the even 12, while the cells that need a price get
        // n/a.
        ASSERT_TRUE(updatePortfolioColumns(row, c.series.empty() ? nullptr : &c.series, {c.a, c.b, c.kind, '.'}));
        const std::array<int, 6> columns = {ColChangeOnDay, ColTotalChange, ColAvPos,
                                            ColPriceNow,    ColValuePaid,   ColValueNow};
        for (size_t i = 0; i < columns.size(); ++i)
            EXPECT_EQ(row[size_t(columns[i])], c.expected[i]) << kHeaderTexts[size_t(columns[i])];
    }
}

TEST(Valuation, HeldThatIsNotANumberLeavesTheRow)
{
    // No. Held must be a whole number to its last character, unlike the price paid, where 100abc
    // is read as 100. The marker in Value Now shows that the cell is not overwritten.
    Row row = storedRow("^LSE X", "10", "12x");
    row[ColValueNow] = "before";
    const PriceSeries s = {10, 11};
    EXPECT_FALSE(updatePortfolioColumns(row, &s, {}));
    EXPECT_EQ(row[ColValueNow], "before");
    EXPECT_EQ(heldConversionError("12x"), "'12x' is not a valid integer value.");
}

TEST(Valuation, Totals)
{
    Portfolio p;
    EXPECT_EQ(updatePortfolioTotal(p), "Total Paid 0, Now 0, Profit 0%");
    auto add = [&](const char* paid, const char* now) {
        Row r;
        r[ColValuePaid] = paid;
        r[ColValueNow] = now;
        p.rows.push_back(r);
    };
    add("1000", "1100");
    add("500", "550");
    add("700", "n/a"); // not loaded: left out of both totals
    EXPECT_EQ(updatePortfolioTotal(p), "Total Paid 1500, Now 1650, Profit 10%");
    add("0", "-151"); // profit truncates toward zero: 149900 / 1500 = 99.9
    // 99.9 is cut to 99 before 100 is taken off, so a loss of 1 on 1500 shows as -1% and not 0%.
    EXPECT_EQ(updatePortfolioTotal(p), "Total Paid 1500, Now 1499, Profit -1%");
    p.rows = {};
    add("0", "300");
    EXPECT_EQ(updatePortfolioTotal(p), "Total Paid 0, Now 300, Profit 0%");
}

TEST(Valuation, AddingAndReplacingShares)
{
    MarketStore store = testing::portfolioStore();
    Portfolio p;
    const CivilDate today{2004, 3, 15};
    EXPECT_FALSE(addPortfolioShare(p, -1, store, {0, 1}, today, {})); // delisted
    EXPECT_TRUE(p.rows.empty());
    EXPECT_FALSE(p.modified);

    int at = -1;
    // Row -1 appends. The new row takes today as its date, the latest price as the price paid and
    // 0 as the holding, and at receives its index.
    ASSERT_TRUE(addPortfolioShare(p, -1, store, {0, 2}, today, {1, 2, S, '.'}, &at));
    EXPECT_EQ(at, 0);
    EXPECT_EQ(p.rows[0][ColName], "^LSE RISE");
    EXPECT_EQ(p.rows[0][ColDateOfPurchase], "15-Mar-04");
    EXPECT_EQ(p.rows[0][ColPricePaid], "153");
    EXPECT_EQ(p.rows[0][ColNoHeld], "0");
    EXPECT_EQ(p.rows[0][ColChangeOnDay], "+2% (+3)");
    EXPECT_TRUE(p.modified);

    // Replacing keeps the stored texts and revalues the row with the new share.
    p.rows[0][ColNoHeld] = "100";
    store.affixPrefix = false;
    ASSERT_TRUE(addPortfolioShare(p, 0, store, {1, 1}, today, {1, 2, S, '.'}));
    EXPECT_EQ(p.rows[0][ColName], "RISE ^NYS");
    EXPECT_EQ(p.rows[0][ColPricePaid], "153");
    EXPECT_EQ(p.rows[0][ColValueNow], "12");
    EXPECT_EQ(findPortfolioShare(store, "RISE ^NYS").slot, 1);
    EXPECT_FALSE(findPortfolioShare(store, "RISE ^OLD").found());
}

TEST(Valuation, CommittingEdits)
{
    const MarketStore store = testing::portfolioStore();
    const ValuationSettings settings{1, 2, S, '.'};
    Portfolio p;
    p.rows = {storedRow("^LSE RISE", "150", "10", "15-Mar-04"), storedRow("^LSE HALF", "99", "10")};
    // Fills the computed cells first: 153 x 10 / 100 = 15.3 gives the 15 that the row still shows
    // after a refused edit.
    revaluePortfolio(p, store, settings);

    struct Edit {
        const char* what;
        int column;
        const char* typed;
        const char* kept;     // the cell after the commit
        bool refused;         // an error is reported
        const char* valueNow; // of the row after the commit
    };
    const Edit edits[] = {
        {"a whole number", ColNoHeld, "20", "20", false, "31"},
        {"not a whole number", ColNoHeld, "2x", "10", true, "15"},
        {"beyond 32 bits", ColNoHeld, "3000000000", "10", true, "15"},
        {"a date", ColDateOfPurchase, "1-Feb-05", "1-Feb-05", false, "15"},
        {"no such day", ColDateOfPurchase, "31-Feb-05", "15-Mar-04", true, "15"},
        {"not a date", ColDateOfPurchase, "yesterday", "15-Mar-04", true, "15"},
        {"a price", ColPricePaid, "12½", "12½", false, "15"},
        {"price 0", ColPricePaid, "0", "150", false, "15"},
        {"empty price", ColPricePaid, "", "150", false, "15"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        Portfolio q = p;
        // This has to come before the cell is overwritten, because a refused edit gets back the
        // text the row had when it became pending. No row was pending yet, so nothing is committed
        // here.
        EXPECT_FALSE(setPendingRow(q, 0, store, settings).committed);
        q.rows[0][size_t(e.column)] = e.typed;
        const CommitResult r = changePortfolioPrice(q, store, settings);
        EXPECT_TRUE(r.committed);
        // Refused text still ends in a commit, with the old text put back. A price of 0 or an
        // empty one is put back too, but without an error.
        EXPECT_EQ(!r.error.empty(), e.refused) << r.error;
        EXPECT_EQ(q.rows[0][size_t(e.column)], e.kept);
        EXPECT_EQ(q.rows[0][ColValueNow], e.valueNow);
        EXPECT_FALSE(q.hasPendingEdit());
        // Only a change that stays is a change to save.
        EXPECT_EQ(q.modified, std::string(e.kept) != p.rows[0][size_t(e.column)]);
    }

    // Moving to another row commits the row before; the picker writes dates.
    Portfolio q = p;
    setPendingRow(q, 0, store, settings);
    q.rows[0][ColNoHeld] = "30";
    // The row left behind is revalued: 153 x 30 / 100 = 45.9, shown as 46.
    EXPECT_TRUE(setPendingRow(q, 1, store, settings).committed);
    EXPECT_EQ(q.rows[0][ColValueNow], "46");
    setPurchaseDate(q, {2050, 1, 2});
    EXPECT_EQ(q.rows[1][ColDateOfPurchase], "2-Jan-50");
}

} // namespace
} // namespace trendmill::portfolio

namespace trendmill::portfolio {
namespace {

TEST(Valuation, ManyRowsAtOnceAgreeWithOneByOne)
{
    std::vector<PriceSeries> series;
    for (int n : {3, 20, 21, 40, 41, 57, 90, 5})
        series.push_back(rising(n));
    series[3][39] = 50; // a fall at the end
    for (const ValuationSettings& v : {ValuationSettings{5, 20, E, '.'}, ValuationSettings{1, 20, E, '.'}}) {
        std::vector<Row> rows, each;
        std::vector<const PriceSeries*> ptrs;
        // One step past the last series adds a row without a share, so the batch meets a null
        // pointer as well.
        for (size_t i = 0; i <= series.size(); ++i) {
            rows.push_back(storedRow("^LSE X", "100", "10"));
            ptrs.push_back(i < series.size() ? &series[i] : nullptr);
            each.push_back(rows.back());
            updatePortfolioColumns(each.back(), ptrs.back(), v);
        }
        valueRows(rows, ptrs, v);
        EXPECT_EQ(rows, each);
        // The comparison alone would also pass if both ways were wrong alike, so the series that
        // falls to 50 and one that keeps rising are pinned to their signs.
        EXPECT_EQ(rows[3][ColAvPos], "-");
        EXPECT_EQ(rows[4][ColAvPos], "+");
    }
}

} // namespace
} // namespace trendmill::portfolio
