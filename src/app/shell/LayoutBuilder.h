#pragma once

#include "app/shell/LayoutTable.h"

#include <QHash>
#include <QList>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>

class QAction;

namespace trendmill {

// The controls made from the layout table, by object name.
class Controls {
  public:
    void add(QWidget* w) { m_widgets.insert(w->objectName(), w); }
    void addMenu(QMenu* m) { m_menus.insert(m->objectName(), m); }
    void addAction(QAction* a);

    QWidget* widget(const QString& name) const { return m_widgets.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }
    QAction* action(const QString& name) const { return m_actions.value(name); }
    const QHash<QString, QWidget*>& widgets() const { return m_widgets; }

    // The control of that name as the type the code expects; a missing control
    // or one of another type is a fault of the layout table.
    template <typename T> T* get(const char* name) const
    {
        T* w = qobject_cast<T*>(m_widgets.value(QString::fromLatin1(name)));
        if (!w)
            throw std::logic_error(std::string("layout has no control ") + name + " of the expected type");
        return w;
    }
    template <typename T> void bind(T*& member, const char* name) const { member = get<T>(name); }

  private:
    QHash<QString, QWidget*> m_widgets;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QAction*> m_actions;
};

// Dynamic properties every made control carries.
inline constexpr const char* kHelpContextProperty = "helpContext";
inline constexpr const char* kHintProperty = "hint";
// Set on the controls whose clicks pass the click gate (buttons, lists, check
// boxes, option buttons, spin edits, grids, pages).
inline constexpr const char* kGatedProperty = "clickGate";

// Makes every control of the table under `client` (the window's client area)
// with its name, caption, hint, bounds and help context, and the popup menus
// of the menu table with `menuParent` as their parent.
Controls buildLayout(QWidget* client, QWidget* menuParent);

// The order in which Tab visits the controls: the command buttons along the
// top, the page control's tabs and the controls of its pages, then the search
// box and the shares list, the price grid, the graph and the controls below
// it. Within each part the order of the layout table (reading order). Only
// the controls that take the focus.
QList<QWidget*> keyboardOrder(const Controls& controls);

// The help context of a widget as the layout gave it, or -1.
int helpContextOf(const QWidget* w);

} // namespace trendmill
