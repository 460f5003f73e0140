#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QListWidget;

namespace trendmill {

// Helpers shared by every list box of shares. The list boxes never sort
// themselves with Qt's order: they show the items in the order the core
// builders give them (the program's list collation).

// A share dragged from the all-shares list carries its display name under
// this type (and as text); the portfolio table accepts drops of it.
inline constexpr const char* kShareMimeType = "application/x-trendmill-share";

// Replaces the items of a list in one go, with no selection and no signals.
void setListItems(QListWidget* list, const std::vector<std::string>& items);
// The same for a list whose items are kept in `shown`: when the new items are
// the ones shown already, only the selection is cleared (a rebuild that
// changes nothing costs next to nothing and keeps the list's scroll position).
void setListItems(QListWidget* list, std::vector<std::string>& shown, std::vector<std::string>&& items);

// The selected item's row (the focused one when it is selected), or -1.
int selectedRow(const QListWidget* list);
// The text of that item, or "".
std::string selectedText(const QListWidget* list);
// Selects a row (-1: none) and brings it into view, with no signals.
void selectRow(QListWidget* list, int row);
// Clears the selection, with no signals.
void clearListSelection(QListWidget* list);
// Chooses an entry of a combo box; an index out of its range changes nothing.
void setComboIndex(QComboBox* combo, int index);
// Every item's text, top to bottom.
std::vector<std::string> listTexts(const QListWidget* list);
// The texts of the selected items, top to bottom.
std::vector<std::string> selectedTexts(const QListWidget* list);

// Calls `handler` when the user clicks an item of the list (also the item
// already selected) or moves the selection with the keyboard. Changes made by
// the program with signals blocked do not count. It belongs to `owner`, the
// object whose handler it calls, and goes with it.
class ListClickWatcher : public QObject {
    Q_OBJECT
  public:
    ListClickWatcher(QListWidget* list, QObject* owner, std::function<void()> handler);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void selectionChanged();

    QListWidget* m_list;
    std::function<void()> m_handler;
    bool m_pressed = false; // the left button went down on the list
    bool m_pending = false; // the selection changed while it was down
};

} // namespace trendmill
