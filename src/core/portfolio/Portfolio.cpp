/*
 * Works on a portfolio table kept as text cells: it moves and sorts rows, moves columns, removes
 * shares, adds up totals and checks names. Rows keep their cells in a fixed logical order and
 * ColumnLayout maps that order to the shown one, so moving a column never touches a row.
 * Operations that shift rows either keep pendingRow on the same row or reset it to -1.
 */
#include "portfolio/Portfolio.h"

#include "common/Text.h"
#include "portfolio/PortfolioText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

namespace trendmill::portfolio {

const std::array<const char*, kColumnCount> kHeaderTexts = {
    "Name of Share", "Change on Day",    "Total %Ch", "Av Pos",     "Price Now",
    "Price Paid",    "Date of Purchase", "No. Held",  "Value Paid", "Value Now",
};

const std::array<int, kColumnCount> kDefaultWidths = {80, 61, 29, 21, 32, 32, 63, 35, 36, 36};

int ColumnLayout::logicalAt(int tablePosition) const
{
    for (int c = 0; c < kColumnCount; ++c)
        if (position[size_t(c)] == tablePosition)
            return c;
    return -1;
}

// Accepts a permutation of the table positions with the name column first. headerRow and
// inTableOrder use the positions as indexes without checking them, so they depend on this.
bool ColumnLayout::valid() const
{
    std::array<bool, kColumnCount> seen{};
    for (int p : position) {
        if (p < 0 || p >= kColumnCount || seen[size_t(p)])
            return false;
        seen[size_t(p)] = true;
    }
    return position[ColName] == 0;
}

std::array<std::string, kColumnCount> ColumnLayout::headerRow() const
{
    std::array<std::string, kColumnCount> out;
    for (int c = 0; c < kColumnCount; ++c)
        out[size_t(position[size_t(c)])] = kHeaderTexts[size_t(c)];
    return out;
}

std::array<std::string, kColumnCount> ColumnLayout::inTableOrder(const Row& row) const
{
    std::array<std::string, kColumnCount> out;
    for (int c = 0; c < kColumnCount; ++c)
        out[size_t(position[size_t(c)])] = row[size_t(c)];
    return out;
}

void newPortfolio(Portfolio& p)
{
    p.rows.clear();
    p.columns = ColumnLayout{};
    p.modified = false;
    p.pendingRow = -1;
}

void moveColumn(Portfolio& p, int from, int to)
{
    // Position 0 is refused at both ends, which keeps the name column first.
    if (from < 1 || to < 1 || from >= kColumnCount || to >= kColumnCount)
        return;
    // Moving 2 to 5 turns 2 into 5 and 3, 4, 5 into 2, 3, 4. One branch is taken per entry, so
    // none is shifted twice.
    for (int& pos : p.columns.position) {
        if (pos == from)
            pos = to;
        else if (to < from && pos >= to && pos < from)
            ++pos;
        else if (to > from && pos > from && pos <= to)
            --pos;
    }
    p.modified = true;
}

void moveRow(Portfolio& p, int from, int to)
{
    const int n = p.rowCount(); // the new-entry row
    if (from < 0 || to < 0 || from > n || to > n)
        return;
    p.modified = true;
    if (from == to || from == n)
        return; // the new-entry row goes back to the end: nothing moved
    if (to == n)
        to = n - 1; // dropped on the new-entry row: becomes the last row
    Row moved = std::move(p.rows[size_t(from)]);
    p.rows.erase(p.rows.begin() + from);
    // The target index counts after the erase: moving row 0 of A B C D to 2 gives B C A D.
    p.rows.insert(p.rows.begin() + to, std::move(moved));
    // Follows the pending row with the same shifts as moveColumn; -1 fits none of the branches and
    // stays.
    int& pending = p.pendingRow;
    if (pending == from)
        pending = to;
    else if (to < from && pending >= to && pending < from)
        ++pending;
    else if (to > from && pending > from && pending <= to)
        --pending;
}

void removePortfolioShare(Portfolio& p, int row)
{
    if (row < 0 || row >= p.rowCount())
        return;
    p.rows.erase(p.rows.begin() + row);
    p.pendingRow = -1;
    p.modified = true;
}

int removeFromPortfolio(Portfolio& p, std::string_view displayName)
{
    int removed = 0;
    // Runs from the end so that an erase does not shift rows still to be visited.
    for (int r = p.rowCount() - 1; r >= 0; --r) {
        const Row& row = p.rows[size_t(r)];
        if (row[ColName] == displayName && row[ColChangeOnDay] == kNotAvailable) {
            p.rows.erase(p.rows.begin() + r);
            ++removed;
        }
    }
    if (removed) {
        p.pendingRow = -1;
        p.modified = true;
    }
    return removed;
}

namespace {

// A whole number as the table holds it; 0 when the text is none.
int64_t wholeNumber(std::string_view s)
{
    // from_chars does not accept a leading plus. It leaves v at 0 for text without a number and
    // for one too large for int64_t.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    int64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// "+2% (+3)" -> 2
int64_t percentBefore(std::string_view s)
{
    const size_t at = s.find('%');
    return wholeNumber(s.substr(0, at));
}

int64_t dateValue(std::string_view s)
{
    const auto d = parsePurchaseDate(s);
    return d ? int64_t(*d) : 0;
}

} // namespace

bool isCellLower(int column, std::string_view a, std::string_view b, char decimalSeparator)
{
    // Unavailable cells rank above all others, so they come last in ascending and first in
    // descending order.
    if (a == kNotAvailable)
        return false;
    if (b == kNotAvailable)
        return true;
    switch (column) {
    case ColName:
        return toLower(a) < toLower(b);
    case ColChangeOnDay:
        return percentBefore(a) < percentBefore(b);
    case ColAvPos:
        // Compared as text the other way round: "-" (0x2D) counts as lower than "+" (0x2B).
        return a > b;
    case ColPriceNow:
    case ColPricePaid:
        return parsePriceText(a, decimalSeparator) < parsePriceText(b, decimalSeparator);
    case ColDateOfPurchase:
        return dateValue(a) < dateValue(b);
    default:
        return wholeNumber(a) < wholeNumber(b);
    }
}

void sortPortfolio(Portfolio& p, int column, char decimalSeparator)
{
    if (column < 0 || column >= kColumnCount)
        return;
    const size_t col = size_t(column);
    const int n = p.rowCount();
    // Selection sort copes with the test below being true for equal cells in descending order,
    // where std::sort would require a strict ordering. Each swap is repeated on pendingRow so that
    // it stays with its row.
    for (int j = 0; j + 1 < n; ++j) {
        int best = j;
        for (int r = j + 1; r < n; ++r)
            if (isCellLower(column, p.rows[size_t(r)][col], p.rows[size_t(best)][col], decimalSeparator) !=
                p.sortDescending)
                best = r;
        std::swap(p.rows[size_t(j)], p.rows[size_t(best)]);
        if (p.pendingRow == j)
            p.pendingRow = best;
        else if (p.pendingRow == best)
            p.pendingRow = j;
    }
    // The next sort runs the other way, whichever column it is on.
    p.sortDescending = !p.sortDescending;
    p.modified = true;
}

namespace {

std::string int128Text(__int128 v)
{
    if (v == 0)
        return "0";
    const bool negative = v < 0;
    unsigned __int128 u = negative ? -(unsigned __int128)v : (unsigned __int128)v;
    std::string s;
    while (u) {
        s.insert(s.begin(), char('0' + int(u % 10)));
        u /= 10;
    }
    return negative ? "-" + s : s;
}

} // namespace

std::string updatePortfolioTotal(const Portfolio& p)
{
    __int128 paid = 0, now = 0;
    for (const Row& row : p.rows) {
        // Left out of both sums, as a paid value without a current one would look like a loss.
        if (row[ColValueNow] == kNotAvailable)
            continue;
        paid += wholeNumber(row[ColValuePaid]);
        now += wholeNumber(row[ColValueNow]);
    }
    // The division drops the fraction before 100 is subtracted: paid 300 and now 299 give 99 - 100
    // = -1.
    const __int128 profit = paid > 0 ? now * 100 / paid - 100 : 0;
    return "Total Paid " + int128Text(paid) + ", Now " + int128Text(now) + ", Profit " + int128Text(profit) + "%";
}

std::string portfolioNameProblem(std::string_view name)
{
    const std::string trimmed = trim(name);
    if (trimmed.empty())
        return "Please type a name for the portfolio.";
    // The cast matters where char is signed: bytes of non-ASCII letters would be negative and
    // count as below 0x20.
    const bool control =
        std::any_of(trimmed.begin(), trimmed.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7F; });
    if (control || trimmed.find('/') != std::string::npos || trimmed.find('\\') != std::string::npos ||
        trimmed.find("..") != std::string::npos)
        return "A portfolio name cannot contain \"/\", \"\\\", \"..\" or control characters, because it names the "
               "portfolio's file. Please choose another name.";
    return {};
}

} // namespace trendmill::portfolio
