#pragma once

#include "backtest/Optimiser.h"
#include "backtest/ResultMatrix.h"

#include <QImage>

namespace trendmill {

// The result map as the Backtest page shows it: the grey pairs, frame and
// ticks of the core map, the axis labels in a small serif face, and the white
// around the pairs left transparent so that the page shows through.
QImage resultMapPicture(const ResultMatrix& matrix, const OptimiserOutcome& outcome);

} // namespace trendmill
