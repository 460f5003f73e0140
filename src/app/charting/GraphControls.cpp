// The controls that steer the graph: the scroll bar, the grid box, the colour
// menu of the average labels and the Averages page's periods and kind.
#include "app/charting/GraphDialogs.h"
#include "app/charting/GraphView.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/screening/AveragesPage.h"
#include "app/shell/ClickGate.h"
#include "app/shell/TForm1.h"
#include "screening/PriceFilter.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>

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
    if (!m_form)
        return;
    TForm1& f = *m_form;
    connect(f.graphScroll, &QScrollBar::valueChanged, this, &GraphView::graphScrollChange);
    f.gate().connectCheck(f.chkShowGrid, this, [this] { chkShowGridClick(); });

    // The popup menu of the graph (menu items do not pass the click gate).
    connectAction(f.popupGraph, "Printgraph1", this, &GraphView::Printgraph1Click);
    connectAction(f.popupGraph, "Savegraphtofile1", this, &GraphView::Savegraphtofile1Click);
    connectAction(f.popupGraph, "Copygraphtoclipboard1", this, &GraphView::Copygraphtoclipboard1Click);
    connectAction(f.popupGraph, "Nextdaycrossoverprice1", this, &GraphView::Nextdaycrossoverprice1Click);

    // The colour menu of the two average labels opens on a right press that
    // passed the click gate.
    for (QLabel* label : {f.lblAvg1, f.lblAvg2}) {
        label->setContextMenuPolicy(Qt::PreventContextMenu);
        label->installEventFilter(this);
    }
    connectAction(f.ColourMenu, "Changecolour1", this, &GraphView::Changecolour1Click);
    connectAction(f.ColourMenu, "Returntodefaultcolour1", this, &GraphView::Returntodefaultcolour1Click);

    // The periods and the kind of the Averages page.
    AveragesPage& av = f.averagesPage();
    for (QSpinBox* spin : {av.spnAverage1, av.spnAverage2})
        connect(spin, &QSpinBox::textChanged, this, [this, spin] { spnAverageChange(spin); });
    connect(av.optSimple, &QRadioButton::clicked, this, [this] { optKindClick(true); });
    connect(av.optExp, &QRadioButton::clicked, this, [this] { optKindClick(false); });
}

void GraphView::graphScrollChange(int position)
{
    if (!shareSelected())
        return;
    hideGraphTip();
    m_model.setAveraging(m_form->averaging());
    applySelection(m_model.scrollTo(position));
    update();
}

void GraphView::chkShowGridClick()
{
    if (shareSelected())
        refreshGraph();
}

void GraphView::spnAverageChange(QSpinBox* spin)
{
    if (!processSpinEdit(spin->text().toStdString(), spin->minimum(), spin->maximum()))
        return;
    // The periods follow the spin edits even while no share is selected, so
    // the next share selected shows them.
    m_form->changeSpinValues(true);
    if (!shareSelected())
        return;
    m_form->portfolioPage().updatePortfolioGrid();
    m_form->averagesPage().populateUpDownLists();
    refreshGraph();
}

void GraphView::optKindClick(bool simple)
{
    AveragesPage& av = m_form->averagesPage();
    // The gate is consulted (help mode shows the topic) and the click goes on.
    m_form->gate().hintDown(simple ? static_cast<QWidget*>(av.optSimple) : av.optExp);
    m_form->averaging().kind = simple ? AverageKind::Simple : AverageKind::Exponential;
    if (!shareSelected())
        return;
    av.populateUpDownLists();
    refreshGraph();
}

bool GraphView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_form && event->type() == QEvent::MouseButtonPress &&
        (watched == m_form->lblAvg1 || watched == m_form->lblAvg2)) {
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
    if (!m_form->ColourMenu)
        return;
    m_colourTarget = label;
    m_form->ColourMenu->popup(globalPos);
}

void GraphView::Changecolour1Click()
{
    QLabel* label = m_colourTarget ? m_colourTarget.data() : m_form->lblAvg1;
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
    QLabel* label = m_colourTarget ? m_colourTarget.data() : m_form->lblAvg1;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, label == m_form->lblAvg1 ? QColor(Qt::red) : QColor(Qt::blue));
    label->setPalette(p);
    update();
}

} // namespace trendmill
