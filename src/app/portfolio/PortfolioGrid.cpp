/*
 * Shows a portfolio in a QTableWidget and reports what the user does there as signals, leaving the
 * portfolio itself unchanged. Holding i, counted from 0, sits in table row i + 1, between a hidden
 * row 0 and a blank last row; the names appear in the vertical header. Columns are addressed by
 * table position, and m_columns, copied in showPortfolio, translates a position into the
 * portfolio's logical column. m_filling marks changes made by the code itself, so that the slots
 * do not report them as the user's. A dragged row or column is put back and only announced; a new
 * order shows after the next showPortfolio.
 */
#include "app/portfolio/PortfolioGrid.h"

#include "app/shell/ListBoxes.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace trendmill {

namespace pf = portfolio;

namespace {

constexpr int kRowHeight = 17; // 16 pixels and the grid line

// The columns the user types into.
bool isStoredColumn(int logical)
{
    return logical == pf::ColPricePaid || logical == pf::ColDateOfPurchase || logical == pf::ColNoHeld;
}

// The header row: each text word-wrapped inside its cell and centred, on two lines.
class WrappingHeader : public QHeaderView {
  public:
    explicit WrappingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        // Two text lines and one pixel, as in headerHeight: a font 15 high gives 31.
        s.setHeight(2 * fontMetrics().height() + 1);
        return s;
    }

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        // Without text the style draws just the background and border; the text follows below
        // because it has to wrap.
        opt.text.clear();
        // The style leaves the painter changed.
        painter->save();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
        const QString text = model()->headerData(logicalIndex, Qt::Horizontal).toString();
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->setFont(font());
        painter->drawText(rect.adjusted(1, 0, -1, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
};

// The in-place editor: Enter stores the text and commits the edit; Delete
// removes the whole row, also while a cell is being edited.
class CellEditor : public QStyledItemDelegate {
  public:
    explicit CellEditor(PortfolioGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

  protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The order counts: commitData puts the text in the table, which sends cellEdited,
                // before the editor closes and enterPressed goes out.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                Q_EMIT m_grid->enterPressed();
                return true;
            }
            if (key == Qt::Key_Delete) {
                // The typed text is dropped rather than committed, so no cellEdited is sent for a
                // row about to go.
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                Q_EMIT m_grid->deletePressed();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

  private:
    PortfolioGrid* m_grid;
};

} // namespace

PortfolioGrid::PortfolioGrid(QTableWidget* grid, QDateEdit* picker) : QObject(grid), m_grid(grid), m_picker(picker)
{
    m_grid->setColumnCount(pf::kColumnCount);
    m_grid->setItemDelegate(new CellEditor(this));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // These triggers open an editor only on cells with ItemIsEditable, which showRow gives to the
    // stored columns alone.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setWordWrap(false);

    // Replaced before the filters and signals are set up, since the table deletes the header it
    // had.
    m_header = new WrappingHeader(m_grid);
    m_grid->setHorizontalHeader(m_header);
    m_header->setSectionsMovable(true);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setHighlightSections(false);
    m_header->setMinimumSectionSize(4);
    m_header->setContextMenuPolicy(Qt::PreventContextMenu);
    m_header->show();

    m_names = m_grid->verticalHeader();
    m_names->setSectionsMovable(true);
    m_names->setSectionResizeMode(QHeaderView::Fixed);
    // Rows cannot be smaller than the minimum section size, so it has to lie below kRowHeight.
    m_names->setMinimumSectionSize(12);
    m_names->setDefaultSectionSize(kRowHeight);
    m_names->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_names->setHighlightSections(false);
    m_names->show();
    // The hidden column keeps table positions in step with the portfolio's column positions; the
    // vertical header shows the names instead.
    m_grid->setColumnHidden(pf::ColName, true);

    // The table's corner button has no public accessor, so it is looked up as a child and may be
    // null.
    m_corner = m_grid->findChild<QAbstractButton*>();
    if (m_corner) {
        m_corner->installEventFilter(this);
        // Needed for moves without a pressed button, which switch the cursor near the edge.
        m_corner->setMouseTracking(true);
    }

    m_grid->installEventFilter(this);
    // A scroll area's mouse, context menu and drag events arrive at its viewport, while the keys
    // go to the table itself, hence both kinds of filter.
    m_header->viewport()->installEventFilter(this);
    m_names->viewport()->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    m_grid->setAcceptDrops(true);
    m_grid->viewport()->setAcceptDrops(true);
    m_names->viewport()->setAcceptDrops(true);

    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (!m_filling)
            Q_EMIT cellSelected(row, logicalAtPosition(column));
    });
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Rows 1 to m_rows hold the holdings; changes in the hidden heading row or the blank one
        // are not reported.
        if (!m_filling && item->row() >= 1 && item->row() <= m_rows)
            Q_EMIT cellEdited(item->row(), logicalAtPosition(item->column()), item->text());
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (m_filling)
            return;
        // The table itself keeps its columns in place; the page moves the texts.
        m_filling = true;
        // Moving back sends sectionMoved again, which m_filling stops. A drag from 2 to 5 is
        // undone as 5 to 2 and then reported as columnMoved(2, 5).
        m_header->moveSection(to, from);
        m_filling = false;
        if (from >= 1 && to >= 1)
            Q_EMIT columnMoved(from, to);
    });
    connect(m_names, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (m_filling)
            return;
        m_filling = true;
        m_names->moveSection(to, from);
        m_filling = false;
        // A drop above the first holding counts as row 1, because row 0 is the hidden heading row.
        if (from >= 1)
            Q_EMIT rowMoved(from, std::max(1, to));
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int position, int, int width) {
        if (!m_filling && position >= 1)
            Q_EMIT columnResized(logicalAtPosition(position), width);
    });
    for (QScrollBar* bar : {m_grid->horizontalScrollBar(), m_grid->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_filling)
                Q_EMIT scrolled();
        });
}

int PortfolioGrid::logicalAtPosition(int tablePosition) const
{
    return m_columns.logicalAt(tablePosition);
}

int PortfolioGrid::headerHeight() const
{
    return 2 * m_grid->fontMetrics().height() + 1;
}

int PortfolioGrid::nameWidth() const
{
    return m_names->width();
}

void PortfolioGrid::setNameWidth(int width)
{
    // At least four pixels, the strip that cornerEvent takes for resizing, so a column dragged
    // shut can be opened again.
    m_names->setFixedWidth(std::max(4, width));
    m_grid->setColumnWidth(pf::ColName, std::max(4, width));
}

void PortfolioGrid::showPortfolio(const pf::Portfolio& p)
{
    // Kept because changing the row count can move the current cell; it is set again at the end.
    const int row = m_grid->currentRow(), column = m_grid->currentColumn();
    m_filling = true;
    // Copied before any cell is filled, as logicalAtPosition reads it for the widths and the
    // editable flags.
    m_columns = p.columns;
    m_rows = p.rowCount();
    // Three holdings make five rows: 0 for the headings, 1 to 3 for the holdings, 4 blank.
    m_grid->setRowCount(m_rows + 2);
    const auto headers = p.columns.headerRow();
    QStringList labels;
    for (const std::string& h : headers)
        labels << QString::fromStdString(h);
    m_grid->setHorizontalHeaderLabels(labels);
    for (int c = 0; c < pf::kColumnCount; ++c) {
        QTableWidgetItem* cell = m_grid->item(0, c);
        if (!cell) {
            cell = new QTableWidgetItem;
            m_grid->setItem(0, c, cell);
        }
        cell->setText(labels[c]);
        cell->setFlags(Qt::ItemIsEnabled);
        if (c >= 1)
            m_grid->setColumnWidth(c, p.columns.width[size_t(logicalAtPosition(c))]);
    }
    setNameWidth(p.columns.width[pf::ColName]);
    m_grid->setRowHidden(0, true);
    // One label per table row, so the heading and the empty text at the end are needed to keep the
    // names beside their rows.
    QStringList names{labels[0]};
    for (int r = 0; r < m_rows; ++r) {
        showRow(p, r);
        names << QString::fromStdString(p.rows[size_t(r)][pf::ColName]);
    }
    names << QString();
    for (int c = 0; c < pf::kColumnCount; ++c) {
        QTableWidgetItem* cell = m_grid->item(m_rows + 1, c);
        if (!cell) {
            cell = new QTableWidgetItem;
            m_grid->setItem(m_rows + 1, c, cell);
        }
        cell->setText(QString());
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    m_grid->setVerticalHeaderLabels(names);
    m_header->setFixedHeight(headerHeight());
    // The row is limited to the blank last one: with row 5 current and two holdings left, row 3
    // becomes current.
    if (row >= 1 && column >= 0)
        m_grid->setCurrentCell(std::min(row, m_rows + 1), column);
    m_filling = false;
}

void PortfolioGrid::showRow(const pf::Portfolio& p, int row)
{
    // The earlier value is put back at the end, not false, because showPortfolio calls this while
    // it is still filling.
    const bool filling = m_filling;
    m_filling = true;
    const auto cells = p.columns.inTableOrder(p.rows[size_t(row)]);
    for (int c = 0; c < pf::kColumnCount; ++c) {
        QTableWidgetItem* cell = m_grid->item(row + 1, c);
        if (!cell) {
            cell = new QTableWidgetItem;
            m_grid->setItem(row + 1, c, cell);
        }
        cell->setText(QString::fromStdString(cells[size_t(c)]));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (isStoredColumn(logicalAtPosition(c)))
            flags |= Qt::ItemIsEditable;
        cell->setFlags(flags);
    }
    // A newly added row may have no header item yet while showPortfolio fills it; the labels are
    // set there afterwards.
    if (QTableWidgetItem* name = m_grid->verticalHeaderItem(row + 1))
        name->setText(QString::fromStdString(p.rows[size_t(row)][pf::ColName]));
    m_filling = filling;
}

int PortfolioGrid::currentRow() const
{
    return m_grid->currentRow();
}

int PortfolioGrid::currentLogicalColumn() const
{
    return logicalAtPosition(m_grid->currentColumn());
}

void PortfolioGrid::selectCell(int tableRow, int tablePosition)
{
    m_filling = true;
    m_grid->setCurrentCell(tableRow, tablePosition);
    m_filling = false;
}

void PortfolioGrid::scrollToBottom()
{
    m_filling = true;
    m_grid->scrollToBottom();
    m_filling = false;
}

void PortfolioGrid::placeDatePicker()
{
    const int row = m_grid->currentRow();
    const int column = m_columns.position[pf::ColDateOfPurchase];
    const QRect cell = m_grid->visualRect(m_grid->model()->index(row, column));
    // The picker hides when the current row is no holding or its date cell is scrolled out of
    // view.
    if (row < 1 || row > m_rows || !cell.isValid() || !m_grid->viewport()->rect().intersects(cell)) {
        m_picker->hide();
        return;
    }
    // mapTo needs the picker's parent to be an ancestor of the viewport.
    const QPoint at = m_grid->viewport()->mapTo(m_picker->parentWidget(), cell.topLeft());
    // Centred on the cell: a cell 16 high and a picker 22 high put it 3 pixels above the cell's
    // top.
    m_picker->move(at.x(), at.y() + (cell.height() - m_picker->height()) / 2);
    m_picker->show();
    m_picker->raise();
}

void PortfolioGrid::hideDatePicker()
{
    m_picker->hide();
}

bool PortfolioGrid::datePickerShown() const
{
    return m_picker->isVisible();
}

bool PortfolioGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid)
        return keyEvent(event) || QObject::eventFilter(watched, event);
    if (watched == m_corner)
        return cornerEvent(event);
    if (watched == m_header->viewport()) {
        // The result is always false, so the header goes on with its own dragging and resizing.
        headerEvent(event);
        return false;
    }
    if (watched == m_names->viewport() || watched == m_grid->viewport()) {
        if (dropEvent(watched, event))
            return true;
        // The share lists' popup menu opens on a holding's row only.
        if (event->type() == QEvent::ContextMenu && (currentRow() < 1 || currentRow() > m_rows))
            return true;
        // Makes the row current on the press, so that the context menu test above finds a holding
        // when the menu event follows.
        if (watched == m_names->viewport() && event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            const int row = m_names->logicalIndexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (row >= 1 && row <= m_rows) {
                m_grid->setCurrentCell(row, std::max(1, m_grid->currentColumn()));
                Q_EMIT rowPressed(row);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

bool PortfolioGrid::keyEvent(QEvent* event)
{
    // With an editor open the keys go to the editor instead, where CellEditor sends the same
    // signals.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Q_EMIT enterPressed();
        return true;
    }
    if (key == Qt::Key_Delete) {
        Q_EMIT deletePressed();
        return true;
    }
    return false;
}

bool PortfolioGrid::cornerEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(m_corner);
        QStyleOptionHeader opt;
        opt.initFrom(m_corner);
        opt.rect = m_corner->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        painter.save();
        m_corner->style()->drawControl(QStyle::CE_Header, &opt, &painter, m_corner);
        painter.restore();
        painter.setPen(m_corner->palette().color(QPalette::ButtonText));
        painter.setFont(m_grid->font());
        painter.drawText(opt.rect.adjusted(1, 0, -1, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromLatin1(pf::kHeaderTexts[pf::ColName]));
        return true;
    }
    case QEvent::MouseMove: {
        const auto* me = static_cast<QMouseEvent*>(event);
        const int x = int(me->position().x());
        if (m_resizingName)
            setNameWidth(x);
        else
            m_corner->setCursor(x >= m_corner->width() - 4 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* me = static_cast<QMouseEvent*>(event);
        Q_EMIT headerPressed();
        // On a corner 60 wide, a left press right of x = 55 starts a resize.
        m_resizingName = me->button() == Qt::LeftButton && me->position().x() > m_corner->width() - 5;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (m_resizingName) {
            m_resizingName = false;
            // Sent once when the drag ends, unlike the other columns, which report while they are
            // being resized.
            Q_EMIT columnResized(pf::ColName, nameWidth());
        }
        Q_EMIT headerReleased(pf::ColName, me->button() == Qt::RightButton);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

bool PortfolioGrid::headerEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        Q_EMIT headerPressed();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        const int position = m_header->logicalIndexAt(me->position().toPoint());
        // Past the last section logicalIndexAt gives -1, which is passed on as it is.
        Q_EMIT headerReleased(position >= 0 ? logicalAtPosition(position) : -1, me->button() == Qt::RightButton);
    }
    return false;
}

void PortfolioGrid::setDropAllowed(std::function<bool()> allowed)
{
    m_dropAllowed = std::move(allowed);
}

bool PortfolioGrid::dropEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop)
        return false;
    auto* de = static_cast<QDropEvent*>(event);
    const bool acceptable =
        de->mimeData()->hasFormat(QString::fromLatin1(kShareMimeType)) && (!m_dropAllowed || m_dropAllowed());
    if (!acceptable) {
        // Refused, yet still reported as handled, so that the table's own drag code does not get
        // the event.
        de->ignore();
        return true;
    }
    de->setDropAction(Qt::CopyAction);
    // Enter and move have to be accepted as well, or Qt does not deliver the drop.
    de->accept();
    if (t == QEvent::Drop) {
        const bool onName = watched == m_names->viewport();
        const QPoint at = de->position().toPoint();
        // Both calls give a table row, so the first holding is 1; -1 stands for a drop below the
        // last row.
        const int row = onName ? m_names->logicalIndexAt(at) : m_grid->rowAt(at.y());
        Q_EMIT shareDropped(row, onName);
    }
    return true;
}

} // namespace trendmill
