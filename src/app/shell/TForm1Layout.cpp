// How the window follows its size, the range choice and the page control.
#include "app/backtest/BacktestPage.h"
#include "app/charting/GraphView.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/shell/LayoutTable.h"
#include "app/shell/PageControl.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/TForm1.h"
#include "charting/GraphWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace trendmill {

QSize TForm1::outerSize() const
{
    return size() + frameAllowance();
}

void TForm1::setOuterSize(QSize outer)
{
    resize(outer - frameAllowance());
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize()
{
    // Qt can deliver a resize before the window's controls are in place, so nothing below may run
    // until m_created is set.
    if (!m_created)
        return;
    const QSize outer = outerSize();
    // The page control takes its new height first, because pageHeight() is read from it below and
    // feeds the layout rules.
    PageControl2->resize(PageControl2->width(), std::max(0, pageControlHeightFor(outer.height())));

    ResizeInput in;
    in.outerWidth = outer.width();
    in.outerHeight = outer.height();
    in.pageHeight = PageControl2->pageHeight();
    in.wide = PageControl2->width() != kNormalPageControlWidth;
    // isHidden() reports the bar's own hidden flag. isVisible() would also be false while the
    // window itself is not shown yet.
    in.scrollBarHidden = graphScroll->isHidden();
    in.resultMapShown = m_backtest->resultMapShown();
    const ResizeLayout r = computeResizeLayout(in);

    // Widths and heights are held at 0 or more: in a very small window the rules may give, say,
    // -20, which is passed on as 0.
    Graph->setGeometry(r.graphLeft, Graph->y(), std::max(0, r.graphWidth), std::max(0, r.graphHeight));
    grdPrice->setGeometry(r.graphLeft, grdPrice->y(), std::max(0, r.graphWidth), grdPrice->height());
    lblGraphTitle->setGeometry(r.graphLeft, lblGraphTitle->y(), std::max(0, r.graphWidth), lblGraphTitle->height());
    lblRange->move(r.lblRangeLeft, r.labelsTop);
    lstRange->move(r.lstRangeLeft, r.lstRangeTop);
    chkShowGrid->move(r.chkShowGridLeft, r.chkShowGridTop);
    lblAvg1->move(r.lblAvg1Left, r.labelsTop);
    lblAvg2->move(r.lblAvg2Left, r.labelsTop);
    graphScroll->setGeometry(r.scrollLeft, r.scrollTop, std::max(0, r.scrollWidth), graphScroll->height());
    lstAllShares->resize(lstAllShares->width(), std::max(0, r.allSharesHeight));

    // Every page is placed from the same result, after the window's own controls.
    for (const std::unique_ptr<Page>& page : m_pages)
        page->layoutPage(r);

    if (m_state->currentShare().selected)
        populatePriceGrid();
}

void TForm1::lstRangeChange()
{
    // A running backtest is cancelled before the scroll bar, the layout or the graph window
    // changes.
    if (m_backtest->isBacktestRunning())
        m_backtest->cancelBacktest();
    // "All years" shows the whole series: no scroll bar, a taller graph.
    graphScroll->setHidden(lstRange->currentIndex() == kAllYears);
    // Must follow setHidden: FormResize reads the bar's hidden flag to decide the graph's size.
    FormResize();
    // The window at the share's last price, and the graph computed once for it.
    if (m_state->currentShare().selected)
        Graph->refreshGraphSelection();
}

void TForm1::PageControl2Change()
{
    QWidget* open = PageControl2->currentPage();
    // The graph shows the Backtest page's averages while it is open, the
    // Averages page's otherwise.
    changeSpinValues(open != m_backtest->page);
    // Runs on a change to any page but the portfolio's, whichever page was open before, and needs
    // a selected share.
    if (m_state->currentShare().selected && open != m_portfolio->page)
        m_portfolio->normalPortfolioSize();
    // The opened page hears of it last, when the averages and the portfolio size are already
    // settled.
    for (const std::unique_ptr<Page>& page : m_pages)
        if (page->widget() == open)
            page->pageShown();
}

void TForm1::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FormClick();
    QMainWindow::mousePressEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // True swallows the event. allSharesMouseEvent gives it just for the mouse move that ran a
    // drag, so presses and releases still reach the list.
    if (watched == lstAllShares->viewport() && allSharesMouseEvent(event))
        return true;
    // Alt with the left button opens the proxy settings. The press is not swallowed, so the button
    // still gets it.
    if (watched == btnHelp && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && (me->modifiers() & Qt::AltModifier))
            openProxySettings();
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace trendmill
