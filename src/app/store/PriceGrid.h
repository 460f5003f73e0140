#pragma once

#include "common/Clock.h"

#include <QObject>
#include <QString>

#include <optional>

class QLabel;
class QLocale;
class QMenu;
class QTableWidget;

namespace trendmill {

class Controls;
class WindowState;

// The price grid `grdPrice` above the graph: one column per price of the
// current share (row 0 the day's date, row 1 the price), the title above the
// graph, typing over a price, and the grid's popup menu (Insert day, Edit date).
// It follows the current share (currentShareChanged); a typed price is told
// with currentShareChanged, pricesChanged and modifiedChanged.
class PriceGrid : public QObject {
    Q_OBJECT
  public:
    PriceGrid(WindowState& state, const Controls& controls);

    // Rebuilds the grid and the title for the current share; the latest day
    // becomes the current column.
    void populatePriceGrid();
    // Empties both rows and disables the grid (no current share).
    void clear();
    // Fills the columns in view (the grid scrolled or was resized).
    void grdPriceTopLeftChanged();

    // A price typed into column `column` and confirmed with Enter.
    void priceTyped(int column, const QString& text);
    // "Insert day" and "Edit date" of the popup menu.
    void Addday1Click();
    void Editday1Click();

  private:
    void fillVisibleColumns();
    // Column widths for the grid's present width: whole columns fill it.
    void fitColumns();
    void setCell(int row, int column, const QString& text);
    // Asks for a date; nothing when the answer is empty, cancelled or not a date
    // (which is reported).
    std::optional<CivilDate> askDate(const char* caption, const char* prompt);
    // After a change of the current share's market.
    void marketChanged();

    WindowState& m_state;
    QTableWidget* m_grid = nullptr;
    QLabel* m_title = nullptr;
    QMenu* m_popup = nullptr;
};

// A date typed in the locale's short date form; a two-digit year stands for
// the year within 50 years of `currentYear`. Nothing when it is not a date.
std::optional<CivilDate> parseShortDate(const QString& text, const QLocale& locale, int currentYear);

} // namespace trendmill
