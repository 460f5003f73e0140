/*
 * Keeps the state the pages share and tells them of changes by signal. Setters that emit store the
 * value first, so listeners already read the new one.
 */
#include "app/shell/WindowState.h"

namespace trendmill {

WindowState::WindowState(std::filesystem::path dataDir, std::unique_ptr<Prompts> prompts, std::unique_ptr<Clock> clock)
    : QObject(nullptr), m_dataDir(std::move(dataDir)), m_prompts(std::move(prompts)), m_clock(std::move(clock))
{
}

WindowState::~WindowState() = default;

bool WindowState::hasCurrentSeries() const
{
    const CurrentShare& cur = m_current;
    // Slot and position are plain indexes that can outlive a change of the store, so both are
    // checked against it on each call.
    if (!cur.selected || cur.slot < 0 || cur.slot >= m_store.slotCount())
        return false;
    const MarketSlot& s = m_store.slots[size_t(cur.slot)];
    return !s.isFree() && cur.position >= 0 && cur.position < int(s.series.size());
}

void WindowState::changeAveraging(const SpinValues& values)
{
    m_averaging = values.settings;
    m_labels = values;
    Q_EMIT averagingChanged();
}

void WindowState::setAverageKind(AverageKind kind)
{
    m_averaging.kind = kind;
    Q_EMIT averagingChanged();
}

void WindowState::setAveragePeriods(int a, int b)
{
    m_averaging.a = a;
    m_averaging.b = b;
}

void WindowState::setPortfolioModified(bool modified)
{
    // The signal goes out even when the flag keeps its value.
    m_portfolioModified = modified;
    Q_EMIT modifiedChanged();
}

} // namespace trendmill
