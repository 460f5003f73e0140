#pragma once

#include <QWidget>

namespace trendmill {

class TForm1;

// The paint box `Graph`: the price graph of the current share. It paints a
// white background with a line down each edge; the graph itself is drawn by
// the charting work over it.
class GraphView : public QWidget {
    Q_OBJECT
  public:
    explicit GraphView(QWidget* parent = nullptr);
    void attach(TForm1& form) { m_form = &form; }

    // Hooks the window calls; the graph model fills them.
    // The current share changed, a price was edited or the range changed.
    void refreshGraphSelection();
    // Recompute the graph points and the vertical range, then repaint.
    void refreshGraph();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TForm1* m_form = nullptr;
};

} // namespace trendmill
