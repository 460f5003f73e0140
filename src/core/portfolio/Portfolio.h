#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace trendmill::portfolio {

// The ten columns of a portfolio, numbered by meaning (logical columns).
enum Column : int {
    ColName = 0,
    ColChangeOnDay = 1,
    ColTotalChange = 2,
    ColAvPos = 3,
    ColPriceNow = 4,
    ColPricePaid = 5,
    ColDateOfPurchase = 6,
    ColNoHeld = 7,
    ColValuePaid = 8,
    ColValueNow = 9,
};
inline constexpr int kColumnCount = 10;

// The header texts and the widths (pixels) of a new portfolio, by logical column.
extern const std::array<const char*, kColumnCount> kHeaderTexts;
extern const std::array<int, kColumnCount> kDefaultWidths;

// What the computed columns show for a share that is not loaded.
inline constexpr std::string_view kNotAvailable = "n/a";

// One holding: ten texts, by logical column.
using Row = std::array<std::string, kColumnCount>;

// Where each logical column is shown and how wide it is. Logical column 0
// (the name) is always at position 0, the table's fixed column.
struct ColumnLayout {
    std::array<int, kColumnCount> position{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::array<int, kColumnCount> width = kDefaultWidths;

    // The logical column shown at a table position.
    int logicalAt(int tablePosition) const;
    // A permutation of 0..9 that keeps the name at position 0.
    bool valid() const;
    // The header texts in table order.
    std::array<std::string, kColumnCount> headerRow() const;
    // A row's texts in table order.
    std::array<std::string, kColumnCount> inTableOrder(const Row& row) const;
};

// The current portfolio: its rows in table order, its columns, the modified
// flag and the row with uncommitted edits.
struct Portfolio {
    std::vector<Row> rows;
    ColumnLayout columns;
    // The rows, columns or widths differ from the portfolio file.
    bool modified = false;
    // The row with uncommitted edits (-1: none) and its texts when it became so.
    int pendingRow = -1;
    Row pendingBefore;
    // Alternates with every sort; false sorts ascending.
    bool sortDescending = false;

    int rowCount() const { return int(rows.size()); }
    bool hasPendingEdit() const { return pendingRow >= 0 && pendingRow < rowCount(); }
};

// Empties the portfolio: no rows, identity columns, default widths, not
// modified, no pending edit.
void newPortfolio(Portfolio& p);

// The user dragged the column at table position `from` to `to` (1-9): the
// logical column at `from` is now at `to`, the ones between move by one
// toward `from`. Sets the modified flag.
void moveColumn(Portfolio& p, int from, int to);

// The user dragged a table row. Rows are counted from 0 here; position
// rowCount() is the blank new-entry row, which always stays last: dragging it
// leaves the rows as they were, and a row dropped on it becomes the last row.
// The pending edit follows its row. Sets the modified flag.
void moveRow(Portfolio& p, int from, int to);

// Removes a row; no edit is pending afterwards. Sets the modified flag.
void removePortfolioShare(Portfolio& p, int row);

// Removes every row, from the last to the first, whose name is `displayName`
// and whose Change on Day is "n/a" (a share that is being deleted). Returns
// how many went; sets the modified flag when any did.
int removeFromPortfolio(Portfolio& p, std::string_view displayName);

// The sort order test of a column: whether text a sorts before text b.
// "n/a" sorts after everything else.
bool isCellLower(int column, std::string_view a, std::string_view b, char decimalSeparator = '.');

// Sorts the rows by a logical column with a selection sort, ascending or
// descending by the sort direction, which then flips. Sets the modified flag.
void sortPortfolio(Portfolio& p, int column, char decimalSeparator = '.');

// The line under the table from the Value Paid and Value Now texts of the rows
// whose Value Now is not "n/a": "Total Paid 1500, Now 1650, Profit 10%".
std::string updatePortfolioTotal(const Portfolio& p);

// A portfolio name that cannot name its files ("<name>.dat"): the reason for
// the user, or empty when the name is fine. The name is taken trimmed.
std::string portfolioNameProblem(std::string_view name);

} // namespace trendmill::portfolio
