#pragma once

#include <QObject>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace trendmill {

class Controls;
class GraphModel;
class OptimiserRun;
class ResultMatrix;
class TForm1;
struct BacktestSetup;
struct ResizeLayout;

// The "Backtest" page: the crossover backtest, its optimiser and result map.
//
// The optimiser searches on a worker thread (OptimiserRun) while the start
// button reads "&Cancel"; its progress shows in spnTestAv2, and every cancel
// path of the window (the click gate, the page control, lstTradeType, the
// range) ends in cancelBacktest.
class BacktestPage : public QObject {
    Q_OBJECT
  public:
    BacktestPage(TForm1& form, const Controls& controls);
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

    // A run is going on: the start button reads "&Cancel".
    bool isBacktestRunning() const;
    // Stops a running optimisation: the start button reads "&Start" again,
    // the periods go to 1 and 2 and the memo notes the cancel.
    void cancelBacktest();
    // The result map is shown (the memo is then shorter).
    bool resultMapShown() const;
    // The spread-bet controls and their labels follow the tick of chkSpreadBet.
    void updateSpreadBetControls();
    // The page became the open page (after the periods were taken from it).
    void pageShown();

    void layoutPage(const ResizeLayout& r);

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
    void connectHandlers();
    bool shareSelected() const;
    // The current share's graph as the window shows it, with the form's
    // averaging settings.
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

    TForm1& m_form;
    std::unique_ptr<ResultMatrix> m_matrix;
    std::unique_ptr<OptimiserRun> m_run;
    int m_runId = 0;
    // The graph the optimisation searches and the name of its share.
    std::unique_ptr<GraphModel> m_runGraph;
    std::string m_runShareName;
    bool m_gaugeHeld = false;
};

} // namespace trendmill
