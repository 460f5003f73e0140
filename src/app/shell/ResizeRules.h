#pragma once

namespace trendmill {

// Where the controls that follow the window's size go. W and H are the
// window's outer width and height, h the height of a page of the left page
// control after its own resize. Positions are relative to each control's
// parent (the client area or a page).
struct ResizeInput {
    int outerWidth = 0;           // W
    int outerHeight = 0;          // H
    int pageHeight = 0;           // h
    bool wide = false;            // the page control is not at its normal width
    bool scrollBarHidden = false; // the graph's scroll bar is hidden ("All years")
    bool resultMapShown = false;  // the backtest's result map is shown
};

struct ResizeLayout {
    // The right side.
    int graphLeft, graphWidth, graphHeight;
    int lblRangeLeft, lstRangeLeft, chkShowGridLeft, lblAvg1Left, lblAvg2Left;
    int labelsTop, chkShowGridTop, lstRangeTop; // labelsTop: lblAvg1, lblAvg2, lblRange
    int scrollTop, scrollLeft, scrollWidth;
    int allSharesHeight;
    // "Indices" page (follows H).
    int marketsHeight, marketButtonsTop, indexOnlyTop, unadjustedTop;
    int symbolTop, lstSymbolTop, lblSymbolTop, scopeTop, lstScopeTop;
    // The other pages (follow h).
    int movingListsHeight, risingTop;
    int moversListHeight, lblFallersTop, fallersTop;
    int delistedHeight, selectAllTop, deleteTop, recentIssuesHeight;
    int portfolioGridHeight, totalTop, portfolioButtonsTop;
    int nearListsHeight;
    int memoHeight, resultMapTop; // resultMapTop only while the map is shown
    int backtestHeight;           // the height of the backtest page's contents (more than h: it scrolls)
};

// The backtest page below its controls: the memo, and while it is shown the
// result map below the memo, both inside the page. The memo keeps a few lines
// at least; when the page is too short for them the page scrolls.
struct BacktestPageLayout {
    int memoHeight;
    int resultMapTop; // only while the map is shown
    int contentHeight;
};
BacktestPageLayout backtestPageLayout(int pageHeight, bool resultMapShown);

// The page control's height for an outer height.
inline int pageControlHeightFor(int outerHeight)
{
    return outerHeight - 86;
}

ResizeLayout computeResizeLayout(const ResizeInput& in);

} // namespace trendmill
