// The controls that steer the graph: the scroll bar, the grid box and the
// colour menu of the average labels.
#include "app/charting/GraphDialogs.h"
#include "app/charting/GraphView.h"
#include "app/shell/ClickGate.h"
#include "app/shell/WindowState.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

namespace trendmill {

namespace {

QAction* actionOf(QMenu* menu, const char* name)
{
    return menu ? menu->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
}

void connectAction(QMenu* menu, const char* name, GraphView* view, void (GraphView::*handler)())
{
    if (QAction* a = actionOf(menu, name))
        QObject::connect(a, &QAction::triggered, view, handler);
}

} // namespace

void GraphView::connectHandlers()
{
    if (!m_state)
        return;
    connect(m_scroll, &QScrollBar::valueChanged, this, &GraphView::graphScrollChange);
    m_gate->connectCheck(m_showGrid, this, [this] { chkShowGridClick(); });

    // The popup menu of the graph (menu items do not pass the click gate). Its
    // shortcuts work while the graph has the focus.
    if (m_popup) {
        for (QAction* a : m_popup->actions()) {
            a->setShortcutContext(Qt::WidgetShortcut);
            addAction(a);
        }
    }
    connectAction(m_popup, "Printgraph1", this, &GraphView::Printgraph1Click);
    connectAction(m_popup, "Savegraphtofile1", this, &GraphView::Savegraphtofile1Click);
    connectAction(m_popup, "Copygraphtoclipboard1", this, &GraphView::Copygraphtoclipboard1Click);
    connectAction(m_popup, "Nextdaycrossoverprice1", this, &GraphView::Nextdaycrossoverprice1Click);

    // The colour menu of the two average labels opens on a right press that
    // passed the click gate.
    for (QLabel* label : {m_avg1, m_avg2}) {
        label->setContextMenuPolicy(Qt::PreventContextMenu);
        label->installEventFilter(this);
    }
    connectAction(m_colourMenu, "Changecolour1", this, &GraphView::Changecolour1Click);
    connectAction(m_colourMenu, "Returntodefaultcolour1", this, &GraphView::Returntodefaultcolour1Click);
}

void GraphView::graphScrollChange(int position)
{
    if (!shareSelected())
        return;
    hideGraphTip();
    model().setAveraging(m_state->averaging());
    applySelection(model().scrollTo(position));
    update();
}

void GraphView::chkShowGridClick()
{
    if (shareSelected())
        refreshGraph();
}

bool GraphView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_state && event->type() == QEvent::MouseButtonPress && (watched == m_avg1 || watched == m_avg2)) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            showColourMenu(static_cast<QLabel*>(watched), press->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GraphView::showColourMenu(QLabel* label, const QPoint& globalPos)
{
    if (!m_colourMenu)
        return;
    m_colourTarget = label;
    m_colourMenu->popup(globalPos);
}

void GraphView::Changecolour1Click()
{
    QLabel* label = m_colourTarget ? m_colourTarget.data() : m_avg1;
    const QColor current = label->palette().color(QPalette::WindowText);
    const std::optional<QColor> chosen = m_dialogs->chooseColour(current, window());
    if (!chosen)
        return;
    // A colour equal to the label's background would make it vanish.
    if (chosen->rgb() == label->palette().color(label->backgroundRole()).rgb())
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, *chosen);
    label->setPalette(p);
    update();
}

void GraphView::Returntodefaultcolour1Click()
{
    QLabel* label = m_colourTarget ? m_colourTarget.data() : m_avg1;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, label == m_avg1 ? QColor(Qt::red) : QColor(Qt::blue));
    label->setPalette(p);
    update();
}

} // namespace trendmill
