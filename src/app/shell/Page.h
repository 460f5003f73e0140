#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace trendmill {

class ClickGate;
struct PriceScanNeeds;
class WindowState;
struct ResizeLayout;
struct WindowSettings;

// A page of the window's left page control. Each page is its own class in its
// subsystem's folder, binds its controls by name and is registered once in
// TForm1, which calls these hooks in its sequences (in the order the pages are
// registered) and otherwise leaves the page to the shared WindowState's signals:
//
//   class HighLowPage : public Page {
//     public:
//       HighLowPage(WindowState& state, ClickGate& gate, const Controls& controls);
//       QWidget* widget() const override { return page; }
//       void layoutPage(const ResizeLayout& r) override;
//       void rebuildLists() override;
//       ...
//   };
//   // TForm1's constructor:
//   addPage<HighLowPage>(controls);
class Page : public QObject {
    Q_OBJECT
  public:
    Page(WindowState& state, ClickGate& gate) : QObject(nullptr), m_state(state), m_gate(gate) {}

    // The page's widget in the page control.
    virtual QWidget* widget() const = 0;
    // Places the page's controls for the window's present size.
    virtual void layoutPage(const ResizeLayout& r) = 0;
    // The page became the open page.
    virtual void pageShown() {}
    // refreshLists: the page rebuilds its lists from the store.
    virtual void rebuildLists() {}
    // A price was corrected: the page rebuilds its lists that depend on prices.
    virtual void rebuildPriceLists() {}
    // What those rebuilds read from whole price series: TForm1 reads it for
    // every page in one scan (WindowState::listScan) before it calls them.
    virtual void addScanNeeds(PriceScanNeeds& needs) const {}
    // The selection step made a share of the all-shares list current (or,
    // after a rebuild that left the list empty, none); `shown`: the page is open.
    virtual void currentShareChanged(bool shown) {}
    // The controls that carry the share lists' popup menu.
    virtual QList<QWidget*> shareLists() const { return {}; }
    // Wires the page's handlers once the window has started.
    virtual void connectHandlers() {}
    // The page's part of the settings kept between runs.
    virtual void applySettings(const WindowSettings& s) {}
    virtual void captureSettings(WindowSettings& s) const {}

  protected:
    WindowState& m_state;
    ClickGate& m_gate;
};

} // namespace trendmill
