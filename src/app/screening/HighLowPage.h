#pragma once

#include <QObject>

#include <string>
#include <vector>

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

    // Rebuilds both lists with their counts and re-selects the current share.
    void updateHighLowLists();
    // Selects the current share in both lists (or nothing where it is absent).
    void autoSelectHighLowItem();
    void pageShown();

    // The handlers of the page.
    void connectHandlers();
    void spnHighLowChange();
    void lstNearHighClick();
    void lstNearLowClick();

    void layoutPage(const ResizeLayout& r);

  private:
    TForm1& m_form;
    std::vector<std::string> m_highs; // the items shown
    std::vector<std::string> m_lows;
};

} // namespace trendmill
