/*
 * Helpers that fill, read and select in list boxes, and a watcher that turns clicks and selection
 * changes into calls of one handler. The list helpers that change something block the signals of
 * the list and its selection model, so a change made by the program does not reach
 * ListClickWatcher. The watcher filters the viewport's mouse events and holds back changes made
 * while the left button is down.
 */
#include "app/shell/ListBoxes.h"

#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStringList>

namespace trendmill {

void setListItems(QListWidget* list, const std::vector<std::string>& items)
{
    QStringList texts;
    texts.reserve(qsizetype(items.size()));
    for (const std::string& s : items)
        texts.append(QString::fromStdString(s));
    // The item model's signals stay on, so the view still follows the new rows.
    const QSignalBlocker block(list);
    const QSignalBlocker blockSelection(list->selectionModel());
    const bool updates = list->updatesEnabled();
    list->setUpdatesEnabled(false);
    list->clear();
    list->addItems(texts);
    list->setUpdatesEnabled(updates);
}

void setListItems(QListWidget* list, std::vector<std::string>& shown, std::vector<std::string>&& items)
{
    // An unchanged list is not refilled, only its selection and current item are cleared. The
    // count is compared too, in case the list was changed without updating shown.
    if (items == shown && list->count() == int(items.size())) {
        const QSignalBlocker block(list);
        const QSignalBlocker blockSelection(list->selectionModel());
        list->selectionModel()->clear();
        // With the selection model blocked the view does not hear of the change, so it is told to
        // repaint.
        list->viewport()->update();
        return;
    }
    shown = std::move(items);
    setListItems(list, shown);
}

int selectedRow(const QListWidget* list)
{
    // The current item can be unselected, for example after clearListSelection; then the first
    // selected item counts, or -1 if there is none.
    QListWidgetItem* current = list->currentItem();
    if (current && current->isSelected())
        return list->row(current);
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

std::string selectedText(const QListWidget* list)
{
    const int row = selectedRow(list);
    return row < 0 ? std::string() : list->item(row)->text().toStdString();
}

void selectRow(QListWidget* list, int row)
{
    const QSignalBlocker block(list);
    const QSignalBlocker blockSelection(list->selectionModel());
    // An index outside the list, such as -1, clears both selection and current item.
    if (row < 0 || row >= list->count()) {
        list->selectionModel()->clear();
        list->viewport()->update();
        return;
    }
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(list->item(row));
    list->viewport()->update();
}

void clearListSelection(QListWidget* list)
{
    const QSignalBlocker block(list);
    const QSignalBlocker blockSelection(list->selectionModel());
    list->clearSelection();
    list->viewport()->update();
}

void setComboIndex(QComboBox* combo, int index)
{
    // An index out of range leaves the combo as it is. Signals are not blocked here.
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

std::vector<std::string> listTexts(const QListWidget* list)
{
    std::vector<std::string> texts;
    texts.reserve(size_t(list->count()));
    for (int i = 0; i < list->count(); ++i)
        texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

std::vector<std::string> selectedTexts(const QListWidget* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

ListClickWatcher::ListClickWatcher(QListWidget* list, QObject* owner, std::function<void()> handler)
    : QObject(owner), m_list(list), m_handler(std::move(handler))
{
    // Mouse events of an item view arrive at its viewport, not at the list itself.
    list->viewport()->installEventFilter(this);
    connect(list, &QListWidget::itemSelectionChanged, this, &ListClickWatcher::selectionChanged);
}

void ListClickWatcher::selectionChanged()
{
    // A change by the mouse is handled when the button comes up, so that a
    // click on an item counts once, whether or not it changed the selection.
    if (m_pressed) {
        m_pending = true;
        return;
    }
    m_handler();
}

bool ListClickWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a double click comes as this event, so its release also finds m_pressed
    // set and can run the handler.
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton)
            return true; // a right click opens the popup menu and leaves the selection alone
        if (me->button() == Qt::LeftButton)
            m_pressed = true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !m_pressed)
            break;
        // A change the list still makes on the release itself (an extended
        // selection narrowing to the clicked item) calls the handler again.
        const bool run = m_pending || m_list->itemAt(me->position().toPoint()) != nullptr;
        // Both flags are reset before the handler runs; otherwise a selection change made inside
        // it would only be marked as pending. A release over empty space with no pending change
        // runs nothing.
        m_pressed = false;
        m_pending = false;
        if (run)
            m_handler();
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace trendmill
