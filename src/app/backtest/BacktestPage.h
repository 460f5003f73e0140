#pragma once

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace trendmill {

class Controls;
class TForm1;
struct ResizeLayout;

// The "Backtest" page: the crossover backtest, its optimiser and result map.
class BacktestPage : public QObject {
    Q_OBJECT
  public:
    BacktestPage(TForm1& form, const Controls& controls);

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
    void pageShown();

    void layoutPage(const ResizeLayout& r);

  private:
    TForm1& m_form;
};

} // namespace trendmill
