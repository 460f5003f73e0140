/*
 * Shows the share graph as a widget and turns mouse, keyboard and window state changes into work
 * for the graph model. After attach, a newly selected share goes through refreshGraphSelection and
 * loadCurrentShare to the model, whose scroll limits applySelection copies to the scroll bar;
 * changed averaging only recomputes the points. Both end in update, and paintEvent then draws what
 * the model holds, with the focus frame and the tip on top. The tip lives in m_tip until the next
 * move, press, release or refreshGraphSelection. Until attach, the model is the widget's own
 * m_unattached and the controls are null.
 */
#include "app/charting/GraphView.h"

#include "app/charting/GraphDialogs.h"
#include "app/shell/ClickGate.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/Locale.h"
#include "app/shell/WindowState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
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
    // Qt then does not erase the widget before paintEvent, which has to paint every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The popup menu opens from the mouse handler, after the click gate.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // A click or Tab gives the graph the focus, and with it the shortcuts of
    // its popup menu and the keys that scroll it.
    setFocusPolicy(Qt::StrongFocus);
}

// Defined here, where GraphDialogs is a complete type: the header only declares it, and unique_ptr
// needs the whole type to delete it.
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
    // Connected last, since both slots use the model and controls set above.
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
    // The state's indexes are checked before they reach the vectors; a slot or position out of
    // range, or a free slot, empties the graph.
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
    // refreshGraph does not load a share; it relies on calculateGraph to clear the model when the
    // name is empty or the slot negative.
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
    // The tip's lines describe points that are about to be replaced.
    hideGraphTip();
    if (m_state) {
        loadCurrentShare();
        // currentIndex is -1 when no range is chosen; that counts as range 0.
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
    // Range before value, as the bar clamps its value: position 40 set under an old maximum of 10
    // would end at 10.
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
        // Share and window stay as the model has them; only the averaging is taken over anew.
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
    // Before attach the labels and the grid box are null, so the defaults of GraphStyle serve.
    if (m_state) {
        s.avg1 = m_avg1->palette().color(QPalette::WindowText);
        s.avg2 = m_avg2->palette().color(QPalette::WindowText);
        s.grid = m_showGrid->isChecked();
    }
    return s;
}

bool GraphView::outputAvailable() const
{
    // What the popup menu offers needs a share of the all-shares list.
    return shareSelected() && m_allShares && !m_allShares->selectedItems().isEmpty();
}

void GraphView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintGraphBox(p, model(), size(), style());
    if (hasFocus() && !m_rendering) {
        // The focus, inside the edge lines; never part of a saved picture.
        p.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // drawRect reaches one pixel past the given width: in a widget 100 wide the frame runs
        // from 2 to 97, clear of the edge lines at 0 and 99.
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
    if (!m_tip)
        return;
    // The tip: a small box with a border, so that it reads over the lines and
    // the grid; each line centred in the tip's width.
    const QFontMetrics fm(font());
    const TipRect& r = m_tip->rect;
    p.setPen(Qt::black);
    p.setBrush(palette().color(QPalette::ToolTipBase));
    p.drawRect(r.left, r.top, r.width - 1, r.height - 1);
    p.setPen(palette().color(QPalette::ToolTipText));
    for (int i = 0; i < m_tip->lines.size(); ++i) {
        const QString& line = m_tip->lines[i];
        const int w = fm.horizontalAdvance(line);
        // Lines are 13 pixels apart: the third has its top at r.top + 27.
        p.drawText(r.left + (r.width - w) / 2, r.top + 1 + 13 * i + fm.ascent(), line);
    }
}

void GraphView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The frame in paintEvent depends on hasFocus, so both focus changes need a repaint.
    update();
}

void GraphView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void GraphView::keyPressEvent(QKeyEvent* event)
{
    // The menu key opens the popup menu; the arrows, Page Up and Down, Home
    // and End scroll the graph as its scroll bar does.
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        // A key press has no mouse position, so the menu opens at the middle of the graph.
        showGraphPopup(mapToGlobal(QPoint(width() / 2, height() / 2)));
        return;
    }
    if (m_scroll && m_scroll->isVisible() && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            m_scroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case Qt::Key_Right:
            m_scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        case Qt::Key_PageUp:
            m_scroll->triggerAction(QAbstractSlider::SliderPageStepSub);
            return;
        case Qt::Key_PageDown:
            m_scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return;
        case Qt::Key_Home:
            m_scroll->triggerAction(QAbstractSlider::SliderToMinimum);
            return;
        case Qt::Key_End:
            m_scroll->triggerAction(QAbstractSlider::SliderToMaximum);
            return;
        default:
            break;
        }
    }
    // The base class ignores the event, which lets a parent widget have the keys not used here.
    QWidget::keyPressEvent(event);
}

void GraphView::showGraphTip(int x, int y, bool ctrl)
{
    const GraphModel& m = model();
    const std::optional<int> j = graphTipPoint(x, y, width(), height(), m.window());
    // Leaves m_tip as it was, so the mouse handlers hide the old tip first; otherwise it would
    // stay when the mouse leaves the plotted points.
    if (!j || m.empty())
        return;
    const std::vector<std::string> lines = graphTipLines(*j, m.points(), m.window(), m.averaging(), m.days(),
                                                         m.seriesLength(), ctrl, localeDecimalSeparator());
    Tip tip;
    // The same font as paintEvent uses, or the box would not fit its text.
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
    // A press that the gate holds back does nothing here: no focus, no tip and no popup menu.
    if (m_gate && m_gate->hintDown2(160))
        return;
    setFocus(Qt::MouseFocusReason);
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
    if (!m_popup || !outputAvailable())
        return;
    // popup returns at once, so the mouse or key handler ends while the menu is still open.
    m_popup->popup(globalPos);
}

} // namespace trendmill
