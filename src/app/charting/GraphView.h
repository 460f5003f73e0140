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
class QLabel;
class QPrinter;
class QSpinBox;

namespace trendmill {

class GraphDialogs;
class TForm1;

// The paint box `Graph`: the price graph of the current share with its
// averages. The graph model (window, points, value range) does the work; this
// widget paints what it computed, shows the tip while the left button is held,
// and carries the graph's commands: the scroll bar, the grid box, the colour
// menu of the average labels, the Averages page's periods and kind, and the
// popup menu (print, save to file, copy, next day crossover price).
class GraphView : public QWidget {
    Q_OBJECT
  public:
    explicit GraphView(QWidget* parent = nullptr);
    ~GraphView() override;
    void attach(TForm1& form);
    // Wires the graph's controls; the window calls it once start-up is done.
    void connectHandlers();

    GraphModel& model() { return m_model; }
    const GraphModel& model() const { return m_model; }
    // The print and colour dialogs (tests put in scripted ones).
    void setDialogs(std::unique_ptr<GraphDialogs> dialogs);

    // Hooks the window calls.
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
    void spnAverageChange(QSpinBox* spin);
    void optKindClick(bool simple);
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct Tip {
        TipRect rect;
        QStringList lines;
    };

    bool shareSelected() const;
    void loadCurrentShare();
    void applySelection(const GraphSelection& selection);
    void showGraphPopup(const QPoint& globalPos);
    void showColourMenu(QLabel* label, const QPoint& globalPos);

    TForm1* m_form = nullptr;
    GraphModel m_model;
    std::unique_ptr<GraphDialogs> m_dialogs;
    bool m_tipMode = false;
    std::optional<Tip> m_tip;
    QPointer<QLabel> m_colourTarget;
    QAction* m_crossoverAction = nullptr;
};

} // namespace trendmill
