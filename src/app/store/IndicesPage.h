#pragma once

#include "app/shell/Page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QWidget;

namespace trendmill {

class Controls;
struct TickResult;

// The "Indices" page: the markets check list (a tick loads a market, unticking
// unloads it), Import, Export and Clear, and the settings of the share lists.
class IndicesPage : public Page {
    Q_OBJECT
  public:
    IndicesPage(WindowState& state, ClickGate& gate, const Controls& controls);

    QWidget* page = nullptr;
    QLabel* lblMarkets = nullptr;
    QListWidget* lstMarkets = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClear = nullptr;
    QCheckBox* chkIndexOnly = nullptr;
    QCheckBox* chkUnadjusted = nullptr;
    QCheckBox* chkSymbol = nullptr;
    QComboBox* lstSymbol = nullptr;
    QLabel* lblSymbol = nullptr;
    QCheckBox* chkScope = nullptr;
    QComboBox* lstScope = nullptr;
    QSpinBox* spnThreshold = nullptr;

    // The page.
    QWidget* widget() const override { return page; }
    void layoutPage(const ResizeLayout& r) override;
    void connectHandlers() override;
    void applySettings(const WindowSettings& s) override;
    void captureSettings(WindowSettings& s) const override;

    // One line per known market, ticked when the market is loaded.
    void fillMarketsList();
    // Brings the ticks of the lines into line with the known markets.
    void syncTicks();
    // The settings of the share lists as the controls hold them: the price
    // filter and the market affix (start-up).
    void takeListSettings();

    // A tick changed: load or unload markets (with the save question).
    void lstMarketsClickCheck();
    // A line was clicked.
    void lstMarketsClick();
    // Imports the price files chosen in the open dialog.
    void btnImportClick();
    // Exports the highlighted market to the file chosen in the save dialog
    // (and further numbered files when it has more shares than one file holds).
    void btnExportClick();
    void btnClearClick();

    // lstScope and spnThreshold are usable only while chkScope is ticked.
    void updateScopeControls();

    // The settings of the share lists: the price filter and the market affix.
    void chkScopeClick(bool ticked);
    void lstScopeChange(int index);
    void spnThresholdChange();
    void chkSymbolClick(bool ticked);
    void lstSymbolChange(int index);

  private:
    void tickChanged(QListWidgetItem* item);
    // After a change of ticks: rebuild what depends on the loaded markets.
    void afterTicks(const TickResult& r);
    // An unticked line loses its highlight; Export and Clear need a highlighted line.
    void updateSelectionButtons();
    // The market key of the highlighted line, or -1.
    int highlightedLine() const;
};

} // namespace trendmill
