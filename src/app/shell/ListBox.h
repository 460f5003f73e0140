#pragma once

#include <QListWidget>

namespace trendmill {

// The window's list box: it shows whole rows only. When its height does not
// hold a whole number of rows, the part of a row that is left over stays
// empty below the last row instead of showing a row cut in half; the box
// itself keeps the size the layout gives it.
class ListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit ListBox(QWidget* parent = nullptr);

    // The height of one row (all rows are alike).
    int rowHeight() const;
    // How many rows show at once.
    int visibleRows() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void fitWholeRows();

    mutable int m_emptyRowHeight = 0; // the row height measured while the list was empty
};

} // namespace trendmill
