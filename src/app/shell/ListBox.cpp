/*
 * Gives the list's viewport a bottom margin as high as the leftover part of a row, and works it
 * out again on each resize, font change or style change.
 */
#include "app/shell/ListBox.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace trendmill {

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The space below the last whole row looks like the rest of the list.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

int ListBox::rowHeight() const
{
    if (count() > 0) {
        const int row = sizeHintForRow(0);
        if (row > 0)
            return row;
    }
    if (m_emptyRowHeight <= 0) {
        // Measured on a list of the same kind with one item.
        QListWidget probe;
        probe.setFont(font());
        probe.addItem(QStringLiteral("Xg"));
        // At least 1, because visibleRows and fitWholeRows divide by it.
        m_emptyRowHeight = std::max(1, probe.sizeHintForRow(0));
    }
    return m_emptyRowHeight;
}

int ListBox::visibleRows() const
{
    return viewport()->height() / rowHeight();
}

void ListBox::fitWholeRows()
{
    int inner = height() - 2 * frameWidth();
    if (horizontalScrollBar()->isVisible())
        inner -= horizontalScrollBar()->height();
    const int row = rowHeight();
    // With 385 pixels inside and rows of 16, 24 rows fit and 1 pixel becomes margin. A box lower
    // than one row gets no margin.
    const int rest = inner >= row ? inner % row : 0;
    // A new margin resizes the viewport, which leads back here through resizeEvent; the comparison
    // ends that loop.
    if (viewportMargins().bottom() != rest)
        setViewportMargins(0, 0, 0, rest);
}

void ListBox::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    fitWholeRows();
}

void ListBox::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Must be dropped before the refit, which may read it.
        m_emptyRowHeight = 0;
        fitWholeRows();
    }
}

} // namespace trendmill
