/*
 * Holds one share's prices, days and settings together with the selection, points and value range
 * worked out from them. New prices, range or averaging settings take effect in the derived state
 * only after a refresh call, so callers set first and refresh afterwards. The crossover methods
 * read that derived state as it stands.
 */
#include "charting/GraphModel.h"

#include "charting/Crossover.h"

namespace trendmill {

void GraphModel::setShare(std::span<const float> series, std::span<const DayDate> days)
{
    m_hasShare = true;
    m_series.assign(series.begin(), series.end());
    m_days.assign(days.begin(), days.end());
}

void GraphModel::clearShare()
{
    m_hasShare = false;
    m_series.clear();
    m_days.clear();
    m_selection = {};
    m_points.clear();
    m_valueRange.reset();
}

const GraphSelection& GraphModel::refreshGraphSelection()
{
    m_selection = trendmill::refreshGraphSelection(seriesLength(), m_range);
    refreshGraph();
    return m_selection;
}

const GraphSelection& GraphModel::scrollTo(int position)
{
    m_selection = scrollGraph(seriesLength(), m_range, position);
    refreshGraph();
    return m_selection;
}

void GraphModel::refreshGraph()
{
    // The points must be filled first, as the vertical range is read from them.
    calculateGraph(m_series, m_selection.window, m_averaging, m_points);
    m_valueRange = trendmill::verticalRange(m_points, m_selection.window, m_averaging);
}

std::optional<float> GraphModel::crossoverPrice() const
{
    return nextDayCrossoverPrice(m_points, m_selection.window, m_averaging);
}

std::string GraphModel::crossoverText(char decimalSeparator) const
{
    return crossoverMessage(crossoverPrice(), m_selection.window, m_averaging, decimalSeparator);
}

} // namespace trendmill
