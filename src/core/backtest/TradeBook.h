#pragma once

#include "backtest/BacktestEngine.h"

#include <algorithm>

namespace trendmill {

// The running accounts of a walk: shared by the report path and the
// optimiser's fast path so that both close positions with the same arithmetic.
class TradeBook {
  public:
    TradeBook(const EngineParams& params, int lastPosition) : m_params(params)
    {
        if (params.spreadBet) {
            m_total = 0.0f;
            m_stake = params.minBet;
            m_marginTotal = float(params.margin) * params.minBet;
        } else {
            m_total = 1.0f;
        }
        m_shortest = lastPosition;
    }

    // Closes a position held from `entry` to `exit` (both series positions or
    // both offsets from one origin). `entryPrice` is above 0; `exitPrice` is
    // the price it is closed at.
    void close(int entry, int exit, bool isLong, float entryPrice, float exitPrice, std::vector<TradeLine>* lines)
    {
        ++m_trades;
        const int held = exit - entry;
        m_longest = std::max(m_longest, held);
        m_shortest = std::min(m_shortest, held);
        float r;
        const float stakeUsed = m_stake;
        if (m_params.spreadBet) {
            const double points =
                isLong ? double(exitPrice) - double(entryPrice) : double(entryPrice) - double(exitPrice);
            r = float((points - double(m_params.spread)) * double(m_stake));
            m_total = m_total + r;
        } else {
            r = isLong ? exitPrice / entryPrice : entryPrice / exitPrice;
            m_total = m_total * r;
        }
        if (lines)
            lines->push_back({entry, exit, r, stakeUsed});
        if (m_params.spreadBet) {
            if (m_total >= 0) {
                m_stake = float(std::min(double(m_total) / double(m_params.margin) + double(m_params.minBet),
                                         double(m_params.maxBet)));
            } else {
                m_marginTotal = m_marginTotal - m_total;
                m_total = 0.0f;
                m_stake = m_params.minBet;
            }
        }
        if (r > 1) {
            ++m_wins;
            m_biggestWin = std::max(m_biggestWin, r);
        } else {
            m_biggestLoss = std::min(m_biggestLoss, r);
        }
    }

    float value() const
    {
        if (m_trades == 0)
            return 0.0f;
        return m_params.spreadBet ? m_total / m_marginTotal : m_total - 1.0f;
    }

    void fill(EngineOutcome& o) const
    {
        o.value = value();
        o.trades = m_trades;
        o.wins = m_wins;
        o.total = m_total;
        o.marginTotal = m_marginTotal;
        o.biggestWin = m_biggestWin;
        o.biggestLoss = m_biggestLoss;
        o.longest = m_longest;
        o.shortest = m_shortest;
    }

  private:
    const EngineParams m_params;
    int m_trades = 0;
    int m_wins = 0;
    float m_total = 0.0f;
    float m_stake = 0.0f;
    float m_marginTotal = 0.0f;
    float m_biggestWin = 1.0f;
    float m_biggestLoss = 1.0f;
    int m_longest = 0;
    int m_shortest = 0;
};

// The price a position is closed at: the day's price, or on a day without a
// price the last price the share had since the position opened.
template <class Price> inline float exitPrice(Price&& price, int entry, int exit)
{
    for (int k = exit; k > entry; --k) {
        float p = price(k);
        if (p > 0)
            return p;
    }
    return price(entry);
}

} // namespace trendmill
