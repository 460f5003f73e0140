/*
 * Draws the price graph with a given QPainter, so the screen, a saved picture and the printer
 * share one drawing path. plotGraph builds a GraphGeometry from the canvas, the margins and the
 * model's window and value range, and that geometry turns points and values into pixels for ticks
 * and curves alike. paintGraphBox adds the white ground and the side lines before calling it.
 * Nothing here changes the model, which must have its window and range computed beforehand.
 */
#include "app/charting/GraphPainter.h"

#include "charting/GraphModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygon>

namespace trendmill {

namespace {

const QColor kSilver(192, 192, 192);

// The length is passed on because a string_view need not end in a zero byte.
QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A series from position s to E; a series that starts at or after E draws nothing.
void drawSeries(QPainter& p, const GraphGeometry& g, const TGraphArray& points, int s, int e, float TGraphPoint::*value)
{
    if (s >= e)
        return;
    // Both ends count: positions 3 to 7 give five points.
    QPolygon line(e - s + 1);
    for (int j = s; j <= e; ++j)
        line.setPoint(j - s, g.pointX(j), g.valueY(points[size_t(j)].*value));
    p.drawPolyline(line);
}

} // namespace

void plotGraph(QPainter& p, const GraphModel& model, QSize canvas, const GraphMargins& m, const GraphStyle& style)
{
    if (model.empty() || !model.verticalRange())
        return;
    const GraphWindow& window = model.window();
    const VerticalRange& range = *model.verticalRange();
    const int W = canvas.width();
    const int H = canvas.height();
    const GraphGeometry g(W, H, m, window, range);
    const int axisY = g.axisY();

    // Measured for the painter's own device, so labels take their true size both on screen and on
    // a page of far higher resolution.
    const QFontMetrics fm(p.font(), p.device());
    const TextWidthFn textWidth = [&fm](std::string_view s) { return fm.horizontalAdvance(qs(s)); };
    auto drawTextAt = [&](int left, int top, const std::string& text) {
        // drawText takes the baseline, while the callers give the top of the text, hence the
        // ascent.
        p.drawText(left, top + fm.ascent(), qs(text));
    };

    // Thin lines end on their last pixel; wide printer lines have round ends.
    QPen black(Qt::black, style.penWidth, Qt::SolidLine, style.penWidth > 1 ? Qt::RoundCap : Qt::SquareCap,
               Qt::RoundJoin);
    QPen silver = black;
    silver.setColor(kSilver);
    p.setPen(black);
    p.setBrush(Qt::NoBrush);

    // 1-2. The time axis: a tick at the start of each month, year or decade shown.
    const TimeLabelMode mode = chooseTimeLabelMode(window.pointCount(), W, textWidth);
    for (const TimeTick& t : timeTicks(g, model.days(), model.seriesLength(), window, mode, textWidth)) {
        p.drawLine(t.x, H, t.x, axisY);
        if (style.grid) {
            p.setPen(silver);
            p.drawLine(t.x, axisY, t.x, m.top);
            p.setPen(black);
        }
        if (t.drawLabel)
            drawTextAt(t.labelX, axisY + 2, t.label);
    }

    // 3. The value axis.
    for (const ValueTick& v : valueTicks(g, range, style.decimalSeparator)) {
        p.drawLine(m.left * 9 / 10, v.y, m.left, v.y);
        if (style.grid) {
            p.setPen(silver);
            p.drawLine(m.left + 1, v.y, W - m.right, v.y);
            p.setPen(black);
        }
        // Right-aligned: with a left margin of 50, a gap of 4 and a text 20 wide, the label starts
        // at 26.
        drawTextAt(m.left - fm.horizontalAdvance(qs(v.text)) - m.labelGap, v.y - m.labelRaise, v.text);
    }

    // 4. The axes.
    p.drawLine(m.left, axisY, m.left, m.top);
    // Drawn after the grid, so that black covers the silver pixels where its lines meet the time
    // axis.
    p.drawLine(m.left, axisY, W - m.right, axisY);

    // 5. The averages, then the price on top.
    const TGraphArray& points = model.points();
    const AveragingSettings& av = model.averaging();
    const int E = window.last;
    if (av.twoAverages()) {
        QPen pen = black;
        pen.setColor(style.avg2);
        p.setPen(pen);
        drawSeries(p, g, points, averageStart(av.b, window), E, &TGraphPoint::avg2);
    }
    if (av.anyAverage()) {
        QPen pen = black;
        pen.setColor(style.avg1);
        p.setPen(pen);
        drawSeries(p, g, points, averageStart(av.firstPeriod(), window), E, &TGraphPoint::avg1);
    }
    p.setPen(black);
    drawSeries(p, g, points, window.first, E, &TGraphPoint::price);
}

void paintGraphBox(QPainter& p, const GraphModel& model, QSize size, const GraphStyle& style)
{
    // GraphView has Qt skip erasing the widget, so this fill must cover all of it.
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.setPen(Qt::black);
    p.drawLine(0, 0, 0, size.height() - 1);
    p.drawLine(size.width() - 1, 0, size.width() - 1, size.height() - 1);
    plotGraph(p, model, size, kScreenMargins, style);
}

} // namespace trendmill
