/*
 * Shows the prices of the current share as a two-row table and turns typing and menu commands into
 * edits of the store. A change of share reaches populatePriceGrid, which sets up the columns, goes
 * to the latest one and fills only those in view; scrolling fills the rest as they appear. Edits
 * never write to the cells: they call the store's edit functions, and the outcome decides between
 * an error message, nothing, or signals and a rebuild. The cells are therefore always a copy of
 * what the store holds, and the store has to change before the grid is rebuilt.
 */
#include "app/store/PriceGrid.h"

#include "app/shell/LayoutBuilder.h"
#include "app/shell/Locale.h"
#include "app/shell/WindowState.h"
#include "store/ShareEditing.h"

#include <QAction>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace trendmill {

namespace {

constexpr int kDateRow = 0;
constexpr int kPriceRow = 1;

// The editor of a price cell. The typed text is stored only when Enter is
// pressed; leaving the cell otherwise keeps the stored price.
class PriceEditDelegate : public QStyledItemDelegate {
  public:
    explicit PriceEditDelegate(PriceGrid* grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The column being edited is remembered with its editor.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The event filter receives only the editor widget, not the model index, so the column
        // travels as a property of the widget.
        editor->setProperty("priceColumn", index.column());
        return editor;
    }

    // Left empty on purpose: the base class would write the typed text into the cell, which would
    // then show a price the store does not hold.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override
    {
        // The cell shows the stored price; Enter stores the typed one (below).
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Column and text are copied out before the editor is closed, because priceTyped
                // can rebuild the whole grid and the editor must not be needed by then. Returning
                // true swallows Enter, so the base class does not handle it a second time; other
                // keys, such as Escape and Tab, still go to the base class.
                const int column = editor->property("priceColumn").toInt();
                const QString text = editor->text();
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_grid->priceTyped(column, text);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

  private:
    PriceGrid* m_grid;
};

CivilDate civilOf(const QDate& d)
{
    return {d.year(), d.month(), d.day()};
}

} // namespace

// The locale's own format decides the path. A format with "yyyy", or with no "yy" at all, is
// parsed once as it stands; "yyyy" is tested first because it also contains "yy". Only a two-digit
// format goes on to the century handling below.
std::optional<CivilDate> parseShortDate(const QString& text, const QLocale& locale, int currentYear)
{
    const QString typed = text.trimmed();
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    if (format.contains(QLatin1String("yyyy")) || !format.contains(QLatin1String("yy"))) {
        const QDate d = locale.toDate(typed, format);
        return d.isValid() ? std::optional(civilOf(d)) : std::nullopt;
    }
    // A short form with a two-digit year: two digits take the nearest
    // century, four digits are read as they stand.
    const QDate two = locale.toDate(typed, format);
    if (two.isValid()) {
        CivilDate c = civilOf(two);
        // Only the last two digits of the parsed year are used, so the century that Qt assumed
        // does not matter.
        c.year = expandTwoDigitYear(two.year() % 100, currentYear);
        // A change of century can remove 29 February: 2000 has that day, 1900 and 2100 do not. The
        // day is checked again for the final year.
        if (c.day <= daysInMonth(c.year, c.month))
            return c;
        return std::nullopt;
    }
    QString fourDigits = format;
    fourDigits.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QDate four = locale.toDate(typed, fourDigits);
    return four.isValid() ? std::optional(civilOf(four)) : std::nullopt;
}

PriceGrid::PriceGrid(WindowState& state, const Controls& c) : QObject(nullptr), m_state(state)
{
    c.bind(m_grid, "grdPrice");
    c.bind(m_title, "lblGraphTitle");
    m_popup = c.menu(QStringLiteral("popupEditPrice"));
    QAction* insertDay = c.action(QStringLiteral("Addday1"));
    QAction* editDate = c.action(QStringLiteral("Editday1"));

    // setItemDelegate does not take ownership, so the delegate is given the grid as its parent and
    // is deleted with it.
    m_grid->setItemDelegate(new PriceEditDelegate(this, m_grid));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers apply to the whole table, but only price cells open an editor, since setCell
    // leaves the editable flag off the date cells.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setEnabled(false);
    // Tab leaves the grid (the arrows move between days), and the cursor
    // stays on the prices: the date row is a heading.
    m_grid->setTabKeyNavigation(false);
    // Moving the current cell fires this handler again, this time with the price row, so the test
    // fails and the recursion ends after one step. The column is kept. An invalid index, as when
    // the columns are removed, is ignored.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && current.row() == kDateRow)
            m_grid->setCurrentCell(kPriceRow, current.column());
    });

    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &PriceGrid::grdPriceTopLeftChanged);

    // The popup menu opens on the grid; its shortcuts work while the grid has the focus.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, hence the mapping through the viewport and not
    // through the grid.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (m_state.currentShare().selected)
            m_popup->exec(m_grid->viewport()->mapToGlobal(at));
    });
    for (QAction* a : {insertDay, editDate}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        m_grid->addAction(a);
    }
    connect(insertDay, &QAction::triggered, this, &PriceGrid::Addday1Click);
    connect(editDate, &QAction::triggered, this, &PriceGrid::Editday1Click);
    connect(&m_state, &WindowState::currentShareChanged, this, &PriceGrid::populatePriceGrid);
}

void PriceGrid::clear()
{
    m_grid->clearContents();
    m_grid->setColumnCount(0);
    m_grid->setEnabled(false);
    m_title->clear();
}

void PriceGrid::populatePriceGrid()
{
    // A share that is found but not selected is still shown, with the grid disabled.
    const CurrentShare& cur = m_state.currentShare();
    const MarketStore& store = m_state.store();
    const ShareRef share{cur.slot, cur.position};
    if (!share.found()) {
        clear();
        return;
    }
    const int columns = priceGridColumnCount(store, share);
    m_grid->setEnabled(cur.selected);
    // Only the columns in view hold texts; they are filled afresh.
    m_grid->clearContents();
    // Going through zero columns discards the old sections, so the extra width that fitColumns
    // gave to the former last column does not stay on a column in the middle. fitColumns must come
    // after the new count, because it widens the last column.
    m_grid->setColumnCount(0);
    m_grid->setColumnCount(columns);
    fitColumns();
    m_title->setText(QString::fromStdString(priceGridPlainTitle(store, share, cur.name, localeDecimalSeparator())));
    if (columns > 0) {
        m_grid->setCurrentCell(kPriceRow, columns - 1);
        m_grid->scrollTo(m_grid->model()->index(kPriceRow, columns - 1));
    }
    // Scrolling above may already have filled the view through the scroll bar's signal, but that
    // signal is not sent when the bar does not move, as with few columns. This call covers that
    // case; filling twice does no harm.
    fillVisibleColumns();
}

void PriceGrid::fitColumns()
{
    // Columns as wide as a date with the cell's margins, widened so that
    // whole columns fill the grid: scrolled to the latest day (or to any
    // column), no column is cut at the left edge. The latest column takes the
    // few pixels that do not divide.
    const int textMargin = m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1;
    const int least = m_grid->fontMetrics().horizontalAdvance(QStringLiteral("22-Dec-22")) + 2 * textMargin + 5;
    const int view = m_grid->width() - 2 * m_grid->frameWidth();
    const int n = std::max(1, view / least);
    // Example: with least 70 and view 500, n is 7 and width is 71; seven columns take 497, so the
    // last one gets 74. When the view is narrower than one column, n is held at 1 and width stays
    // at least. The remainder would then be negative, so the last column is not resized.
    const int width = std::max(least, view / n);
    QHeaderView* header = m_grid->horizontalHeader();
    header->setDefaultSectionSize(width);
    const int columns = m_grid->columnCount();
    if (columns > 0 && view >= least)
        header->resizeSection(columns - 1, width + view - n * width);
}

void PriceGrid::grdPriceTopLeftChanged()
{
    if (m_state.currentShare().selected)
        fillVisibleColumns();
}

// Work is limited to the columns in view, so a share with a long history costs no more than a
// screenful. Cells never scrolled into view have no item at all.
void PriceGrid::fillVisibleColumns()
{
    const int columns = m_grid->columnCount();
    if (columns == 0)
        return;
    int first = m_grid->columnAt(0);
    // columnAt gives -1 where there is no column, as when the columns end before the right edge;
    // the range then runs to the last column.
    int last = m_grid->columnAt(m_grid->viewport()->width() - 1);
    if (first < 0)
        first = 0;
    if (last < 0 || last >= columns)
        last = columns - 1;
    const CurrentShare& cur = m_state.currentShare();
    const MarketStore& store = m_state.store();
    const ShareRef share{cur.slot, cur.position};
    const char sep = localeDecimalSeparator();
    for (int c = first; c <= last; ++c) {
        setCell(kDateRow, c, QString::fromStdString(priceGridDateText(store, share, c)));
        setCell(kPriceRow, c, QString::fromStdString(priceGridPriceText(store, share, c, sep)));
    }
}

// An item is created on first use and belongs to the table after setItem; later calls change only
// its text, so flags and colours are set once.
void PriceGrid::setCell(int row, int column, const QString& text)
{
    QTableWidgetItem* item = m_grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        if (row == kDateRow) {
            // The date row is fixed: not edited, shown like a header.
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(m_grid->palette().button());
            item->setForeground(m_grid->palette().buttonText());
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        }
        m_grid->setItem(row, column, item);
    }
    item->setText(text);
}

// Both callers check the outcome first, so this runs only when the store did change. The full
// rebuild asks the store again for the number of columns, and the latest day becomes current.
void PriceGrid::marketChanged()
{
    Q_EMIT m_state.modifiedChanged();
    populatePriceGrid();
}

void PriceGrid::priceTyped(int column, const QString& text)
{
    CurrentShare& cur = m_state.currentShare();
    if (!cur.selected)
        return;
    const EditOutcome out = storeTypedPrice(m_state.store(), {cur.slot, cur.position}, column, text.toStdString(),
                                            localeDecimalSeparator());
    // A refused edit carries a message for the user; an accepted one that changed nothing ends
    // silently, without marking anything as modified or causing a rebuild.
    if (out.refused()) {
        m_state.prompts().showError(out.error);
        return;
    }
    if (!out.changed)
        return;
    // The grid and the graph show the share afresh, the lists that depend on
    // prices are rebuilt.
    Q_EMIT m_state.modifiedChanged();
    // The grid has no direct call to populatePriceGrid here because it is connected to this signal
    // itself. The rebuild also moves the cursor back to the latest day.
    Q_EMIT m_state.currentShareChanged();
    Q_EMIT m_state.pricesChanged();
}

// Callers cannot tell a cancelled dialog from a bad date and need not: the error has been shown by
// the time this returns, so they simply stop.
std::optional<CivilDate> PriceGrid::askDate(const char* caption, const char* prompt)
{
    const std::optional<std::string> answer = m_state.prompts().inputBox(caption, prompt, "");
    if (!answer || answer->empty())
        return std::nullopt;
    const std::optional<CivilDate> date =
        parseShortDate(QString::fromStdString(*answer), QLocale(), m_state.clock().today().year);
    if (!date)
        m_state.prompts().showError("'" + *answer + "' is not a valid date");
    return date;
}

void PriceGrid::Addday1Click()
{
    const CurrentShare& cur = m_state.currentShare();
    if (!cur.selected || cur.slot < 0)
        return;
    const std::optional<CivilDate> date = askDate("Insert price", "Date for new price:");
    if (!date)
        return;
    // Only the slot is passed, not the position of the share, unlike in Editday1Click, which edits
    // a column of one share.
    const EditOutcome out = insertDay(m_state.store(), cur.slot, *date);
    if (out.refused())
        m_state.prompts().showError(out.error);
    else if (out.changed)
        marketChanged();
}

void PriceGrid::Editday1Click()
{
    const CurrentShare& cur = m_state.currentShare();
    // The column is read before the dialog opens, so the edit applies to the day that was current
    // when the command was given. It is -1 when no cell is current.
    const int column = m_grid->currentColumn();
    if (!cur.selected || column < 0)
        return;
    const std::optional<CivilDate> date = askDate("Edit date", "New date:");
    if (!date)
        return;
    const EditOutcome out = editDate(m_state.store(), {cur.slot, cur.position}, column, *date);
    if (out.refused())
        m_state.prompts().showError(out.error);
    else if (out.changed)
        marketChanged();
}

} // namespace trendmill
