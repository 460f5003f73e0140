/*
 * Checks the backtest engine and its report on walks drawn by hand, so that each cross falls on a
 * known day. A Script is turned into points, run() passes them with January dates to getResults,
 * and the tests compare the outcome and the lines of the memo. Position n is day n + 1 of January
 * 2024, so a cross at 3 is reported as 4-Jan-24. A price of 0 means the share had none that day.
 * Minimum bets and number formats are tested directly, without a walk.
 */
#include "backtest/BacktestEngine.h"

#include "backtest/ReportText.h"
#include "common/Text.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trendmill {
namespace {

// A walk laid out by hand. With periods 2 and 3 the engine compares the first
// average column (X) with the second (Y) from position 2 on; `sides` gives,
// from position 0, '+' for X above Y, '-' for below and '=' for equal.
struct Script {
    std::string sides;
    std::vector<float> prices = {};
};

TGraphArray pointsOf(const Script& s)
{
    TGraphArray points(s.sides.size());
    for (size_t j = 0; j < points.size(); ++j) {
        // Positions beyond the given prices get 100, so a script without prices has a price on
        // each day.
        points[j].price = j < s.prices.size() ? s.prices[j] : 100.0f;
        // The second average is fixed at 1 and the first is 2, 0 or 1. Characters other than '+'
        // and '-', such as the leading dots, count as equal.
        points[j].avg1 = s.sides[j] == '+' ? 2.0f : (s.sides[j] == '-' ? 0.0f : 1.0f);
        points[j].avg2 = 1.0f;
    }
    return points;
}

// Holds for up to 31 days, as the month is fixed.
std::vector<DayDate> januaryDays(int n)
{
    std::vector<DayDate> days;
    for (int d = 1; d <= n; ++d)
        days.push_back(encodeDayDate(d, 1, 2024));
    return days;
}

struct Walk {
    BacktestResult result;
    std::vector<std::string> lines;
    ScriptedPrompts prompts;
};

Walk run(const Script& s, BacktestSetup setup, AveragingSettings settings = {2, 3, AverageKind::Simple})
{
    Walk r;
    TGraphArray points = pointsOf(s);
    std::vector<DayDate> days = januaryDays(int(points.size()));
    // The name is padded with blanks, which the report has to drop: the tests expect "TEST" in
    // quotes.
    ReportSubject subject{"TEST     ", days, int(points.size()), '.'};
    // Both ends belong to the window, hence the minus one.
    GraphWindow window{0, int(points.size()) - 1};
    r.result = getResults(points, window, settings, setup, &subject, r.prompts);
    std::string text = replaceAll(r.result.memoText, "\r\n", "\n");
    r.lines = split(text, '\n');
    // The text ends in a line break, so split leaves an empty last element. It is checked and then
    // removed, which makes back() the last real line in the tests.
    EXPECT_TRUE(r.lines.back().empty()); // every line ends in CR LF
    r.lines.pop_back();
    return r;
}

BacktestSetup trading(TradeType type, bool list = false)
{
    BacktestSetup s;
    s.tradeType = type;
    s.listTrades = list;
    return s;
}

// Trades are listed in these setups, so their lines start at index 4, after the head, an empty
// line, the title and another empty line.
BacktestSetup spreadBet(TradeType type, const std::string& minBet = "1", int spread = 6)
{
    BacktestSetup s = trading(type, true);
    s.bet.spreadBet = true;
    s.bet.minBetText = minBet;
    s.bet.spread = spread;
    return s;
}

const std::string kSeparator(52, '-');

TEST(BacktestReport, OneLongTradeFullReport)
{
    // Upward cross at 3 (bought at 100), downward at 6 (sold at 110).
    Walk r = run({"..-+++-", {0, 0, 90, 100, 104, 108, 110}}, trading(TradeType::LongOnly));
    const std::vector<std::string> want = {
        "Trading \"TEST\" from 1-Jan-24 to 7-Jan-24, going long only, using 2-day and 3-day simple moving averages.",
        "",
        "No. of positions: 1 (100% winning)",
        "Total profit: 10.00%",
        "Biggest win: 10.00%",
        "Biggest loss: 0.00%",
        "Longest time held: 3 days",
        "Shortest time held: 3 days",
        kSeparator,
    };
    EXPECT_EQ(r.lines, want);
    // Written with the same float steps as the expected result, so an exact comparison works where
    // 0.1f might not.
    EXPECT_EQ(r.result.value, 110.0f / 100.0f - 1.0f);
}

TEST(BacktestReport, HeadVariants)
{
    struct Row {
        BacktestSetup setup;
        AveragingSettings settings;
        const char* head;
    } rows[] = {
        {trading(TradeType::LongAndShort),
         {10, 50, AverageKind::Simple},
         "Trading \"TEST\" from 1-Jan-24 to 4-Jan-24, going both long and short, using 10-day and 50-day simple "
         "moving averages."},
        {spreadBet(TradeType::ShortOnly),
         {1, 200, AverageKind::Exponential},
         "Spread betting \"TEST\" from 1-Jan-24 to 4-Jan-24, going short only, using a single 200-day exponential "
         "moving average."},
    };
    // Four equal days have no cross, which leaves the head as the part to compare. A first period
    // of 1 is worded as a single average.
    for (const Row& row : rows) {
        Walk r = run({"...."}, row.setup, row.settings);
        EXPECT_EQ(r.lines.front(), row.head);
    }
    // Listing trades adds the trade section to the head.
    Walk r = run({"..-+-", {0, 0, 10, 10, 20}}, trading(TradeType::LongOnly, true));
    ASSERT_GE(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[1], "");
    EXPECT_EQ(r.lines[2], "Trades executed (period held & profit):");
    EXPECT_EQ(r.lines[3], "");
    EXPECT_EQ(r.lines[4], "4-Jan-24 - 5-Jan-24: 100.00%");
}

TEST(BacktestReport, LongAndShortWithThreeCrosses)
{
    // Up at 3 (100), down at 6 (110), up at 9 (99): the first cross only opens.
    Walk r = run({"..-+++---+", {0, 0, 95, 100, 0, 0, 110, 0, 0, 99}}, trading(TradeType::LongAndShort, true));
    const auto& o = r.result.outcome;
    ASSERT_EQ(o.trades, 2);
    EXPECT_EQ(o.lines[0].entry, 3);
    EXPECT_EQ(o.lines[0].exit, 6);
    EXPECT_EQ(o.lines[0].result, 110.0f / 100.0f);
    EXPECT_EQ(o.lines[1].entry, 6);
    EXPECT_EQ(o.lines[1].exit, 9);
    EXPECT_EQ(o.lines[1].result, 110.0f / 99.0f); // short: entry price over exit price
    EXPECT_EQ(r.lines[4], "4-Jan-24 - 7-Jan-24: 10.00%");
    EXPECT_EQ(r.lines[5], "7-Jan-24 - 10-Jan-24: 11.11%");

    // Long only: one trade; short only: the middle stretch.
    EXPECT_EQ(
        run({"..-+++---+", {0, 0, 95, 100, 0, 0, 110, 0, 0, 99}}, trading(TradeType::LongOnly)).result.outcome.trades,
        1);
    // The upward cross at 3 opens nothing here. The short opened at 6 is closed at 9.
    Walk s = run({"..-+++---+", {0, 0, 95, 100, 0, 0, 110, 0, 0, 99}}, trading(TradeType::ShortOnly, true));
    ASSERT_EQ(s.result.outcome.trades, 1);
    EXPECT_EQ(s.result.outcome.lines[0].entry, 6);
}

TEST(BacktestReport, SpreadBetting)
{
    struct Row {
        const char* what;
        Script script;
        BacktestSetup setup;
        std::vector<std::string> tail; // from "No. of positions" on, without the separator
    } rows[] = {
        {"margin call",
         {"..-+-", {0, 0, 0, 100, 103}},
         spreadBet(TradeType::LongOnly),
         {"No. of positions: 1 (0% winning)", "Total winnings: 0.00", "Margin call total: 253.00",
          "Total profit: 0.00%", "Biggest win: 1.00", "Biggest loss: 3.00", "Longest time held: 1 day",
          "Shortest time held: 1 day"}},
        {"all wins keep a biggest loss of 1",
         {"..-+-", {0, 0, 0, 100, 120}},
         spreadBet(TradeType::LongOnly),
         {"No. of positions: 1 (100% winning)", "Total winnings: 14.00", "Margin call total: 250.00",
          "Total profit: 5.60%", "Biggest win: 14.00", "Biggest loss: 1.00", "Longest time held: 1 day",
          "Shortest time held: 1 day"}},
        {"a result of exactly 1 is neither",
         {"..-+-", {0, 0, 0, 100, 107}},
         spreadBet(TradeType::LongOnly),
         {"No. of positions: 1 (0% winning)", "Total winnings: 1.00", "Margin call total: 250.00",
          "Total profit: 0.40%", "Biggest win: 1.00", "Biggest loss: 1.00", "Longest time held: 1 day",
          "Shortest time held: 1 day"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Walk r = run(row.script, row.setup);
        std::vector<std::string> tail;
        bool on = false;
        for (const auto& l : r.lines) {
            // Once set, this stays true, so the head and the trade list before the totals are
            // skipped.
            on = on || l.rfind("No. of positions", 0) == 0;
            if (on && l != kSeparator)
                tail.push_back(l);
        }
        EXPECT_EQ(tail, row.tail);
        EXPECT_EQ(r.lines.back(), kSeparator);
    }
}

TEST(BacktestReport, StakeGrowsWithWinningsUpToTheMaximum)
{
    // A first long trade wins 500 (or 10000); the second is held at the new stake.
    struct Row {
        float exitPrice;
        const char* secondLine;
    } rows[] = {
        {606, "6-Jan-24 - 7-Jan-24: -15.00 (3.00/pt)"},
        {10106, "6-Jan-24 - 7-Jan-24: -100.00 (20.00/pt)"},
    };
    for (const Row& row : rows) {
        // With 606 the first trade wins 606 - 100 - 6 = 500, which raises the stake from 1 to 3.
        // The second makes 101 - 100 - 6 = -5 points, so it loses 15. With 10106 the win is 10000,
        // the stake stops at 20 and the same five points cost 100.
        Script s{"..-+-+-", {0, 0, 0, 100, row.exitPrice, 100, 101}};
        Walk r = run(s, spreadBet(TradeType::LongOnly));
        ASSERT_EQ(r.result.outcome.trades, 2);
        EXPECT_EQ(r.lines[5], row.secondLine);
    }
}

TEST(BacktestReport, HoldingTimesAndNoTrades)
{
    Walk r = run({"..-+--+-", {0, 0, 0, 100, 101, 0, 100, 102}}, trading(TradeType::LongOnly));
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "Longest time held: 1 day"), r.lines.end());
    // Equal averages do not close a position: the first is held from 3 to 5 and the second from 6
    // to 9, which gives 2 and 3 days.
    Walk two = run({"..-+=-+==-", {0, 0, 0, 100, 0, 101, 100, 0, 0, 102}}, trading(TradeType::LongOnly));
    EXPECT_NE(std::find(two.lines.begin(), two.lines.end(), "Longest time held: 3 days"), two.lines.end());
    EXPECT_NE(std::find(two.lines.begin(), two.lines.end(), "Shortest time held: 2 days"), two.lines.end());

    // Starting above, touching and rising again is not a cross, so neither direction opens a
    // position.
    Walk none = run({"..++++====++"}, trading(TradeType::LongAndShort));
    EXPECT_EQ(none.lines.size(), 3u);
    EXPECT_EQ(none.lines[1], "No trades possible.");
    EXPECT_EQ(none.lines[2], kSeparator);
    EXPECT_EQ(none.result.value, 0.0f);
}

TEST(BacktestEngine, DaysWithoutAPrice)
{
    // Opened on a day without a price: dropped at the next cross, which opens anew.
    Walk dropped = run({"..-+-+-", {0, 0, 0, 0, 50, 100, 120}}, trading(TradeType::LongOnly, true));
    ASSERT_EQ(dropped.result.outcome.trades, 1);
    EXPECT_EQ(dropped.result.outcome.lines[0].entry, 5);

    // Closed on a day without a price: at the last price the share had.
    Walk closed = run({"..-++-", {0, 0, 0, 100, 104, 0}}, trading(TradeType::LongOnly, true));
    ASSERT_EQ(closed.result.outcome.trades, 1);
    EXPECT_EQ(closed.result.outcome.lines[0].result, 104.0f / 100.0f);
    // The short is sold at 100 on position 3 and closed at the 80 of position 4.
    Walk shortClosed = run({"..+--+", {0, 0, 0, 100, 80, 0}}, trading(TradeType::ShortOnly, true));
    EXPECT_EQ(shortClosed.result.outcome.lines[0].result, 100.0f / 80.0f);
}

TEST(MinimumBet, WarningsAndCorrections)
{
    struct Row {
        std::string text;
        int maxBet;
        float value;
        const char* warning; // nullptr: none
        const char* corrected;
    } rows[] = {
        {"abc", 20, 1, "Invalid minimum bet specified. Defaulting to 1.", "1"},
        {"30", 20, 20, "Minimum bet more than maximum. Defaulting to same as maximum.", "20"},
        {"2.5", 20, 2.5f, nullptr, nullptr},
        {" -1e1 ", 20, 1, "Invalid minimum bet specified. Defaulting to 1.", "1"},
        {"1e1", 20, 10, nullptr, nullptr},
        {"0", 20, 1, "Invalid minimum bet specified. Defaulting to 1.", "1"},
        {"", 20, 1, "Invalid minimum bet specified. Defaulting to 1.", "1"},
        {"20", 20, 20, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        ScriptedPrompts prompts;
        BetOptions bet;
        bet.spreadBet = true;
        bet.minBetText = r.text;
        bet.maxBet = r.maxBet;
        MinimumBet m = checkMinimumBet(bet, prompts);
        EXPECT_EQ(m.value, r.value);
        if (r.warning) {
            // ASSERT, because the next line reads the first element.
            ASSERT_EQ(prompts.warnings.size(), 1u);
            EXPECT_EQ(prompts.warnings[0], r.warning);
            EXPECT_EQ(m.correctedText, std::string(r.corrected));
        } else {
            EXPECT_TRUE(prompts.warnings.empty());
            EXPECT_FALSE(m.correctedText);
        }
    }
    // Trading never looks at the minimum bet.
    BacktestSetup setup = trading(TradeType::LongOnly);
    setup.bet.minBetText = "abc";
    EXPECT_TRUE(run({"...."}, setup).prompts.warnings.empty());
    // A corrected bet is handed back for the box.
    EXPECT_EQ(run({"...."}, spreadBet(TradeType::LongOnly, "abc")).result.minBetText, std::string("1"));
}

TEST(ReportText, MoneyPercentAndDays)
{
    struct Row {
        double value;
        const char* money;
    } rows[] = {
        {10, "10.00"},
        {-3, "-3.00"},
        {0.005, "0.01"},
        {-0.001, "0.00"},
        {123456.78, "123456.80"},
        {1234567.8, "1234568.00"},
        {12345678, "1.234568E7"},
        {0.125, "0.13"},
        {99999999.5, "1E8"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(moneyText(r.value), r.money) << r.value;
    EXPECT_EQ(moneyText(2.5, ','), "2,50");
    // percentText takes a fraction. 1.1f is slightly above 1.1 as a double, and rounding to two
    // decimals hides the difference.
    EXPECT_EQ(percentText(double(1.1f) - 1.0), "10.00%");
    EXPECT_EQ(percentText(0), "0.00%");
    EXPECT_EQ(dayCountText(1), "1 day");
    EXPECT_EQ(dayCountText(2), "2 days");
}

} // namespace
} // namespace trendmill
