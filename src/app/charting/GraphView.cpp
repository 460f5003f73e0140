#include "app/charting/GraphView.h"

#include <QPainter>

namespace trendmill {

GraphView::GraphView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphView::refreshGraphSelection() {}

void GraphView::refreshGraph()
{
    update();
}

void GraphView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawLine(0, 0, 0, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

} // namespace trendmill
