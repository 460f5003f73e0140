#pragma once

#include "app/shell/ListBox.h"

namespace trendmill {

// A list box that expands a tab character in its items to a fixed tab stop,
// given in dialog units (a quarter of the font's average character width).
// The movers lists use it for "name<tab>change%" items. It does not sort.
class TTabListBox : public ListBox {
    Q_OBJECT
  public:
    explicit TTabListBox(QWidget* parent = nullptr);

    void setTabStop(int dialogUnits);
    int tabStop() const { return m_tabStop; }
    // The tab stop in pixels for the list's present font.
    int tabStopPixels() const;

  private:
    int m_tabStop = 58;
};

} // namespace trendmill
