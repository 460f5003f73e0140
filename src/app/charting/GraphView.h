#pragma once

#include "app/charting/GraphPainter.h"
#include "charting/GraphModel.h"
#include "charting/GraphTip.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPrinter;
class QScrollBar;

namespace trendmill {

class ClickGate;
class Controls;
class GraphDialogs;
class WindowState;

// The paint box `Graph`: the price graph of the current share with its
// averages. The graph model (window, points, value range; the window state's)
// does the work; this widget paints what it computed, shows the tip while the
// left button is held, and carries the graph's commands: the scroll bar, the
// grid box, the average labels with their colour menu, and the popup menu
// (print, save to file, copy, next day crossover price). It follows the window
// state: the current share (currentShareChanged) and the averaging settings
// (averagingChanged).
class GraphView : public QWidget {
    Q_OBJECT
  public:
    explicit GraphView(QWidget* parent = nullptr);
    ~GraphView() override;
    // Takes the graph's controls and follows the state from now on.
    void attach(WindowState& state, ClickGate& gate, const Controls& controls);
    // Wires the graph's controls; the window calls it once start-up is done.
    void connectHandlers();

    GraphModel& model() { return *m_model; }
    const GraphModel& model() const { return *m_model; }
    // The print and colour dialogs (tests put in scripted ones).
    void setDialogs(std::unique_ptr<GraphDialogs> dialogs);

    // The current share changed, a price was edited or the range changed: the
    // window goes to the share's last price and the graph is redrawn.
    void refreshGraphSelection();
    // The graph points and the value range afresh, then a repaint.
    void refreshGraph();
    // The graph points and the value range for the current window and the
    // window's averaging settings, without a repaint (the backtest uses it).
    void calculateGraph();

    // Handlers.
    void graphScrollChange(int position);
    void chkShowGridClick();
    void Changecolour1Click();
    void Returntodefaultcolour1Click();

    // popupGraph.
    void Printgraph1Click();
    void Savegraphtofile1Click();
    void Copygraphtoclipboard1Click();
    void Nextdaycrossoverprice1Click();
    // Prints the graph on a printer that is set up already: the share's name
    // as a title and the graph with the printer's margins. False when the
    // printer could not be started.
    bool printGraph(QPrinter& printer);
    // The graph as the paint box shows it now, at its size.
    QImage graphToBitmap();

    // The tip for the mouse at (x, y); nothing outside the plotted points.
    void showGraphTip(int x, int y, bool ctrl);
    void hideGraphTip();
    // The tip on show: where it is and its lines.
    std::optional<TipRect> tipRect() const { return m_tip ? std::optional(m_tip->rect) : std::nullopt; }
    QStringList tipLines() const { return m_tip ? m_tip->lines : QStringList(); }

    // How the graph is drawn now: colours of lblAvg1 and lblAvg2, the grid box.
    GraphStyle style() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct Tip {
        TipRect rect;
        QStringList lines;
    };

    bool shareSelected() const;
    // The popup menu's commands may run: a share of the all-shares list is selected.
    bool outputAvailable() const;
    void loadCurrentShare();
    // The state's news.
    void currentShareChanged();
    void averagingChanged();
    // The captions of lblAvg1 and lblAvg2 as changeSpinValues last set them.
    void showAverageLabels();
    QString shareName() const;
    void applySelection(const GraphSelection& selection);
    void showGraphPopup(const QPoint& globalPos);
    void showColourMenu(QLabel* label, const QPoint& globalPos);

    WindowState* m_state = nullptr;
    ClickGate* m_gate = nullptr;
    GraphModel m_unattached; // the model until the window state's is attached
    GraphModel* m_model = &m_unattached;
    // The window's controls the graph works with.
    QScrollBar* m_scroll = nullptr;
    QComboBox* m_range = nullptr;
    QCheckBox* m_showGrid = nullptr;
    QLabel* m_avg1 = nullptr;
    QLabel* m_avg2 = nullptr;
    QListWidget* m_allShares = nullptr;
    QMenu* m_popup = nullptr;
    QMenu* m_colourMenu = nullptr;
    std::unique_ptr<GraphDialogs> m_dialogs;
    bool m_tipMode = false;
    bool m_rendering = false; // painting into a picture: no focus frame
    std::optional<Tip> m_tip;
    QPointer<QLabel> m_colourTarget;
    QAction* m_crossoverAction = nullptr;
};

} // namespace trendmill
