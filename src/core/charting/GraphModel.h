#pragma once

#include "charting/Averaging.h"
#include "charting/GraphPoints.h"
#include "charting/GraphWindow.h"
#include "store/DayDate.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trendmill {

// The graph of the current share: its prices, the range and scroll position,
// the averaging settings, and what calculateGraph and the vertical range made
// of them. The window owns one and paints from it; nothing here needs a widget.
class GraphModel {
  public:
    // The current share's prices and its market's day list (both copied).
    void setShare(std::span<const float> series, std::span<const DayDate> days);
    void clearShare();
    bool hasShare() const { return m_hasShare; }

    void setRange(int rangeIndex) { m_range = rangeIndex; }
    int range() const { return m_range; }
    void setAveraging(const AveragingSettings& settings) { m_averaging = settings; }
    const AveragingSettings& averaging() const { return m_averaging; }

    // The window at the right end of the series, the scroll bar for it, and a
    // fresh graph (always recomputed, so a new share with the same length
    // never shows the previous share's points).
    const GraphSelection& refreshGraphSelection();
    // The scroll bar moved: the window ends at `position`; the graph is recomputed.
    const GraphSelection& scrollTo(int position);
    // calculateGraph and the vertical range for the current window and settings.
    void refreshGraph();

    const GraphSelection& selection() const { return m_selection; }
    const GraphWindow& window() const { return m_selection.window; }
    bool crossoverEnabled() const { return m_selection.crossoverEnabled; }
    // Nothing to draw: no share, or a share without prices.
    bool empty() const { return !m_hasShare || m_selection.window.empty(); }

    const TGraphArray& points() const { return m_points; }
    const std::optional<VerticalRange>& verticalRange() const { return m_valueRange; }
    std::span<const float> series() const { return m_series; }
    std::span<const DayDate> days() const { return m_days; }
    int seriesLength() const { return int(m_series.size()); }

    // The next-day crossover price at the window's end, and the message that shows it.
    std::optional<float> crossoverPrice() const;
    std::string crossoverText(char decimalSeparator = '.') const;

  private:
    bool m_hasShare = false;
    std::vector<float> m_series;
    std::vector<DayDate> m_days;
    int m_range = kDefaultRange;
    AveragingSettings m_averaging;
    GraphSelection m_selection;
    TGraphArray m_points;
    std::optional<VerticalRange> m_valueRange;
};

} // namespace trendmill
