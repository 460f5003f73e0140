#pragma once

#include <QObject>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace trendmill {

class Controls;
class TForm1;
struct ResizeLayout;

// The "Averages" page: shares whose shorter moving average is above or below
// the longer one. Its controls are public, named as designed.
class AveragesPage : public QObject {
    Q_OBJECT
  public:
    AveragesPage(TForm1& form, const Controls& controls);

    QWidget* page = nullptr;
    QLabel* lblAverage1 = nullptr;
    QSpinBox* spnAverage1 = nullptr;
    QLabel* lblAverage2 = nullptr;
    QSpinBox* spnAverage2 = nullptr;
    QRadioButton* optSimple = nullptr;
    QRadioButton* optExp = nullptr;
    QCheckBox* chkRecentCrossing = nullptr;
    QSpinBox* spnCrossing = nullptr;
    QLabel* lblCrossing = nullptr;
    QLabel* lblMovingUp = nullptr;
    QListWidget* lstMovingUp = nullptr;
    QLabel* lblMovingDown = nullptr;
    QListWidget* lstMovingDown = nullptr;
    QCheckBox* chkRising = nullptr;
    QCheckBox* chkFalling = nullptr;

    // Rebuilds the Above and Below lists with their counts and re-selects the
    // current share in them.
    void populateUpDownLists();
    // Selects the current share in both lists (or nothing where it is absent).
    void autoSelectAverageItem();
    // The page became the open page.
    void pageShown();

    // The handlers of the crossing controls and of the two lists.
    void connectHandlers();
    void spnCrossingChange();
    void lstMovingUpClick();
    void lstMovingDownClick();

    void layoutPage(const ResizeLayout& r);

  private:
    TForm1& m_form;
    std::vector<std::string> m_above; // the items shown
    std::vector<std::string> m_below;
};

} // namespace trendmill
