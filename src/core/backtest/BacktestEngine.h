#pragma once

#include "charting/Averaging.h"
#include "charting/GraphPoints.h"
#include "charting/GraphWindow.h"
#include "common/Prompts.h"
#include "store/DayDate.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trendmill {

// The items of the trade type list, by index.
enum class TradeType { LongOnly = 0, ShortOnly = 1, LongAndShort = 2 };
inline bool allowsLong(TradeType t)
{
    return t != TradeType::ShortOnly;
}
inline bool allowsShort(TradeType t)
{
    return t != TradeType::LongOnly;
}

// The spread-betting controls of the Backtest page.
struct BetOptions {
    bool spreadBet = false;
    std::string minBetText = "1";
    int maxBet = 20;
    int margin = 250; // margin factor
    int spread = 6;   // points paid on every trade
};

// Everything a run of the engine depends on besides the prices and averages.
struct EngineParams {
    bool allowLong = true;
    bool allowShort = false;
    bool spreadBet = false;
    float minBet = 1.0f;
    int maxBet = 20;
    int margin = 250;
    int spread = 6;
};

// The minimum bet read from its text. A text that is no number, or not above
// zero, warns "Invalid minimum bet specified. Defaulting to 1."; a minimum
// above the maximum warns and takes the maximum. The corrected text is what
// the minimum bet box should show from then on.
struct MinimumBet {
    float value = 1.0f;
    std::optional<std::string> correctedText;
};
MinimumBet checkMinimumBet(const BetOptions& bet, Prompts& prompts, char decimalSeparator = '.');

EngineParams engineParams(TradeType type, const BetOptions& bet, float minBet);

// One closed position.
struct TradeLine {
    int entry;    // series position where it was opened
    int exit;     // and closed
    float result; // trading: the price ratio; spread betting: the winnings
    float stake;  // spread betting: the stake per point it was held at
};

// What one walk over the window found.
struct EngineOutcome {
    float value = 0.0f; // the profit measure the optimiser maximises
    int trades = 0;
    int wins = 0;
    float total = 0.0f;       // trading: capital factor; spread betting: winnings since the last margin call
    float marginTotal = 0.0f; // spread betting
    float biggestWin = 1.0f;
    float biggestLoss = 1.0f;
    int longest = 0;
    int shortest = 0;
    std::vector<TradeLine> lines; // only when asked for
};

// The crossover walk over graph points that calculateGraph filled for the
// window and the settings (a < b after ordering).
EngineOutcome runEngine(const TGraphArray& points, const GraphWindow& window, const AveragingSettings& settings,
                        const EngineParams& params, bool keepTrades = false);

// What the report names: the share and the dates of its market.
struct ReportSubject {
    std::string displayName;
    std::span<const DayDate> days; // the market day list
    int seriesLength = 0;          // the series is right-aligned to the day list
    char decimalSeparator = '.';
};

// The options of the Backtest page that shape one run.
struct BacktestSetup {
    TradeType tradeType = TradeType::LongOnly;
    BetOptions bet;
    bool listTrades = false;
};

struct BacktestResult {
    float value = 0.0f;
    // Text to append to the results memo: lines ending in CR LF.
    std::string memoText;
    // Set when the minimum bet box is to show a corrected value.
    std::optional<std::string> minBetText;
    EngineOutcome outcome;
};

// One backtest over the graph points: checks the minimum bet (warnings through
// the prompts), runs the engine and, when `report` is given, writes the report.
BacktestResult getResults(const TGraphArray& points, const GraphWindow& window, const AveragingSettings& settings,
                          const BacktestSetup& setup, const ReportSubject* report, Prompts& prompts);

// The report of an engine run, as the memo shows it.
std::string backtestReport(const EngineOutcome& outcome, const GraphWindow& window, const AveragingSettings& settings,
                           const EngineParams& params, const ReportSubject& subject, bool listTrades);

// Memo texts of the optimiser and of a cancel.
inline constexpr const char* kBestResultsText = "Best results from optimization backtest:\r\n";
inline constexpr const char* kBacktestCancelledText = "Backtest cancelled.\r\n";
inline constexpr const char* kReportSeparator = "----------------------------------------------------";

} // namespace trendmill
