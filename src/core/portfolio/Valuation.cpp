/*
 * Works out the computed columns of portfolio rows from their texts and a share's prices, and
 * applies the edits that change those texts. A row's name leads through findPortfolioShare and
 * seriesOf to a price series, and fillColumns turns that series into texts, for one row or,
 * through valueRows, for many. Adding a share and committing an edit end in the same calculation.
 * Editing shares the pending row and its earlier texts, held in the Portfolio, so setPendingRow
 * must run before a commit has anything to compare.
 */
#include "portfolio/Valuation.h"

#include "common/Text.h"
#include "portfolio/PortfolioText.h"
#include "screening/Crossings.h"
#include "store/PriceText.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace trendmill::portfolio {

namespace {

// Round: to the nearest whole number, halves to even (the default rounding
// mode), held in 64 bits.
int64_t roundWhole(long double x)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The tests below come before
    // the cast because converting NaN or a value outside 64 bits is undefined.
    const long double r = std::nearbyint(x);
    // Only NaN differs from itself; it becomes 0.
    if (!(r == r))
        return 0;
    if (r >= 9.2233720368547758e18L)
        return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18L)
        return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

// Only a positive number needs a sign added: to_string writes the minus itself, and 0 stays bare.
std::string signedPercent(int64_t t)
{
    return (t > 0 ? "+" : "") + std::to_string(t);
}

// "-" when the shorter average is at or below the longer one, "+" above it,
// "n/a" when there are not two averages or too few prices.
std::string averagePosition(std::span<const float> s, const ValuationSettings& v, const Emas* emas)
{
    const size_t n = s.size();
    if (!(v.a >= 1 && v.a < v.b) || n < size_t(v.b))
        return std::string(kNotAvailable);
    if (v.kind == AverageKind::Simple) {
        // Summed in single precision, newest price first, in the same order as simpleVerdict;
        // another order could round differently and tip a near tie. Equal averages give "-".
        float sumA = 0, sumB = 0;
        for (size_t i = 0; i < size_t(v.a); ++i)
            sumA += std::fabs(s[n - 1 - i]);
        for (size_t i = 0; i < size_t(v.b); ++i)
            sumB += std::fabs(s[n - 1 - i]);
        const long double avgA = (long double)sumA / v.a, avgB = (long double)sumB / v.b;
        return avgB >= avgA ? "-" : "+";
    }
    const Emas e = emas ? *emas : currentEmas(s, AveragePeriods{v.a, v.b}, emaFactors(v.a), emaFactors(v.b));
    return e.a <= e.b ? "-" : "+";
}

// The same period test as in averagePosition, so no averages are worked out for rows that will
// show "n/a" there.
bool exponentialPositions(const ValuationSettings& v)
{
    return v.kind == AverageKind::Exponential && v.a >= 1 && v.a < v.b;
}

// The columns of a row; `emas` are the share's exponential averages when
// they have been worked out already.
bool fillColumns(Row& row, const PriceSeries* series, const ValuationSettings& v, const Emas* emas)
{
    // Parsed before any column is written, so that a failure leaves the row as it was.
    const auto held = parseHeld(row[ColNoHeld]);
    if (!held)
        return false;
    const float paid = parsePriceText(row[ColPricePaid], v.decimalSeparator);
    const long double h = *held;
    // Dividing by 100 makes 250 held at 120.5 come to 301.25, shown as "301". This needs no
    // series, so it is done before the check for one.
    row[ColValuePaid] = std::to_string(roundWhole(h * (long double)paid / 100));
    if (!series || series->empty()) {
        for (int c : {ColChangeOnDay, ColTotalChange, ColAvPos, ColPriceNow, ColValueNow})
            row[size_t(c)] = std::string(kNotAvailable);
        return true;
    }
    const PriceSeries& s = *series;
    const size_t n = s.size();
    const float last = std::fabs(s[n - 1]);
    row[ColValueNow] = std::to_string(roundWhole((long double)last * h / 100));
    row[ColPriceNow] = formatPrice(last, v.decimalSeparator);
    // The ratio is rounded before 100 is taken off: 120 now against 80 paid is 150, so "+50". A
    // paid price of 0 gives 0 instead of a division by zero.
    const int64_t g = paid != 0 ? roundWhole((long double)last * 100 / (long double)paid) - 100 : 0;
    row[ColTotalChange] = signedPercent(g);
    const float prev = n >= 2 ? std::fabs(s[n - 2]) : 0.0f;
    if (n >= 2 && prev > 0) {
        // From 80 to 82 the ratio is 102.5, which rounds to the even 102 and shows +2%. An
        // unchanged price shows 0% without a sign, but a plus in the brackets.
        const int64_t t = roundWhole((long double)last * 100 / (long double)prev) - 100;
        const float d = last - prev;
        row[ColChangeOnDay] = signedPercent(t) + "% (" + (d >= 0 ? "+" : "") + formatPrice(d, v.decimalSeparator) + ")";
    } else {
        row[ColChangeOnDay] = std::string(kNotAvailable);
    }
    row[ColAvPos] = averagePosition(s, v, emas);
    return true;
}

} // namespace

bool updatePortfolioColumns(Row& row, const PriceSeries* series, const ValuationSettings& v)
{
    return fillColumns(row, series, v, nullptr);
}

// Needs a series entry, null or not, for every row, as both are read by the same index.
void valueRows(std::span<Row> rows, std::span<const PriceSeries* const> series, const ValuationSettings& v)
{
    if (!exponentialPositions(v)) {
        for (size_t i = 0; i < rows.size(); ++i)
            fillColumns(rows[i], series[i], v, nullptr);
        return;
    }
    // The exponential averages of all rows at once, several series side by side.
    std::vector<const PriceSeries*> found;
    // Maps a row to its place among the series found, which can be fewer than the rows: with
    // prices for rows 0 and 2 only, it holds 0, SIZE_MAX, 1.
    std::vector<size_t> at(rows.size(), SIZE_MAX);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (series[i] && !series[i]->empty()) {
            at[i] = found.size();
            found.push_back(series[i]);
        }
    }
    const std::vector<Emas> emas = currentEmasOfMany(found, AveragePeriods{v.a, v.b}, emaFactors(v.a), emaFactors(v.b));
    // Rows without prices get no averages; fillColumns returns before it would use them.
    for (size_t i = 0; i < rows.size(); ++i)
        fillColumns(rows[i], series[i], v, at[i] == SIZE_MAX ? nullptr : &emas[at[i]]);
}

// An unknown market, one that is not ticked and an unknown share code all give the same empty
// reference.
ShareRef findPortfolioShare(const MarketStore& store, std::string_view name)
{
    const auto [market, share] = store.splitDisplayName(name);
    const int key = store.keyOfMarket(market);
    if (key < 0)
        return {};
    const int slot = store.slotOfMarket(key);
    if (slot < 0 || !store.marketTicked(slot))
        return {};
    const int pos = MarketStore::positionOfCode(store.slots[size_t(slot)], share);
    if (pos < 0)
        return {};
    return {slot, pos};
}

// The pointer leads into the store's own vectors, so it must not be kept across a change to them.
const PriceSeries* seriesOf(const MarketStore& store, ShareRef ref)
{
    if (!ref.found() || ref.slot < 0 || ref.slot >= store.slotCount())
        return nullptr;
    const MarketSlot& s = store.slots[size_t(ref.slot)];
    if (ref.position >= int(s.series.size()))
        return nullptr;
    return &s.series[size_t(ref.position)];
}

// The reference must already be valid, since nothing is checked here; addPortfolioShare calls
// seriesOf first.
std::string portfolioName(const MarketStore& store, ShareRef ref)
{
    const std::string market = store.marketFileCode(ref.slot);
    const std::string share = trimRight(store.slots[size_t(ref.slot)].codeAt(ref.position));
    return store.affixPrefix ? market + ' ' + share : share + ' ' + market;
}

// The block starts at position 1: with delisted at 3, positions 1 to 3 belong to it and 0 does
// not.
bool isDelistedShare(const MarketStore& store, ShareRef ref)
{
    return ref.found() && ref.position >= 1 && ref.position <= int(store.slots[size_t(ref.slot)].delisted);
}

bool addPortfolioShare(Portfolio& p, int row, const MarketStore& store, ShareRef share, const CivilDate& today,
                       const ValuationSettings& settings, int* at)
{
    // Both refusals come before the first write to the portfolio.
    const PriceSeries* series = seriesOf(store, share);
    if (!series || isDelistedShare(store, share))
        return false;
    if (row < 0 || row >= p.rowCount()) {
        Row r;
        r[ColName] = portfolioName(store, share);
        r[ColDateOfPurchase] = purchaseDateText(today);
        r[ColPricePaid] = formatPrice(series->empty() ? 0.0f : std::fabs(series->back()), settings.decimalSeparator);
        // Must be a whole number, or the update below would fill nothing.
        r[ColNoHeld] = "0";
        updatePortfolioColumns(r, series, settings);
        p.rows.push_back(std::move(r));
        row = p.rowCount() - 1;
    } else {
        Row& r = p.rows[size_t(row)];
        r[ColName] = portfolioName(store, share);
        updatePortfolioColumns(r, series, settings);
    }
    p.modified = true;
    if (at)
        *at = row;
    return true;
}

void revaluePortfolio(Portfolio& p, const MarketStore& store, const ValuationSettings& settings)
{
    std::vector<const PriceSeries*> series;
    series.reserve(p.rows.size());
    // Pushes null for a share that is not found, which keeps the list in step with the rows.
    for (const Row& r : p.rows)
        series.push_back(seriesOf(store, findPortfolioShare(store, r[ColName])));
    valueRows(p.rows, series, settings);
}

CommitResult setPendingRow(Portfolio& p, int row, const MarketStore& store, const ValuationSettings& settings)
{
    // Selecting the pending row again must not retake the snapshot, or the texts from before the
    // edit would be lost.
    if (row == p.pendingRow && p.hasPendingEdit())
        return {};
    // Commits first, because the snapshot it compares with is overwritten below. A row out of
    // range therefore just ends the current edit.
    CommitResult r = changePortfolioPrice(p, store, settings);
    if (row >= 0 && row < p.rowCount()) {
        p.pendingRow = row;
        p.pendingBefore = p.rows[size_t(row)];
    }
    return r;
}

CommitResult changePortfolioPrice(Portfolio& p, const MarketStore& store, const ValuationSettings& settings)
{
    if (!p.hasPendingEdit()) {
        p.pendingRow = -1;
        return {};
    }
    Row& row = p.rows[size_t(p.pendingRow)];
    const Row& before = p.pendingBefore;
    CommitResult result;
    result.committed = true;
    // The message is built from the refused text before the call, so putting the old text back
    // does not alter it. Several messages are joined by line breaks.
    auto refuse = [&](int column, std::string message) {
        row[size_t(column)] = before[size_t(column)];
        result.error += (result.error.empty() ? "" : "\n") + message;
    };
    // Only a changed text is checked, so an unreadable one that was there before the edit does not
    // block the commit.
    if (row[ColNoHeld] != before[ColNoHeld] && !parseHeld(row[ColNoHeld]))
        refuse(ColNoHeld, heldConversionError(row[ColNoHeld]));
    if (row[ColDateOfPurchase] != before[ColDateOfPurchase] && !isPurchaseDateText(row[ColDateOfPurchase]))
        refuse(ColDateOfPurchase, dateConversionError(row[ColDateOfPurchase]));
    const std::string& price = row[ColPricePaid];
    if (price.empty() || price == "0")
        row[ColPricePaid] = before[ColPricePaid];
    // Only a row whose texts changed is a change to save.
    if (row != before) {
        // Compared after the refused texts are back, so an edit refused in full sets no flag here.
        p.modified = true;
        updatePortfolioColumns(row, seriesOf(store, findPortfolioShare(store, row[ColName])), settings);
    }
    p.pendingRow = -1;
    return result;
}

void setPurchaseDate(Portfolio& p, const CivilDate& date)
{
    if (!p.hasPendingEdit())
        return;
    // The snapshot is left alone, so the commit still sees the date as changed and recomputes the
    // row.
    p.rows[size_t(p.pendingRow)][ColDateOfPurchase] = purchaseDateText(date);
    p.modified = true;
}

} // namespace trendmill::portfolio
