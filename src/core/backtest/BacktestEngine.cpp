/*
 * Simulates trading on the crossings of two lines, the price or a shorter average against a longer
 * average, and writes the result as text. getResults ties the steps together: it settles the
 * minimum bet, builds the engine parameters from it, walks the window with runEngine and passes
 * the outcome to backtestReport when a report is wanted. The walk only decides where positions
 * open and close; a TradeBook collects the closed ones and fills the outcome at the end. The graph
 * points must already hold the averages for the same window and settings.
 */
#include "backtest/BacktestEngine.h"

#include "backtest/ReportText.h"
#include "backtest/TradeBook.h"
#include "charting/AverageKernel.h"
#include "common/Text.h"

#include <cmath>

namespace trendmill {

// The typed value is tested as a float, the type it is returned in, so a number too small for a
// float counts as 0 and is refused. With a maximum of 20, "25" becomes 20 and "20" passes
// unchanged. correctedText stays unset when the typed value is accepted.
MinimumBet checkMinimumBet(const BetOptions& bet, Prompts& prompts, char decimalSeparator)
{
    MinimumBet r;
    std::optional<double> typed = parseDecimal(bet.minBetText, decimalSeparator);
    // A bet of nothing or less would make every stake and margin meaningless.
    if (!typed || !(float(*typed) > 0.0f)) {
        prompts.showWarning("Invalid minimum bet specified. Defaulting to 1.");
        r.value = 1.0f;
        r.correctedText = "1";
    } else if (float(bet.maxBet) < float(*typed)) {
        prompts.showWarning("Minimum bet more than maximum. Defaulting to same as maximum.");
        r.value = float(bet.maxBet);
        r.correctedText = std::to_string(bet.maxBet);
    } else {
        r.value = float(*typed);
    }
    return r;
}

EngineParams engineParams(TradeType type, const BetOptions& bet, float minBet)
{
    EngineParams p;
    p.allowLong = allowsLong(type);
    p.allowShort = allowsShort(type);
    p.spreadBet = bet.spreadBet;
    p.minBet = minBet;
    p.maxBet = bet.maxBet;
    p.margin = bet.margin;
    p.spread = bet.spread;
    return p;
}

EngineOutcome runEngine(const TGraphArray& points, const GraphWindow& window, const AveragingSettings& settings,
                        const EngineParams& params, bool keepTrades)
{
    const int E = window.last;
    TradeBook book(params, E);
    EngineOutcome outcome;
    std::vector<TradeLine>* lines = keepTrades ? &outcome.lines : nullptr;
    // Without an average there is nothing to cross.
    if (window.empty() || E >= int(points.size()) || settings.b < 2) {
        // Filling from a book without trades gives callers a complete outcome on this path too.
        book.fill(outcome);
        return outcome;
    }
    const bool single = settings.a == 1;
    auto p = [&](int j) { return points[size_t(j)].price; };
    // With a = 1 the price takes the place of the shorter average, and avg1 is then the longer
    // one.
    auto X = [&](int j) { return single ? points[size_t(j)].price : points[size_t(j)].avg1; };
    auto Y = [&](int j) { return single ? points[size_t(j)].avg1 : points[size_t(j)].avg2; };

    int i = averageStart(settings.b, window.first);
    if (i == 0)
        i = 1;
    if (i < E) {
        // Equal values start as not above, and the strict compares below let a mere touch pass
        // without a crossing.
        bool above = X(i) > Y(i);
        // 0 means no crossing has been seen, so the first crossing cannot close a trade and only
        // sets the entry.
        int entry = 0;
        while (i < E) {
            ++i;
            bool closed = false;
            // A fall can close a long and a rise can close a short. If that side is not allowed,
            // or the entry price is not above zero, nothing is booked and the entry moves to this
            // crossing.
            if (above && X(i) < Y(i)) {
                above = false;
                if (entry > 0 && p(entry) > 0 && params.allowLong) {
                    book.close(entry, i, true, p(entry), exitPrice(p, entry, i), lines);
                    closed = true;
                } else {
                    entry = i;
                }
            } else if (!above && X(i) > Y(i)) {
                above = true;
                if (entry > 0 && p(entry) > 0 && params.allowShort) {
                    book.close(entry, i, false, p(entry), exitPrice(p, entry, i), lines);
                    closed = true;
                } else {
                    entry = i;
                }
            }
            // A close opens the opposite position only if that side is allowed. Long only, with
            // crossings down at 10, up at 20, down at 30 and up at 40: the entry goes to 10, then
            // 20, the trade 20 to 30 is booked, and the old entry stays until the rise at 40
            // replaces it. pairValue in the optimiser takes the same decisions, so change both
            // together.
            if (closed && ((above && params.allowLong) || (!above && params.allowShort)))
                entry = i;
        }
    }
    // A position still open at the window's end has not been passed to the book, so it does not
    // count as a trade.
    book.fill(outcome);
    return outcome;
}

std::string backtestReport(const EngineOutcome& o, const GraphWindow& window, const AveragingSettings& settings,
                           const EngineParams& params, const ReportSubject& subject, bool listTrades)
{
    const char sep = subject.decimalSeparator;
    std::string memo;
    auto addLine = [&](const std::string& line) {
        memo += line;
        memo += "\r\n";
    };
    // With 300 days and a series of 250, the offset is 50 and series position 0 falls on day 50.
    const int offset = int(subject.days.size()) - subject.seriesLength;
    auto dayText = [&](int position) {
        const int d = position + offset;
        return d >= 0 && d < int(subject.days.size()) ? formatDayDate(subject.days[size_t(d)]) : std::string("-");
    };

    if (!window.empty()) {
        std::string head = params.spreadBet ? "Spread betting" : "Trading";
        head += " \"" + trimRight(subject.displayName) + "\" from " + dayText(window.first) + " to " +
                dayText(window.last) + ", ";
        if (params.allowLong && params.allowShort)
            head += "going both long and short";
        else if (params.allowLong)
            head += "going long only";
        else
            head += "going short only";
        head += ", using ";
        // Periods 20 and 50 read "20-day and 50-day simple moving averages"; with a = 1 only the
        // second is named, as "a single 50-day simple moving average".
        if (settings.a > 1)
            head += std::to_string(settings.a) + "-day and " + std::to_string(settings.b);
        else
            head += "a single " + std::to_string(settings.b);
        head += settings.kind == AverageKind::Simple ? "-day simple moving average" : "-day exponential moving average";
        if (settings.a > 1)
            head += "s";
        head += ".";
        if (listTrades)
            head += "\r\n\r\nTrades executed (period held & profit):\r\n";
        addLine(head);
        if (listTrades) {
            // The lines exist only if the engine ran with keepTrades, so the same flag has to go
            // to both calls.
            for (const TradeLine& t : o.lines) {
                std::string line = dayText(t.entry) + " - " + dayText(t.exit) + ": ";
                if (params.spreadBet)
                    line += moneyText(t.result, sep) + " (" + moneyText(t.stake, sep) + "/pt)";
                else
                    line += percentText(double(t.result) - 1.0, sep);
                addLine(line);
            }
        }
    }

    if (o.trades == 0) {
        addLine("No trades possible.");
    } else {
        // nearbyint settles the rounding, by default halves to even: 1 win in 8 is 12.5 and shows
        // 12. lround then only converts to an integer.
        const long winning = std::lround(std::nearbyint(double(o.wins) * 100.0 / double(o.trades)));
        addLine("\r\nNo. of positions: " + std::to_string(o.trades) + " (" + std::to_string(winning) + "% winning)");
        if (params.spreadBet) {
            addLine("Total winnings: " + moneyText(o.total, sep));
            addLine("Margin call total: " + moneyText(o.marginTotal, sep));
            addLine("Total profit: " + percentText(double(o.total) / double(o.marginTotal), sep));
            addLine("Biggest win: " + moneyText(o.biggestWin, sep));
            addLine("Biggest loss: " + moneyText(std::fabs(double(o.biggestLoss)), sep));
        } else {
            // Trading results are factors around 1: a total of 1.2 is a profit of 0.2, and a worst
            // trade of 0.9 is shown as a positive loss of 0.1.
            addLine("Total profit: " + percentText(double(o.total) - 1.0, sep));
            addLine("Biggest win: " + percentText(double(o.biggestWin) - 1.0, sep));
            addLine("Biggest loss: " + percentText(1.0 - double(o.biggestLoss), sep));
        }
        if (o.longest > 0)
            addLine("Longest time held: " + dayCountText(o.longest));
        // An entry is above 0 and an exit at most window.last, so the distance between them is
        // always below window.last.
        if (o.shortest < window.last)
            addLine("Shortest time held: " + dayCountText(o.shortest));
    }
    addLine(kReportSeparator);
    return memo;
}

BacktestResult getResults(const TGraphArray& points, const GraphWindow& window, const AveragingSettings& settings,
                          const BacktestSetup& setup, const ReportSubject* report, Prompts& prompts)
{
    BacktestResult r;
    float minBet = 1.0f;
    if (setup.bet.spreadBet) {
        // This comes before engineParams, which needs the corrected minimum. Plain trading skips
        // it, so a bad bet text raises no warning there.
        MinimumBet checked = checkMinimumBet(setup.bet, prompts, report ? report->decimalSeparator : '.');
        minBet = checked.value;
        r.minBetText = checked.correctedText;
    }
    const EngineParams params = engineParams(setup.tradeType, setup.bet, minBet);
    const bool listTrades = report && setup.listTrades;
    r.outcome = runEngine(points, window, settings, params, listTrades);
    r.value = r.outcome.value;
    if (report)
        r.memoText = backtestReport(r.outcome, window, settings, params, *report, listTrades);
    return r;
}

} // namespace trendmill
