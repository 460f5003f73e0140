// The readers of a history answer on any bytes: the index history or a share
// history, put into a market as the market update puts them. The input is an
// option byte, the market as its price file (see takeMarket) and the answer.
// Option bits: 0 a share history (else the index history), 1 the Close column
// (else Adj Close), 2 a closing quote (index) or quoted shares (shares), 3-4
// how many of the market's days it had before the update (none, a half,
// three quarters, all). The market afterwards must be one that Save can write
// and the next start read.
#include "FuzzSupport.h"
#include "acquisition/HistoryMerge.h"
#include "acquisition/MarketUpdate.h"

#include <algorithm>
#include <cmath>

using namespace trendmill;

namespace {

template <class Prices> void requireFinite(const Prices& prices)
{
    for (float p : prices)
        fuzz::require(std::isfinite(p), "every price is a number");
}

// The market as the update finds it before the index history: its first d0 days.
void keepOldDays(MarketSlot& m, size_t d0)
{
    const size_t dropped = m.days.size() - d0;
    m.days.resize(d0);
    for (auto& s : m.series)
        s.resize(s.size() > dropped ? s.size() - dropped : 0);
}

void indexHistory(MarketSlot& m, std::string_view answer, uint8_t choice, size_t d0)
{
    const PriceColumn column = choice & 0x02 ? PriceColumn::Close : PriceColumn::AdjClose;
    const bool closing = choice & 0x04;
    const DayDate q = m.days.empty() ? encodeDayDate(17, 3, 2008) : m.days.back();
    const float quotePrice = 1234.5f;
    keepOldDays(m, d0);
    const DayDate after = m.days.empty() ? DayDate(0) : m.days.back();
    if (closing && q <= after)
        return; // the market has the quote day already: the update asks no history
    const std::optional<IndexHistory> h = readIndexHistory(answer, closing, q, quotePrice, after, column);
    if (!h)
        return;
    fuzz::require(h->days.size() == h->prices.size(), "a price for every new day");
    requireFinite(h->prices);
    if (m.series.empty())
        m.series.emplace_back();
    auto& index = m.series[0];
    const long from = long(index.size());
    m.days.insert(m.days.end(), h->days.begin(), h->days.end());
    index.insert(index.end(), h->prices.begin(), h->prices.end());
    indexSpikeFilter(index, from + 1, from + long(h->days.size()) - 2);
    if (m.codes.empty())
        m.codes = padCode("^FZ");
    fuzz::requireMarketReadsBack(m);
}

void shareHistory(MarketSlot& m, std::string_view answer, uint8_t choice, size_t d0)
{
    const PriceColumn column = choice & 0x02 ? PriceColumn::Close : PriceColumn::AdjClose;
    const size_t n = m.days.size();
    const int shares = std::min(m.shareCount(), 9);
    m.codes.resize(size_t(shares) * kCodeWidth);
    m.series.resize(size_t(shares));
    m.delisted = uint16_t(std::min<int>(m.delisted, std::max(0, shares - 1)));
    // Each share as the constituents pages leave it: its prices of the first
    // d0 days, and on odd places with quoted shares the quote day's price.
    std::vector<ShareMergePlan> plans(static_cast<size_t>(shares));
    for (int p = 1; p < shares; ++p) {
        auto& s = m.series[size_t(p)];
        const float last = s.empty() ? 0.0f : s.back();
        s.resize(s.size() > n - d0 ? s.size() - (n - d0) : 0);
        const int oldLength = int(s.size());
        const bool quoted = (choice & 0x04) && p % 2 == 1 && n > d0 && last != 0.0f;
        if (quoted)
            s.push_back(last);
        plans[size_t(p)] = planShareMerge(s, oldLength, quoted, int(d0));
    }
    NewDaysTable table(shares);
    for (int p = 1; p < shares; ++p) {
        auto& s = m.series[size_t(p)];
        mergeShareHistory(s, answer, m.days, int(d0), plans[size_t(p)], column, p, table);
        if (plans[size_t(p)].oldLength > 0)
            fuzz::require(s.size() == size_t(plans[size_t(p)].oldLength) + (n - d0),
                          "a share's series gains one element per new day");
        requireFinite(s);
    }
    for (size_t row = 0; row < table.size(); ++row)
        fuzz::require(isRealDayDate(table.day(row)), "the new days table holds real days");
    insertMajorityDays(m, table, shares);
    fuzz::requireMarketReadsBack(m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    std::span<const uint8_t> rest(data + 1, size - 1);
    MarketSlot market = fuzz::takeMarket(rest);
    const std::string_view answer(reinterpret_cast<const char*>(rest.data()), rest.size());
    const size_t n = market.days.size();
    static const size_t kQuarters[] = {0, 2, 3, 4};
    const size_t d0 = n * kQuarters[(choice >> 3) & 3] / 4;
    if (choice & 0x01)
        shareHistory(market, answer, choice, d0);
    else
        indexHistory(market, answer, choice, d0);
    return 0;
}
