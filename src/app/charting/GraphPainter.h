#pragma once

#include "charting/GraphAxes.h"

#include <QColor>
#include <QSize>

class QPainter;

namespace trendmill {

class GraphModel;

// How plotGraph draws: the colours of the two averages (the font colours of
// lblAvg1 and lblAvg2), the grid, the pen width and the decimal separator of
// the value labels.
struct GraphStyle {
    QColor avg1 = Qt::red;
    QColor avg2 = Qt::blue;
    bool grid = true;
    int penWidth = 1;
    char decimalSeparator = '.';
};

// Draws the graph of the model on a canvas of `canvas` pixels with the given
// margins: time axis with its labels, value axis with its steps, the grid when
// on, then the averages and the price on top. The painter's font sizes the
// labels. Nothing is drawn when the model has nothing to show; the canvas is
// not cleared.
void plotGraph(QPainter& painter, const GraphModel& model, QSize canvas, const GraphMargins& margins,
               const GraphStyle& style);

// The paint box's picture: white, a line down each edge, and the graph with
// the screen margins.
void paintGraphBox(QPainter& painter, const GraphModel& model, QSize size, const GraphStyle& style);

} // namespace trendmill
