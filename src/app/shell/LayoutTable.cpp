/*
 * Holds the main window's design as constant data: one array for the controls, one for the popup
 * menu items, each handed out as a read-only span. Nothing here creates a widget; buildLayout
 * reads the rows from top to bottom and does that. Row order therefore carries meaning: a parent
 * must stand above its children, pages are added to the page control in the order of their rows,
 * and keyboardOrder visits controls in table order within each of its groups. Moving a row can
 * change the Tab order even when its bounds stay the same.
 */
#include "app/shell/LayoutTable.h"

namespace trendmill {

namespace {

using K = ControlKind;

// The design layout. Positions that follow the window's size are given here
// at the design size; FormResize moves them (see ResizeRules).
const ControlSpec kControls[] = {
    // kind, name, parent, caption, hint, left, top, width, height, help context, min, max, value

    // Command buttons.
    {K::Button, "btnUpdate", "", "&Update", "Updates share prices", 8, 16, 60, 25, 50},
    {K::Button, "btnSave", "", "&Save", "Saves prices and portfolio", 75, 16, 60, 25, 70},
    {K::Button, "btnUndo", "", "U&ndo", "Undoes non-portfolio changes", 141, 16, 60, 25, 80},
    {K::Button, "btnHelp", "", "&Help", "Displays the Trendmill help", 208, 16, 60, 25, 90},
    {K::ToggleButton, "btnHint", "", "?", "When pressed down, enables you to click a control to display specific help",
     269, 16, 23, 25, -1},
    {K::Button, "btnExit", "", "&Exit", "Closes Trendmill", 304, 16, 60, 25, 100},

    // The all-shares list and its search box.
    {K::Label, "lblSearch", "", "Search", "", 264, 50, 112, 13, -1},
    {K::Edit, "edtSearch", "", "", "", 264, 65, 112, 21, 140},
    {K::Label, "lblAllShares", "", "Shares", "", 264, 95, 113, 13, -1},
    {K::ListBox, "lstAllShares", "", "", "", 264, 112, 113, 385, 130},

    // The right side: title, price grid, graph and its controls.
    {K::Label, "lblGraphTitle", "", "", "", 376, 16, 441, 20, -1},
    {K::Grid, "grdPrice", "", "", "", 384, 40, 433, 58, 150, 2, 0},
    {K::PaintBox, "Graph", "", "", "", 384, 98, 433, 353, 160},
    {K::ScrollBar, "graphScroll", "", "", "", 385, 448, 433, 16, 160},
    {K::Label, "lblRange", "", "Range:", "", 388, 480, 46, 13, -1},
    {K::DropDownList, "lstRange", "", "1 month|3 months|6 months|1 year|2 years|5 years|10 years|All years", "", 440,
     480, 100, 21, 170, 0, 0, 5},
    {K::CheckBox, "chkShowGrid", "", "&Grid", "", 476, 471, 52, 17, 460, 0, 0, 1},
    {K::Label, "lblAvg1", "", "Avrge 1", "", 534, 472, 52, 13, 160},
    {K::Label, "lblAvg2", "", "Avrge 2", "", 584, 472, 52, 13, 160},

    // The left page control and its pages.
    {K::PageControl, "PageControl2", "", "", "", 8, 48, 249, 449, -1},
    {K::Page, "tabAverages", "PageControl2", "Averages", "", 0, 0, 0, 0, 180},
    {K::Page, "tabMovers", "PageControl2", "Risers && Fallers", "", 0, 0, 0, 0, 260},
    {K::Page, "tabDelisted", "PageControl2", "New && Delisted", "", 0, 0, 0, 0, 340},
    {K::Page, "tabPortfolios", "PageControl2", "Portfolios", "", 0, 0, 0, 0, 390},
    {K::Page, "tabHighLow", "PageControl2", "Highs && Lows", "", 0, 0, 0, 0, 430},
    {K::Page, "tabBacktest", "PageControl2", "Backtest", "", 0, 0, 0, 0, 520},
    {K::Page, "tabIndices", "PageControl2", "Indices", "", 0, 0, 0, 0, 700},

    // "Averages": shares above and below their longer average.
    {K::Label, "lblAverage1", "tabAverages", "Average 1", "", 8, 12, 52, 13, -1},
    {K::SpinEdit, "spnAverage1", "tabAverages", "", "", 62, 8, 52, 21, 190, 1, 499, 27},
    {K::Label, "lblAverage2", "tabAverages", "Average 2", "", 124, 12, 52, 13, -1},
    {K::SpinEdit, "spnAverage2", "tabAverages", "", "", 180, 8, 52, 21, 200, 1, 499, 87},
    {K::RadioButton, "optSimple", "tabAverages", "Si&mple", "", 8, 35, 90, 17, 205, 0, 0, 1},
    {K::RadioButton, "optExp", "tabAverages", "E&xponential", "", 124, 35, 100, 17, 205},
    {K::CheckBox, "chkRecentCrossing", "tabAverages", "&Crossing in last:", "", 8, 60, 112, 17, 210, 0, 0, 1},
    {K::SpinEdit, "spnCrossing", "tabAverages", "", "", 124, 58, 44, 21, 210, 1, 99, 1},
    {K::Label, "lblCrossing", "tabAverages", "day", "", 172, 62, 50, 13, -1},
    {K::Label, "lblMovingUp", "tabAverages", "Above", "", 8, 86, 113, 13, -1},
    {K::ListBox, "lstMovingUp", "tabAverages", "", "", 8, 100, 113, 276, 240},
    {K::Label, "lblMovingDown", "tabAverages", "Below", "", 124, 86, 113, 13, -1},
    {K::ListBox, "lstMovingDown", "tabAverages", "", "", 124, 100, 113, 276, 250},
    {K::CheckBox, "chkRising", "tabAverages", "Both avgs &rising", "", 8, 383, 113, 17, 253},
    {K::CheckBox, "chkFalling", "tabAverages", "Both avgs &falling", "", 124, 383, 113, 17, 257},

    // "Risers && Fallers": movers between two days.
    {K::Label, "lblFrom", "tabMovers", "From:", "", 8, 12, 34, 13, -1},
    {K::DatePicker, "pickerFrom", "tabMovers", "", "", 44, 8, 100, 21, 270},
    {K::Label, "lblTo", "tabMovers", "To:", "", 8, 38, 34, 13, -1},
    {K::DatePicker, "pickerTo", "tabMovers", "", "", 44, 34, 100, 21, 280},
    {K::Label, "lblPeriod", "tabMovers", "Period:", "", 152, 12, 80, 13, -1},
    {K::DropDownList, "comboPeriod", "tabMovers",
     "As above|Day|Week|Month|Quarter|One year|Two years|Five years|All years", "", 152, 34, 84, 21, 290, 0, 0, 1},
    {K::Label, "lblRisers", "tabMovers", "Risers", "", 44, 72, 150, 13, -1},
    {K::TabListBox, "lstRisers", "tabMovers", "", "", 44, 88, 150, 152, 0},
    {K::Label, "lblFallers", "tabMovers", "Fallers", "", 44, 204, 150, 13, -1},
    {K::TabListBox, "lstFallers", "tabMovers", "", "", 44, 220, 150, 152, 0},

    // "New && Delisted": delisted shares and recent issues.
    {K::Button, "btnCombine", "tabDelisted", "&Combine",
     "Combines the shares selected in the Delisted and All Shares lists", 8, 8, 75, 25, 370},
    {K::Label, "lblRecentIssues", "tabDelisted", "New issues in last:", "", 124, 6, 113, 13, -1},
    {K::SpinEdit, "spnRecentDays", "tabDelisted", "", "", 124, 22, 48, 21, 386, 1, 498, 1},
    {K::Label, "lblRecentDays2", "tabDelisted", "day", "", 176, 26, 50, 13, -1},
    {K::Label, "lblDelisted", "tabDelisted", "Delisted?", "", 8, 40, 113, 13, -1},
    {K::MultiListBox, "lstDelisted", "tabDelisted", "", "", 8, 56, 113, 284, 350},
    {K::ListBox, "lstRecentIssues", "tabDelisted", "", "", 124, 56, 113, 342, 383},
    {K::Button, "btnSelectAll", "tabDelisted", "Select &All", "Selects all shares in the Delisted list", 8, 344, 75, 25,
     380},
    {K::Button, "btnDelete", "tabDelisted", "&Delete", "Deletes the selected Delisted share(s)", 8, 373, 75, 25, 360},

    // "Portfolios": the current portfolio, valued at the latest prices.
    {K::Label, "lblPortfolio", "tabPortfolios", "Portfolio:", "", 8, 10, 52, 13, -1},
    {K::EditCombo, "lstPortfolio", "tabPortfolios", "", "", 62, 6, 152, 21, 405},
    {K::Button, "btnResize", "tabPortfolios", ">", "Click to change the width of the portfolio tab", 218, 6, 20, 21,
     407},
    {K::Grid, "grdPortfolio", "tabPortfolios", "", "", 3, 32, 234, 308, 400, 2, 10},
    {K::Label, "lblTotal", "tabPortfolios", "", "", 3, 348, 234, 17, -1},
    {K::Button, "btnAdd", "tabPortfolios", "&Add", "Adds the share selected in the All Shares list", 3, 373, 75, 25,
     420},
    {K::Button, "btnRemove", "tabPortfolios", "&Remove", "Removes the share selected in the portfolio table", 82, 373,
     75, 25, 410},
    {K::Button, "btnPortfolioUndo", "tabPortfolios", "Un&do", "Undoes changes to the currently displayed portfolio",
     161, 373, 75, 25, 422},
    {K::DatePicker, "DateTimePicker1", "tabPortfolios", "", "", 0, 0, 90, 21, 400},

    // "Highs && Lows": shares near their period high or low.
    {K::Label, "lblHighLow1", "tabHighLow", "Within", "", 8, 12, 34, 13, -1},
    {K::SpinEdit, "spnHighLow", "tabHighLow", "", "", 44, 8, 44, 21, 435, 0, 99, 0},
    {K::Label, "lblHighLow2", "tabHighLow", "% in the last", "", 92, 12, 64, 13, -1},
    {K::DropDownList, "lstHighLowRange", "tabHighLow", "1 month|3 month|6 month|1 year|2 year|5 year|All year", "", 158,
     8, 78, 21, 435, 0, 0, 4},
    {K::Label, "lblHighs", "tabHighLow", "Highs", "", 8, 40, 113, 13, -1},
    {K::ListBox, "lstNearHigh", "tabHighLow", "", "", 8, 56, 113, 342, 440},
    {K::Label, "lblLows", "tabHighLow", "Lows", "", 124, 40, 113, 13, -1},
    {K::ListBox, "lstNearLow", "tabHighLow", "", "", 124, 56, 113, 342, 450},

    // "Backtest": the crossover backtest and its optimiser.
    {K::Label, "lblTestAv1", "tabBacktest", "Average 1", "", 8, 12, 52, 13, -1},
    {K::SpinEdit, "spnTestAv1", "tabBacktest", "", "", 62, 8, 52, 21, 190, 1, 499, 1},
    {K::Label, "lblTestAv2", "tabBacktest", "Average 2", "", 124, 12, 52, 13, -1},
    {K::SpinEdit, "spnTestAv2", "tabBacktest", "", "", 180, 8, 52, 21, 200, 1, 499, 200},
    {K::RadioButton, "optTestSimple", "tabBacktest", "Si&mple", "", 8, 35, 90, 17, 205, 0, 0, 1},
    {K::RadioButton, "optTestExp", "tabBacktest", "E&xponential", "", 124, 35, 100, 17, 205},
    {K::CheckBox, "chkSpreadBet", "tabBacktest", "Spread &bet:", "", 8, 58, 100, 17, 573},
    {K::Label, "lblMinBet", "tabBacktest", "Min bet", "", 26, 82, 44, 13, -1},
    {K::Edit, "txtMinBet", "tabBacktest", "1", "", 72, 78, 44, 21, 574},
    {K::Label, "lblMaxBet", "tabBacktest", "Max", "", 124, 82, 60, 13, -1},
    {K::SpinEdit, "spnMaxBet", "tabBacktest", "", "", 190, 78, 46, 21, 575, 1, 500, 20},
    {K::Label, "lblSpread", "tabBacktest", "Spread", "", 26, 106, 44, 13, -1},
    {K::SpinEdit, "spnSpread", "tabBacktest", "", "", 72, 102, 44, 21, 577, 0, 999, 6},
    {K::Label, "lblMargin", "tabBacktest", "Margin factor", "", 124, 106, 66, 13, -1},
    {K::SpinEdit, "spnMargin", "tabBacktest", "", "", 190, 102, 46, 21, 576, 1, 9999, 250},
    {K::Label, "lblTradeType", "tabBacktest", "Trade:", "", 8, 132, 34, 13, -1},
    {K::DropDownList, "lstTradeType", "tabBacktest", "Long only|Short only|Long & short", "", 44, 128, 100, 21, 595},
    {K::Button, "btnGetResults", "tabBacktest", "&Start", "", 170, 126, 60, 25, 607},
    {K::CheckBox, "chkOptimize", "tabBacktest", "&Optimize", "", 8, 154, 72, 17, 580},
    {K::CheckBox, "chkListTrades", "tabBacktest", "List trades", "", 124, 154, 80, 17, 590},
    {K::CheckBox, "chkClearResults", "tabBacktest", "Clear results", "", 8, 171, 90, 17, 600},
    {K::Memo, "Memo1", "tabBacktest", "", "", 3, 191, 235, 207, 610},
    {K::Image, "Image1", "tabBacktest", "", "", 0, 180, 241, 241, 620},
    {K::Label, "lblContourTip", "tabBacktest", "", "", 0, 0, 72, 28, 620},

    // "Indices": the markets check list and the list settings.
    {K::Label, "lblMarkets", "tabIndices", "Tick the indices to load:", "", 8, 6, 225, 13, -1},
    {K::CheckListBox, "lstMarkets", "tabIndices", "", "", 8, 22, 225, 251, 710},
    {K::Button, "btnImport", "tabIndices", "&Import", "Imports prices from one or more selected files", 8, 281, 72, 25,
     740},
    {K::Button, "btnExport", "tabIndices", "E&xport", "Exports the selected index to a csv file", 84, 281, 72, 25, 750},
    {K::Button, "btnClear", "tabIndices", "&Clear", "Clears all data from the selected index", 160, 281, 72, 25, 700},
    {K::CheckBox, "chkIndexOnly", "tabIndices", "&Download index only", "Tick to download index without constituents",
     8, 313, 225, 17, 712},
    {K::CheckBox, "chkUnadjusted", "tabIndices", "&Get unadjusted closing prices",
     "Tick to download prices unadjusted for splits and dividends", 8, 331, 225, 17, 715},
    {K::CheckBox, "chkSymbol", "tabIndices", "Index c&ode", "", 8, 355, 82, 17, 720},
    {K::DropDownList, "lstSymbol", "tabIndices", "Prefix|Suffix", "", 92, 353, 64, 21, 720},
    {K::Label, "lblSymbol", "tabIndices", "to share codes", "", 160, 357, 76, 13, 720},
    {K::CheckBox, "chkScope", "tabIndices", "E&xclude shares", "", 8, 381, 101, 17, 730},
    {K::DropDownList, "lstScope", "tabIndices", "below|above", "", 110, 379, 64, 21, 730},
    {K::SpinEdit, "spnThreshold", "tabIndices", "", "", 178, 379, 56, 21, 730, 1, 999, 50},
};

// Rows are joined into menus by their first field, and the order of rows is the order of items.
// The same keys return in different menus, as Ctrl+C does in PopupMenu1 and popupGraph, but no key
// occurs twice within one menu, so a key identifies an item only together with its menu. An empty
// shortcut, as in ColourMenu, means that none is set. A help context of -1 leaves the action
// without the property, while 0 would be stored as a topic. Since a field left out of a row
// becomes 0, the context has to be written out even when there is none.
const MenuItemSpec kMenus[] = {
    {"PopupMenu1", "AddtoPortfolio", "Add to Portfolio", "Ctrl+A", -1},
    {"PopupMenu1", "Copytoclipboard1", "Copy to Clipboard", "Ctrl+C", -1},
    {"PopupMenu1", "ShowFundamentals1", "Show Fundamentals", "Ctrl+F", -1},
    {"popupGraph", "Printgraph1", "Print graph...", "Ctrl+P", 160},
    {"popupGraph", "Savegraphtofile1", "Save graph to file...", "Ctrl+F", 105},
    {"popupGraph", "Copygraphtoclipboard1", "Copy graph to Clipboard", "Ctrl+C", 160},
    {"popupGraph", "Nextdaycrossoverprice1", "Next day crossover price", "Ctrl+N", 160},
    {"popupEditPrice", "Addday1", "Insert day", "Ctrl+I", 150},
    {"popupEditPrice", "Editday1", "Edit date", "Ctrl+E", 150},
    {"ColourMenu", "Changecolour1", "Change colour...", "", 160},
    {"ColourMenu", "Returntodefaultcolour1", "Return to default colour...", "", 160},
    {"popupPortfolio", "Printportfolio1", "Print portfolio...", "Ctrl+P", 405},
    {"popupPortfolio", "Exportportfolio1", "Export portfolio...", "Ctrl+E", 105},
};

} // namespace

// The names are the link to the rest of the program: Controls::get looks a widget up by name and
// throws if its type is not the expected one. Renaming a row or changing its kind therefore has to
// go together with the code that fetches it. The prefix of a name does not settle the type:
// lstAllShares is a list box, but lstRange and lstTradeType are combo boxes. Names must be unique
// over the whole table, not just within a page, which is why the two average pages use spnAverage1
// and spnTestAv1.
std::span<const ControlSpec> layoutTable()
{
    // The span takes its length from the array, so a new row needs no count changed, and it stays
    // valid for the whole run because the array is static. The last three numbers depend on the
    // kind: 1, 99, 1 makes spnCrossing run from 1 to 99 and start at 1; 2, 10 gives grdPortfolio
    // two rows and ten columns; 0, 0, 5 selects the sixth item of lstRange. Left out, they are 0,
    // which means an unticked box or the first item. The width of PageControl2 has to stay equal
    // to kNormalPageControlWidth, 249, since any other width counts as wide.
    return kControls;
}
// Menus have no rows of their own: a menu exists because at least one item names it, and a
// misspelt menu name would quietly make a further menu holding just that item. Action names share
// one lookup across all menus, so they must be unique in the whole table. Names, menu names and
// shortcuts are read as Latin-1 and captions as UTF-8, so characters outside Latin-1 belong in
// captions only.
std::span<const MenuItemSpec> menuTable()
{
    // As in the control table, a text with nothing in it must be an empty string and not a null
    // pointer, because buildLayout looks at the first character of the shortcut without testing
    // the pointer. The caller gets a view of the static rows, with nothing to free.
    return kMenus;
}

} // namespace trendmill
