#pragma once

#include "portfolio/Portfolio.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QAbstractButton;
class QDateEdit;
class QEvent;
class QHeaderView;
class QTableWidget;

namespace trendmill {

// The portfolio table grdPortfolio as the user sees and handles it. The
// QTableWidget keeps the table's own coordinates: row 0 is the header row
// (its cells hold the header texts), rows 1 to N the holdings, row N + 1 the
// blank new-entry row; column 0 is the name column, columns 1 to 9 the other
// table positions. On screen the header row is the table's word-wrapped
// two-line header, which stays at the top, and the name column is the row
// header, which stays at the left while the other columns scroll; its corner
// shows "Name of Share". Rows are moved by dragging their names, columns by
// dragging their headers; the name column is widened at the right edge of its
// corner.
//
// The grid shows a portfolio and reports what the user does; the page decides
// what it means.
class PortfolioGrid : public QObject {
    Q_OBJECT
  public:
    PortfolioGrid(QTableWidget* grid, QDateEdit* picker);

    QTableWidget* table() const { return m_grid; }

    // Shows every row, the header texts at their positions and the widths.
    void showPortfolio(const portfolio::Portfolio& p);
    // Shows the texts of one holding (0-based) again.
    void showRow(const portfolio::Portfolio& p, int row);
    // The selected table row (1..N a holding), or -1.
    int currentRow() const;
    // The logical column of the selected cell, or -1.
    int currentLogicalColumn() const;
    // Selects a cell without reporting it as the user's choice.
    void selectCell(int tableRow, int tablePosition);
    // Scrolls so that the last rows show.
    void scrollToBottom();

    // The date picker over the Date of Purchase cell of the selected row.
    void placeDatePicker();
    void hideDatePicker();
    bool datePickerShown() const;

    // The height of the header row: two lines of text and a pixel.
    int headerHeight() const;
    // Whether a share dragged from the all-shares list may be dropped now.
    void setDropAllowed(std::function<bool()> allowed);

  Q_SIGNALS:
    // The user selected a cell (table row, logical column).
    void cellSelected(int tableRow, int logicalColumn);
    // The user changed the text of a cell.
    void cellEdited(int tableRow, int logicalColumn, const QString& text);
    void enterPressed();
    void deletePressed();
    // Rows dragged (table rows 1..N+1), columns dragged (table positions 1..9).
    void rowMoved(int fromRow, int toRow);
    void columnMoved(int fromPosition, int toPosition);
    // A column's width changed (logical column, pixels).
    void columnResized(int logicalColumn, int width);
    // Mouse on the header row: pressed, and released over a cell (logical column).
    void headerPressed();
    void headerReleased(int logicalColumn, bool rightButton);
    // A share dragged from the all-shares list was dropped on a table row,
    // onName: on its name cell.
    void shareDropped(int tableRow, bool onName);
    // The view scrolled.
    void scrolled();
    // A right-button press on a holding's row (before the popup menu).
    void rowPressed(int tableRow);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool keyEvent(QEvent* event);
    bool cornerEvent(QEvent* event);
    bool headerEvent(QEvent* event);
    bool dropEvent(QObject* watched, QEvent* event);
    int logicalAtPosition(int tablePosition) const;
    void setNameWidth(int width);
    int nameWidth() const;

    QTableWidget* m_grid;
    QDateEdit* m_picker;
    QHeaderView* m_header = nullptr;
    QHeaderView* m_names = nullptr;
    QAbstractButton* m_corner = nullptr;
    portfolio::ColumnLayout m_columns;
    int m_rows = 0; // holdings shown
    bool m_filling = false;
    bool m_resizingName = false;
    std::function<bool()> m_dropAllowed;
};

} // namespace trendmill
