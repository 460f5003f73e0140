#include "app/charting/GraphView.h"

#include "app/charting/GraphDialogs.h"
#include "app/shell/Locale.h"
#include "app/shell/TForm1.h"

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

void GraphView::attach(TForm1& form)
{
    m_form = &form;
    if (form.popupGraph)
        m_crossoverAction = form.popupGraph->findChild<QAction*>(QStringLiteral("Nextdaycrossoverprice1"));
}

void GraphView::setDialogs(std::unique_ptr<GraphDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

bool GraphView::shareSelected() const
{
    return m_form && m_form->currentShare().selected;
}

void GraphView::loadCurrentShare()
{
    const CurrentShare& c = m_form->currentShare();
    const MarketStore& store = m_form->store();
    if (c.name.empty() || c.slot < 0 || c.slot >= store.slotCount()) {
        m_model.clearShare();
        return;
    }
    const MarketSlot& slot = store.slots[size_t(c.slot)];
    if (slot.isFree() || c.position < 0 || c.position >= int(slot.series.size())) {
        m_model.clearShare();
        return;
    }
    m_model.setShare(slot.series[size_t(c.position)], slot.days);
}

void GraphView::refreshGraphSelection()
{
    hideGraphTip();
    if (m_form) {
        loadCurrentShare();
        m_model.setRange(std::max(0, m_form->lstRange->currentIndex()));
        m_model.setAveraging(m_form->averaging());
    }
    applySelection(m_model.refreshGraphSelection());
    update();
}

void GraphView::applySelection(const GraphSelection& selection)
{
    if (m_crossoverAction)
        m_crossoverAction->setEnabled(selection.crossoverEnabled);
    if (!m_form)
        return;
    // Limits and position in one step: the graph is already up to date, so
    // the scroll bar's handler need not run.
    QScrollBar* bar = m_form->graphScroll;
    const QSignalBlocker block(bar);
    bar->setRange(selection.scroll.minimum, selection.scroll.maximum);
    bar->setValue(selection.scroll.position);
    bar->setSingleStep(1);
    bar->setPageStep(std::max(1, selection.scroll.largeChange));
}

void GraphView::calculateGraph()
{
    if (m_form) {
        const CurrentShare& c = m_form->currentShare();
        if (c.name.empty() || c.slot < 0)
            m_model.clearShare();
        m_model.setAveraging(m_form->averaging());
    }
    m_model.refreshGraph();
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
    if (m_form) {
        s.avg1 = m_form->lblAvg1->palette().color(QPalette::WindowText);
        s.avg2 = m_form->lblAvg2->palette().color(QPalette::WindowText);
        s.grid = m_form->chkShowGrid->isChecked();
    }
    return s;
}

void GraphView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintGraphBox(p, m_model, size(), style());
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
    const std::optional<int> j = graphTipPoint(x, y, width(), height(), m_model.window());
    if (!j || m_model.empty())
        return;
    const std::vector<std::string> lines =
        graphTipLines(*j, m_model.points(), m_model.window(), m_model.averaging(), m_model.days(),
                      m_model.seriesLength(), ctrl, localeDecimalSeparator());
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
    if (m_form && m_form->hintDown2(160))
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
    if (!m_form || !m_form->popupGraph || m_form->lstAllShares->selectedItems().isEmpty())
        return;
    m_form->popupGraph->popup(globalPos);
}

} // namespace trendmill
