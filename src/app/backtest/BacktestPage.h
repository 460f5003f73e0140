#pragma once

#include "app/shell/Page.h"
#include "app/shell/ResizeRules.h"
#include "charting/Averaging.h"

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace trendmill {

class Controls;
class GraphModel;
class OptimiserRun;
class ResultMatrix;
struct BacktestSetup;

// The "Backtest" page: the crossover backtest, its optimiser and result map.
//
// The optimiser searches on a worker thread (OptimiserRun) while the start
// button reads "&Cancel"; its progress shows in spnTestAv2, and every cancel
// path of the window (the click gate, the page control, lstTradeType, the
// range) ends in cancelBacktest. While the page is open the graph shows the
// page's averages.
class BacktestPage : public Page {
    Q_OBJECT
  public:
    BacktestPage(WindowState& state, ClickGate& gate, const Controls& controls);
    ~BacktestPage() override;

    QWidget* page = nullptr;
    QLabel* lblTestAv1 = nullptr;
    QSpinBox* spnTestAv1 = nullptr;
    QLabel* lblTestAv2 = nullptr;
    QSpinBox* spnTestAv2 = nullptr;
    QRadioButton* optTestSimple = nullptr;
    QRadioButton* optTestExp = nullptr;
    QCheckBox* chkSpreadBet = nullptr;
    QLabel* lblMinBet = nullptr;
    QLineEdit* txtMinBet = nullptr;
    QLabel* lblMaxBet = nullptr;
    QSpinBox* spnMaxBet = nullptr;
    QLabel* lblSpread = nullptr;
    QSpinBox* spnSpread = nullptr;
    QLabel* lblMargin = nullptr;
    QSpinBox* spnMargin = nullptr;
    QLabel* lblTradeType = nullptr;
    QComboBox* lstTradeType = nullptr;
    QPushButton* btnGetResults = nullptr;
    QCheckBox* chkOptimize = nullptr;
    QCheckBox* chkListTrades = nullptr;
    QCheckBox* chkClearResults = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Image1 = nullptr;        // the result map
    QLabel* lblContourTip = nullptr; // the map's tip
    // The memo and the map lie on a sheet that scrolls when the page is too
    // short for them.
    QScrollArea* backtestScroll = nullptr;

    // The page.
    QWidget* widget() const override { return page; }
    void layoutPage(const ResizeLayout& r) override;
    // The page became the open page (after the periods were taken from it).
    void pageShown() override;
    void connectHandlers() override;
    void applySettings(const WindowSettings& s) override;
    void captureSettings(WindowSettings& s) const override;

    // The averaging settings of the page's spin edits and kind (changeSpinValues).
    SpinValues spinValues() const;

    // An optimisation is going on (the start button reads "&Cancel").
    bool isBacktestRunning() const { return m_running; }
    // Stops a running optimisation: the start button reads "&Start" again,
    // the periods go to 1 and 2 and the memo notes the cancel.
    void cancelBacktest();
    // The result map is shown (the memo is then shorter).
    bool resultMapShown() const;
    // The spread-bet controls and their labels follow the tick of chkSpreadBet.
    void updateSpreadBetControls();

    // Handlers.
    void btnGetResultsClick();
    void spnTestAvChange(QSpinBox* spin);
    void optTestSimpleClick();
    void optTestExpClick();
    void lstTradeTypeChange();

    // One backtest of the current share over the graph window with the
    // averaging settings; with `report` the memo gets the report. The profit
    // measure.
    float getResults(bool report);
    // Starts the optimiser (it ends on its own, or through cancelBacktest).
    void findProfits();
    // The tip and the period boxes for a point of the map.
    void updateGauge(int x, int y);

    // The results of the optimisations so far, [a][b].
    const ResultMatrix& resultMatrix() const { return *m_matrix; }
    // The optimiser's worker has not yet handed its results back (it may
    // still be finishing a cancelled run).
    bool optimiserWorking() const { return m_run != nullptr; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The current share's graph over the window the graph shows, with the
    // averaging settings in use.
    GraphModel backtestGraph() const;
    BacktestSetup backtestSetup() const;
    float runBacktest(const GraphModel& graph, const std::string& name, bool report);
    void appendMemo(const std::string& text);
    void setStartEnabled();
    // Hand-overs from the worker of run `id` (older runs are ignored).
    void showProgress(int id, int a);
    void runFinished(int id);
    // Waits for the worker and takes its matrix over.
    void retireRun();
    void imagePress(QMouseEvent* event);
    void imageMove(QMouseEvent* event);
    void imageRelease();
    // Sizes the scrolled sheet, the memo and the map to the page.
    void fitSheet();

    bool m_running = false; // an optimisation runs and has not been cancelled
    std::unique_ptr<ResultMatrix> m_matrix;
    std::unique_ptr<OptimiserRun> m_run;
    int m_runId = 0;
    // The graph the optimisation searches and the name of its share.
    std::unique_ptr<GraphModel> m_runGraph;
    std::string m_runShareName;
    bool m_gaugeHeld = false;
    QWidget* m_sheet = nullptr;
    int m_sheetTop = 0; // the memo's top on the page
    BacktestPageLayout m_layout{};
};

} // namespace trendmill
