/*
 * Computes control positions and sizes from the window's measurements and a few flags, without
 * touching a widget. Later values build on earlier ones, such as the range controls on
 * lblRangeLeft, so the order of the assignments matters. The backtest page has its own function,
 * whose results are copied into the layout.
 */
#include "app/shell/ResizeRules.h"

#include <algorithm>

namespace trendmill {

ResizeLayout computeResizeLayout(const ResizeInput& in)
{
    const int W = in.outerWidth;
    const int H = in.outerHeight;
    const int h = in.pageHeight;
    ResizeLayout r{};

    r.graphLeft = in.wide ? 480 : 384;
    // Both cases leave 15 pixels to the right of the graph: 495 - 480 and 399 - 384.
    r.graphWidth = in.wide ? W - 495 : W - 399;
    r.graphHeight = H - 180 + (in.scrollBarHidden ? 18 : 0);
    r.lblRangeLeft = r.graphWidth / 2 + (in.wide ? 320 : 220);
    r.lstRangeLeft = r.lblRangeLeft + 48;
    r.chkShowGridLeft = r.lblRangeLeft + 156;
    r.lblAvg1Left = r.lblRangeLeft + 220;
    r.lblAvg2Left = r.lblAvg1Left + 58;
    r.labelsTop = H - 55;
    r.chkShowGridTop = H - 56;
    r.lstRangeTop = H - 59;
    r.scrollTop = H - 81;
    r.scrollLeft = r.graphLeft + 1;
    r.scrollWidth = r.graphWidth - 1;
    r.allSharesHeight = H - 150;

    r.marketsHeight = H - 284;
    r.marketButtonsTop = H - 254;
    r.indexOnlyTop = H - 222;
    r.unadjustedTop = H - 204;
    r.symbolTop = H - 180;
    r.lstSymbolTop = r.symbolTop - 2;
    r.lblSymbolTop = r.symbolTop + 2;
    r.scopeTop = H - 154;
    r.lstScopeTop = r.scopeTop - 2;

    r.movingListsHeight = h - 126;
    r.risingTop = r.movingListsHeight + 107;
    // Two lists of equal height share the page: h = 414 gives 150 each, with the second starting
    // at 150 + 95 + 16 = 261.
    r.moversListHeight = (h - 114) / 2;
    r.lblFallersTop = r.moversListHeight + 95;
    r.fallersTop = r.lblFallersTop + 16;
    r.delistedHeight = h - 118;
    r.selectAllTop = h - 58;
    r.deleteTop = h - 29;
    r.recentIssuesHeight = h - 60;
    r.portfolioGridHeight = h - 94;
    r.totalTop = r.portfolioGridHeight + 40;
    r.portfolioButtonsTop = r.totalTop + 25;
    r.nearListsHeight = h - 60;
    const BacktestPageLayout backtest = backtestPageLayout(h, in.resultMapShown);
    r.memoHeight = backtest.memoHeight;
    r.resultMapTop = backtest.resultMapTop;
    r.backtestHeight = backtest.contentHeight;
    return r;
}

BacktestPageLayout backtestPageLayout(int h, bool resultMapShown)
{
    // The memo starts at 191, below the controls; the map (241 high) 7 below
    // the memo; 4 pixels are left free at the bottom of the page.
    constexpr int kMemoTop = 191;
    constexpr int kLeastMemoHeight = 88; // five lines of the report
    constexpr int kMapHeight = 241;
    constexpr int kBottomMargin = 4;
    BacktestPageLayout b{};
    // With h = 600 the memo gets 157, the map starts at 355 and the contents end at 600. With h =
    // 400 the memo stays at 88, the map starts at 286 and the contents need 531, more than the
    // page.
    if (resultMapShown) {
        b.memoHeight = std::max(kLeastMemoHeight, h - kMemoTop - 7 - kMapHeight - kBottomMargin);
        b.resultMapTop = kMemoTop + b.memoHeight + 7;
        b.contentHeight = std::max(h, b.resultMapTop + kMapHeight + kBottomMargin);
    } else {
        b.memoHeight = std::max(kLeastMemoHeight, h - kMemoTop - kBottomMargin);
        b.resultMapTop = 0;
        b.contentHeight = std::max(h, kMemoTop + b.memoHeight + kBottomMargin);
    }
    return b;
}

} // namespace trendmill
