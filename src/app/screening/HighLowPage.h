#pragma once

#include <QObject>

class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QWidget;

namespace trendmill {

class Controls;
class TForm1;
struct ResizeLayout;

// The "Highs && Lows" page: shares near the high or the low of a period.
class HighLowPage : public QObject {
    Q_OBJECT
  public:
    HighLowPage(TForm1& form, const Controls& controls);

    QWidget* page = nullptr;
    QLabel* lblHighLow1 = nullptr;
    QSpinBox* spnHighLow = nullptr;
    QLabel* lblHighLow2 = nullptr;
    QComboBox* lstHighLowRange = nullptr;
    QLabel* lblHighs = nullptr;
    QListWidget* lstNearHigh = nullptr;
    QLabel* lblLows = nullptr;
    QListWidget* lstNearLow = nullptr;

    // Hooks the window calls; the highs and lows lists fill them.
    void updateHighLowLists();
    void autoSelectHighLowItem();
    void pageShown();

    void layoutPage(const ResizeLayout& r);

  private:
    TForm1& m_form;
};

} // namespace trendmill
