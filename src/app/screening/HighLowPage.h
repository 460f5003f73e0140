#pragma once

#include "app/shell/Page.h"

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QWidget;

namespace trendmill {

class Controls;

// The "Highs && Lows" page: shares near the high or the low of a period.
class HighLowPage : public Page {
    Q_OBJECT
  public:
    HighLowPage(WindowState& state, ClickGate& gate, const Controls& controls);

    QWidget* page = nullptr;
    QLabel* lblHighLow1 = nullptr;
    QSpinBox* spnHighLow = nullptr;
    QLabel* lblHighLow2 = nullptr;
    QComboBox* lstHighLowRange = nullptr;
    QLabel* lblHighs = nullptr;
    QListWidget* lstNearHigh = nullptr;
    QLabel* lblLows = nullptr;
    QListWidget* lstNearLow = nullptr;

    // The page.
    QWidget* widget() const override { return page; }
    void layoutPage(const ResizeLayout& r) override;
    void pageShown() override;
    void rebuildLists() override { updateHighLowLists(); }
    void rebuildPriceLists() override { updateHighLowLists(); }
    void addScanNeeds(PriceScanNeeds& needs) const override;
    // The chosen stretch of the highs and lows (0 while none is chosen).
    int rangeIndex() const;
    void currentShareChanged(bool shown) override;
    QList<QWidget*> shareLists() const override;
    void connectHandlers() override;
    void applySettings(const WindowSettings& s) override;
    void captureSettings(WindowSettings& s) const override;

    // Rebuilds both lists with their counts and re-selects the current share.
    void updateHighLowLists();
    // Selects the current share in both lists (or nothing where it is absent).
    void autoSelectHighLowItem();

    // Handlers.
    void spnHighLowChange();
    void lstNearHighClick();
    void lstNearLowClick();

  private:
    std::vector<std::string> m_highs; // the items shown
    std::vector<std::string> m_lows;
};

} // namespace trendmill
