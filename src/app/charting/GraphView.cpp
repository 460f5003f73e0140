#include "app/charting/GraphView.h"

#include "app/charting/GraphDialogs.h"
#include "app/shell/ClickGate.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/Locale.h"
#include "app/shell/WindowState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace trendmill {

GraphView::GraphView(QWidget* parent) : QWidget(parent), m_dialogs(std::make_unique<QtGraphDialogs>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The popup menu opens from the mouse handler, after the click gate.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

GraphView::~GraphView() = default;

void GraphView::attach(WindowState& state, ClickGate& gate, const Controls& c)
{
    m_state = &state;
    m_gate = &gate;
    m_model = &state.graph();
    c.bind(m_scroll, "graphScroll");
    c.bind(m_range, "lstRange");
    c.bind(m_showGrid, "chkShowGrid");
    c.bind(m_avg1, "lblAvg1");
    c.bind(m_avg2, "lblAvg2");
    c.bind(m_allShares, "lstAllShares");
    m_popup = c.menu(QStringLiteral("popupGraph"));
    m_colourMenu = c.menu(QStringLiteral("ColourMenu"));
    if (m_popup)
        m_crossoverAction = m_popup->findChild<QAction*>(QStringLiteral("Nextdaycrossoverprice1"));
    connect(&state, &WindowState::currentShareChanged, this, &GraphView::currentShareChanged);
    connect(&state, &WindowState::averagingChanged, this, &GraphView::averagingChanged);
}

void GraphView::setDialogs(std::unique_ptr<GraphDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

bool GraphView::shareSelected() const
{
    return m_state && m_state->currentShare().selected;
}

QString GraphView::shareName() const
{
    return m_state ? QString::fromStdString(m_state->currentShare().name) : QString();
}

void GraphView::loadCurrentShare()
{
    const CurrentShare& c = m_state->currentShare();
    const MarketStore& store = m_state->store();
    if (c.name.empty() || c.slot < 0 || c.slot >= store.slotCount()) {
        model().clearShare();
        return;
    }
    const MarketSlot& slot = store.slots[size_t(c.slot)];
    if (slot.isFree() || c.position < 0 || c.position >= int(slot.series.size())) {
        model().clearShare();
        return;
    }
    model().setShare(slot.series[size_t(c.position)], slot.days);
}

void GraphView::currentShareChanged()
{
    if (shareSelected())
        refreshGraphSelection();
    else
        refreshGraph();
}

void GraphView::averagingChanged()
{
    showAverageLabels();
    refreshGraph();
}

void GraphView::showAverageLabels()
{
    const SpinValues& v = m_state->averageLabels();
    m_avg1->setText(QString::fromStdString(v.avg1Caption));
    m_avg1->setVisible(v.showAvg1);
    m_avg2->setText(QString::fromStdString(v.avg2Caption));
    m_avg2->setVisible(v.showAvg2);
}

void GraphView::refreshGraphSelection()
{
    hideGraphTip();
    if (m_state) {
        loadCurrentShare();
        model().setRange(std::max(0, m_range->currentIndex()));
        model().setAveraging(m_state->averaging());
    }
    applySelection(model().refreshGraphSelection());
    update();
}

void GraphView::applySelection(const GraphSelection& selection)
{
    if (m_crossoverAction)
        m_crossoverAction->setEnabled(selection.crossoverEnabled);
    if (!m_scroll)
        return;
    // Limits and position in one step: the graph is already up to date, so
    // the scroll bar's handler need not run.
    QScrollBar* bar = m_scroll;
    const QSignalBlocker block(bar);
    bar->setRange(selection.scroll.minimum, selection.scroll.maximum);
    bar->setValue(selection.scroll.position);
    bar->setSingleStep(1);
    bar->setPageStep(std::max(1, selection.scroll.largeChange));
}

void GraphView::calculateGraph()
{
    if (m_state) {
        const CurrentShare& c = m_state->currentShare();
        if (c.name.empty() || c.slot < 0)
            model().clearShare();
        model().setAveraging(m_state->averaging());
    }
    model().refreshGraph();
}

void GraphView::refreshGraph()
{
    calculateGraph();
    update();
}

GraphStyle GraphView::style() const
{
    GraphStyle s;
    s.decimalSeparator = localeDecimalSeparator();
    if (m_state) {
        s.avg1 = m_avg1->palette().color(QPalette::WindowText);
        s.avg2 = m_avg2->palette().color(QPalette::WindowText);
        s.grid = m_showGrid->isChecked();
    }
    return s;
}

void GraphView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintGraphBox(p, model(), size(), style());
    if (!m_tip)
        return;
    // The tip: each line centred in the tip's width on the graph's background.
    const QFontMetrics fm(font());
    const TipRect& r = m_tip->rect;
    for (int i = 0; i < m_tip->lines.size(); ++i) {
        const QString& line = m_tip->lines[i];
        const int w = fm.horizontalAdvance(line);
        const QRect cell(r.left + (r.width - w) / 2, r.top + 13 * i, w, fm.height());
        p.fillRect(cell, Qt::white);
        p.setPen(Qt::black);
        p.drawText(cell.left(), cell.top() + fm.ascent(), line);
    }
}

void GraphView::showGraphTip(int x, int y, bool ctrl)
{
    const GraphModel& m = model();
    const std::optional<int> j = graphTipPoint(x, y, width(), height(), m.window());
    if (!j || m.empty())
        return;
    const std::vector<std::string> lines = graphTipLines(*j, m.points(), m.window(), m.averaging(), m.days(),
                                                         m.seriesLength(), ctrl, localeDecimalSeparator());
    Tip tip;
    const QFontMetrics fm(font());
    int widest = 0;
    for (const std::string& s : lines) {
        tip.lines << QString::fromStdString(s);
        widest = std::max(widest, fm.horizontalAdvance(tip.lines.back()));
    }
    tip.rect = placeGraphTip(x, y, width(), height(), widest, int(lines.size()));
    m_tip = std::move(tip);
    update();
}

void GraphView::hideGraphTip()
{
    if (!m_tip)
        return;
    m_tip.reset();
    update();
}

void GraphView::mousePressEvent(QMouseEvent* event)
{
    if (m_gate && m_gate->hintDown2(160))
        return;
    if (event->button() == Qt::LeftButton) {
        m_tipMode = true;
        hideGraphTip();
        const QPoint at = event->position().toPoint();
        showGraphTip(at.x(), at.y(), event->modifiers() & Qt::ControlModifier);
    } else if (event->button() == Qt::RightButton) {
        showGraphPopup(event->globalPosition().toPoint());
    }
}

void GraphView::mouseMoveEvent(QMouseEvent* event)
{
    hideGraphTip();
    if (m_tipMode) {
        const QPoint at = event->position().toPoint();
        showGraphTip(at.x(), at.y(), event->modifiers() & Qt::ControlModifier);
    }
}

void GraphView::mouseReleaseEvent(QMouseEvent*)
{
    hideGraphTip();
    m_tipMode = false;
}

void GraphView::showGraphPopup(const QPoint& globalPos)
{
    // Only while a share of the all-shares list is selected.
    if (!m_popup || !m_allShares || m_allShares->selectedItems().isEmpty())
        return;
    m_popup->popup(globalPos);
}

} // namespace trendmill
