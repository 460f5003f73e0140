#pragma once

#include "charting/Averaging.h"
#include "charting/GraphPoints.h"
#include "charting/GraphWindow.h"

#include <optional>
#include <string>

namespace trendmill {

// The price at which the next day's close would make the two averages (or the
// price and the single average) equal, from the graph points at E. 0 when no
// average is shown. Nothing when the longer average has no value at E (fewer
// prices than its period) or the window is empty: there is no such price then.
std::optional<float> nextDayCrossoverPrice(const TGraphArray& points, const GraphWindow& window,
                                           const AveragingSettings& settings);

// The text of the crossover message box for a result of nextDayCrossoverPrice.
std::string crossoverMessage(const std::optional<float>& price, const GraphWindow& window,
                             const AveragingSettings& settings, char decimalSeparator = '.');

} // namespace trendmill
