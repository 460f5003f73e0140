#pragma once

#include "app/shell/Page.h"
#include "charting/Averaging.h"
#include "screening/Crossings.h"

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

// The "Averages" page: shares whose shorter moving average is above or below
// the longer one, and the periods and kind of the averages the graph shows
// while another page than Backtest is open. Its controls are public, named as
// designed.
class AveragesPage : public Page {
    Q_OBJECT
  public:
    AveragesPage(WindowState& state, ClickGate& gate, const Controls& controls);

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

    // The page.
    QWidget* widget() const override { return page; }
    void layoutPage(const ResizeLayout& r) override;
    void pageShown() override;
    void rebuildLists() override { populateUpDownLists(); }
    void rebuildPriceLists() override { populateUpDownLists(); }
    void addScanNeeds(PriceScanNeeds& needs) const override;
    void currentShareChanged(bool shown) override;
    QList<QWidget*> shareLists() const override;
    void connectHandlers() override;
    void applySettings(const WindowSettings& s) override;
    void captureSettings(WindowSettings& s) const override;

    // The averaging settings of the page's spin edits and kind (changeSpinValues).
    SpinValues spinValues() const;

    // Rebuilds the Above and Below lists with their counts and re-selects the
    // current share in them.
    void populateUpDownLists();
    // Selects the current share in both lists (or nothing where it is absent).
    void autoSelectAverageItem();

    // Handlers.
    void spnAverageChange(QSpinBox* spin);
    void optKindClick(bool simple);
    void spnCrossingChange();
    void lstMovingUpClick();
    void lstMovingDownClick();

  private:
    // What the page's controls and the averaging settings ask of the lists.
    CrossingSettings crossingSettings() const;

    std::vector<std::string> m_above; // the items shown
    std::vector<std::string> m_below;
};

} // namespace trendmill
