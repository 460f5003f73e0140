#pragma once

#include "charting/Averaging.h"
#include "charting/GraphModel.h"
#include "common/Clock.h"
#include "common/Prompts.h"
#include "screening/PriceFilter.h"
#include "store/MarketStore.h"

#include <QObject>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace trendmill {

// The share whose graph, price grid and title are shown.
struct CurrentShare {
    int slot = -1;
    int position = -1;
    std::string name;      // its display name
    bool selected = false; // a share is selected: the grid is enabled and the graph drawn
};

// What the pages of the window share: the price store, the data folder, the
// prompts and the clock, the current share, the averaging settings with the
// graph of the current share, the price filter of the share lists and the
// current portfolio's unsaved-changes flag. TForm1 owns it and hands it to
// every page and view.
//
// A page changes the state and emits the signal that says what changed; the
// pages and views that depend on it listen. No page includes or calls another
// page: what crosses subsystems goes through these signals, and the sequences
// that cross them (refreshLists, the selection steps, start-up, close) are
// TForm1's, which listens to the requests below.
//
//   signal               emitted after                         followed by
//   currentShareChanged  the current share or its prices       graph, price grid
//                        changed (selection, Combine, a price)
//   pricesChanged        a price was corrected by hand          TForm1: the crossing, movers
//                                                               and highs and lows lists
//   averagingChanged     changeAveraging, setAverageKind        graph and its average labels
//   marketsChanged       markets ticked, imported or deleted    TForm1: refreshLists
//                        from, a list setting changed
//   modifiedChanged      a market or the portfolio got or      TForm1: the Save button
//                        lost unsaved changes
//   portfolioOutdated    markets ticked, the affix position or  the portfolio page
//                        the Averages page's periods changed
//   sharesDeleted        delisted shares were deleted           the portfolio page
//   shareChosen          a click in a page's share list         TForm1: updateRightControls
//   affixPositionChosen  lstSymbol changed                      TForm1: save question, lists
//   layoutRequested      the result map was shown or hidden     TForm1: FormResize
class PriceScan;

class WindowState : public QObject {
    Q_OBJECT
  public:
    WindowState(std::filesystem::path dataDir, std::unique_ptr<Prompts> prompts, std::unique_ptr<Clock> clock);
    ~WindowState() override;

    MarketStore& store() { return m_store; }
    const MarketStore& store() const { return m_store; }
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    Prompts& prompts() { return *m_prompts; }
    const Clock& clock() const { return *m_clock; }

    // The current share; TForm1's selection steps set it.
    CurrentShare& currentShare() { return m_current; }
    const CurrentShare& currentShare() const { return m_current; }
    // A share is selected and its prices are in the store.
    bool hasCurrentSeries() const;

    // The averaging settings in use and the captions of the graph's two
    // average labels, as the last changeAveraging left them.
    const AveragingSettings& averaging() const { return m_averaging; }
    const SpinValues& averageLabels() const { return m_labels; }
    // What one page's spin edits and kind give (changeSpinValues): the
    // settings and the labels; then averagingChanged.
    void changeAveraging(const SpinValues& values);
    // The kind alone (an option button); then averagingChanged.
    void setAverageKind(AverageKind kind);
    // The periods alone, with nothing redrawn (the optimiser's cancel and its best pair).
    void setAveragePeriods(int a, int b);

    // The graph of the current share: its window, points and value range, as
    // the graph view computed them; the backtest reads its window here.
    GraphModel& graph() { return m_graph; }
    const GraphModel& graph() const { return m_graph; }

    // The price filter of the share lists (the market affix is the store's).
    PriceFilter& priceFilter() { return m_filter; }
    const PriceFilter& priceFilter() const { return m_filter; }

    // The current portfolio has unsaved changes; setting it emits modifiedChanged.
    bool portfolioModified() const { return m_portfolioModified; }
    void setPortfolioModified(bool modified);

    // The price server's base URL in use.
    const std::string& priceServerUrl() const { return m_priceServerUrl; }
    void setPriceServerUrl(std::string url) { m_priceServerUrl = std::move(url); }

    // While TForm1 rebuilds several pages' lists: the one scan of the prices
    // made for all of them, which the pages hand to the list builders. Null
    // otherwise (a page rebuilding alone scans for itself).
    const PriceScan* listScan() const { return m_listScan; }
    void setListScan(const PriceScan* scan) { m_listScan = scan; }

  Q_SIGNALS:
    void currentShareChanged();
    void pricesChanged();
    void averagingChanged();
    void marketsChanged();
    void modifiedChanged();
    void portfolioOutdated();
    void sharesDeleted(const std::vector<std::string>& displayNames);
    void shareChosen(const std::string& displayName);
    void affixPositionChosen(bool prefix);
    void layoutRequested();
    // A short note for the foot of the window (what a command wrote).
    void noteShown(const std::string& text);

  private:
    MarketStore m_store;
    std::filesystem::path m_dataDir;
    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<Clock> m_clock;
    CurrentShare m_current;
    AveragingSettings m_averaging;
    SpinValues m_labels;
    GraphModel m_graph;
    PriceFilter m_filter;
    bool m_portfolioModified = false;
    std::string m_priceServerUrl;
    const PriceScan* m_listScan = nullptr;
};

} // namespace trendmill
