// The all-shares list: search, popup menu, clipboard and dragging to the portfolio.
#include "app/portfolio/PortfolioPage.h"
#include "app/screening/TTabListBox.h"
#include "app/shell/ClickGate.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/PageControl.h"
#include "app/shell/TForm1.h"
#include "common/Text.h"
#include "screening/Selection.h"
#include "screening/Similarity.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

namespace trendmill {

void TForm1::connectShareLists()
{
    // Clicks in the all-shares list; the gate is consulted inside.
    m_allSharesClicks = new ListClickWatcher(lstAllShares, nullptr, [this] { lstAllSharesClick(lstAllShares); });
    // textChanged also fires when code sets the text, so a search can start without typing.
    connect(edtSearch, &QLineEdit::textChanged, this, &TForm1::edtSearchChange);
    lstAllShares->viewport()->installEventFilter(this);

    // PopupMenu1 on every share list and the portfolio grid; its shortcuts
    // work while one of them has the focus.
    QList<QWidget*> owners = {lstAllShares};
    // The pages are asked for their lists here, so m_pages has to be filled before this call.
    for (const std::unique_ptr<Page>& page : m_pages)
        owners += page->shareLists();
    // With this context a shortcut fires just for a focused widget that holds the action, which is
    // why the actions are also added to each owner below.
    for (QAction* a : PopupMenu1->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
    for (QWidget* w : owners) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area Qt gives the position relative to the viewport, not the outer widget.
        // Mapping it from the widget would shift the menu by the frame and any headers.
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& at) {
            auto* view = qobject_cast<QAbstractScrollArea*>(w);
            showListPopup(w, (view ? view->viewport() : w)->mapToGlobal(at));
        });
        w->addActions(PopupMenu1->actions());
    }
    connect(Copytoclipboard1, &QAction::triggered, this, &TForm1::Copytoclipboard1Click);
}

void TForm1::edtSearchChange()
{
    if (!m_state->currentShare().selected)
        return;
    // A search without a usable hit, meaning a negative index or a score of 0 or less, leaves the
    // present selection alone.
    const SearchHit hit = searchList(edtSearch->text().toStdString(), m_allShares);
    if (hit.index < 0 || hit.score <= 0)
        return;
    selectRow(lstAllShares, hit.index);
    // The click handler is called directly, with the search box passed as the control it came
    // from.
    lstAllSharesClick(edtSearch);
}

void TForm1::showListPopup(QWidget* control, QPoint globalPos)
{
    if (!m_listPopupMayOpen)
        return;
    // exec() blocks until the menu closes, so an action chosen in it finds the list it was opened
    // on here. Cleared afterwards, so that a shortcut used later goes by the focus instead.
    m_popupControl = control;
    PopupMenu1->exec(globalPos);
    m_popupControl = nullptr;
}

void TForm1::Copytoclipboard1Click()
{
    QWidget* control = m_popupControl ? m_popupControl.data() : QApplication::focusWidget();
    // The focus may be on a child of the list or grid, so the search climbs through the parents
    // until it meets one of them. If it meets neither, the clipboard keeps its content.
    for (; control; control = control->parentWidget()) {
        if (control == m_portfolio->grdPortfolio) {
            const QTableWidget* grid = m_portfolio->grdPortfolio;
            // Column 0 of the current row is copied, whichever cell of that row is current.
            const QTableWidgetItem* cell = grid->currentRow() >= 0 ? grid->item(grid->currentRow(), 0) : nullptr;
            if (cell)
                QGuiApplication::clipboard()->setText(QString::fromStdString(trimRight(cell->text().toStdString())));
            return;
        }
        if (auto* list = qobject_cast<QListWidget*>(control)) {
            if (selectedRow(list) < 0)
                return;
            const std::string item = selectedText(list);
            // Lines of a TTabListBox are built differently from plain name lists, so they have
            // their own conversion to clipboard text.
            const std::string text =
                qobject_cast<TTabListBox*>(list) ? clipboardTextOfMoversItem(item) : clipboardTextOfName(item);
            QGuiApplication::clipboard()->setText(QString::fromStdString(text));
            return;
        }
    }
}

bool TForm1::allSharesDragMayStart(QPoint pos) const
{
    if (m_gate->helpMode() || PageControl2->currentPage() != m_portfolio->page)
        return false;
    // The event filter sees the press before the list does, so the selection may still be the old
    // one. The row under the pointer therefore counts first, and the selected row stands in when
    // the pointer is below the last line.
    const QModelIndex at = lstAllShares->indexAt(pos);
    const int row = at.isValid() ? at.row() : selectedRow(lstAllShares);
    // Row 0 cannot be dragged, and neither can an empty selection, for which selectedRow is
    // negative.
    return row > 0;
}

bool TForm1::allSharesMouseEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A press merely arms the drag and notes where it began. Returning false lets the list
        // select the row as usual.
        m_dragArmed = me->button() == Qt::LeftButton && allSharesDragMayStart(me->position().toPoint());
        m_dragStart = me->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!m_dragArmed || !(me->buttons() & Qt::LeftButton))
            return false;
        // The distance is the sum of both directions: with a start distance of 10, a move of 6
        // across and 3 down is still a click, while 6 and 4 starts the drag.
        if ((me->position().toPoint() - m_dragStart).manhattanLength() < QApplication::startDragDistance())
            return false;
        // Disarmed before exec(), which runs its own event loop and may consume the release. One
        // press thus starts one drag at most.
        m_dragArmed = false;
        // By now the list has handled the press, so the selection names the dragged row. It is
        // checked again because it may have changed since.
        const int row = selectedRow(lstAllShares);
        if (row <= 0)
            return false;
        const QString name = lstAllShares->item(row)->text();
        auto* mime = new QMimeData;
        // The name travels both as plain text and as UTF-8 bytes under the share type, so a drop
        // target can tell a share from ordinary text.
        mime->setText(name);
        mime->setData(QString::fromLatin1(kShareMimeType), name.toUtf8());
        auto* drag = new QDrag(lstAllShares);
        // The drag takes ownership of the mime data, and Qt disposes of the drag object itself.
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragArmed = false;
        return false;
    default:
        return false;
    }
}

} // namespace trendmill
