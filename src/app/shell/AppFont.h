#pragma once

#include <QFont>

namespace trendmill {

// The window's font: a sans-serif face at 11 pixels, which fits the design
// sizes of the layout (captions fit 60 x 25 buttons). Sized in pixels, so it
// keeps its size whatever the screen's font settings say.
QFont windowFont();

} // namespace trendmill
