#include "acquisition/HistoryMerge.h"

#include "store/MarketStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace trendmill {

void NewDaysTable::reset(int shareCount)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_shareCount = shareCount;
    m_days.clear();
    m_rows.clear();
    m_rowOfDay.clear();
}

void NewDaysTable::put(DayDate day, int position, float price)
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto [it, added] = m_rowOfDay.try_emplace(day, m_days.size());
    if (added) {
        m_days.push_back(day);
        m_rows.emplace_back();
    }
    auto& row = m_rows[it->second];
    for (auto& cell : row)
        if (cell.first == position) {
            cell.second = price;
            return;
        }
    row.emplace_back(position, price);
}

float NewDaysTable::value(size_t row, int position) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& cell : m_rows[row])
        if (cell.first == position)
            return cell.second;
    return 0.0f;
}

std::vector<float> NewDaysTable::denseRow(size_t row) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<float> dense(size_t(m_shareCount), 0.0f);
    for (const auto& [position, price] : m_rows[row])
        if (position >= 0 && position < m_shareCount)
            dense[size_t(position)] = price;
    return dense;
}

ShareMergePlan planShareMerge(std::span<const float> series, int oldLength, bool quoted, int d0)
{
    ShareMergePlan plan;
    plan.oldLength = std::clamp(oldLength, 0, d0);
    plan.quoted = quoted && !series.empty();
    plan.fromDay = d0;
    if (plan.oldLength == 0 || series.empty() || series.back() > 0)
        return plan;
    // An unquoted share without a price on its last day is asked from the
    // market day after its last positive price; with none, like the others.
    for (int i = plan.oldLength - 1; i >= 0; --i)
        if (series[size_t(i)] > 0) {
            plan.fromDay = d0 - plan.oldLength + i + 1;
            break;
        }
    return plan;
}

namespace {

// The lines of an answer after its header, from the last to the first.
class RecordsFromOldest {
  public:
    explicit RecordsFromOldest(std::string_view answer) : m_text(answer), m_end(answer.size())
    {
        // A final line feed ends the last line; text after it there is none.
        if (m_end > 0 && m_text[m_end - 1] == '\n')
            --m_end;
    }
    bool next(std::string_view& line)
    {
        if (m_end == 0 || m_done)
            return false;
        const void* found = memrchr(m_text.data(), '\n', m_end);
        if (!found) {
            m_done = true; // the header line
            return false;
        }
        const size_t lf = size_t(static_cast<const char*>(found) - m_text.data());
        line = m_text.substr(lf + 1, m_end - lf - 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_end = lf;
        return true;
    }

  private:
    std::string_view m_text;
    size_t m_end;
    bool m_done = false;
};

bool spike(float x, float previous, float next)
{
    const float ax = std::fabs(x), ap = std::fabs(previous), an = std::fabs(next);
    return (2 * ax < ap && 2 * ax < an) || (ax > 2 * ap && ax > 2 * an);
}

} // namespace

void indexSpikeFilter(std::span<float> s, long from, long to)
{
    from = std::max(from, 1L);
    to = std::min(to, long(s.size()) - 2);
    for (long i = from; i <= to; ++i) {
        const float x = s[size_t(i)];
        if (x == 0.0f || spike(x, s[size_t(i - 1)], s[size_t(i + 1)]))
            s[size_t(i)] = carriedForward(s[size_t(i - 1)]);
    }
}

void shareSpikeFilter(std::span<float> s, long from, long to)
{
    from = std::max(from, 1L);
    to = std::min(to, long(s.size()) - 2);
    for (long i = from; i <= to; ++i)
        if (spike(s[size_t(i)], s[size_t(i - 1)], s[size_t(i + 1)]))
            s[size_t(i)] = carriedForward(s[size_t(i - 1)]);
}

void mergeShareHistory(PriceSeries& series, std::string_view answer, const std::vector<DayDate>& days, int d0,
                       const ShareMergePlan& plan, PriceColumn column, int position, NewDaysTable& table)
{
    const long n = long(days.size());
    if (n == 0)
        return;
    const DayDate last = days.back();
    const bool existing = plan.oldLength > 0;
    const float quotePrice = plan.quoted && !series.empty() ? series.back() : 0.0f;

    long offset = 0;    // the market day of series place 0
    long writeFrom = 0; // the first place the answer may write
    bool laidOut = false;
    // Lays the series out over its days: the old prices where they were, the
    // new days empty, the quote day's price on the last day. A new share
    // starts at its oldest record's market day.
    auto layOut = [&](long firstDay) {
        const long m = existing ? plan.oldLength + (n - d0) : n - firstDay;
        const long keep = existing ? plan.oldLength : 0;
        series.resize(size_t(keep));
        series.resize(size_t(m), 0.0f);
        if (plan.quoted)
            series[size_t(m - 1)] = quotePrice;
        offset = n - m;
        writeFrom = existing ? plan.fromDay - offset : 0;
        laidOut = true;
    };
    if (existing)
        layOut(0);

    long firstWritten = -1, lastWritten = -1;
    long k = 0; // the market day of the last record
    if (isUsableAnswer(answer)) {
        RecordsFromOldest records(answer);
        std::string_view line;
        while (records.next(line)) {
            const int date = recordDay(line);
            if (date < 0 || date > last)
                continue;
            const DayDate f = DayDate(date);
            if (!laidOut) {
                // The highest market day not after the oldest record.
                const long g =
                    f < days.front() ? 0 : long(std::upper_bound(days.begin(), days.end(), f) - days.begin()) - 1;
                layOut(g);
            }
            // The records come oldest first: the market day is found by
            // stepping on from the last one (a search when they do not).
            if (k > 0 && f < days[size_t(k - 1)])
                k = 0;
            if (k == 0)
                k = long(std::lower_bound(days.begin(), days.end(), f) - days.begin());
            while (k < n && days[size_t(k)] < f)
                ++k;
            if (k == n || days[size_t(k)] != f) {
                table.put(f, position, readRecordPrice(line, column));
                continue;
            }
            const long place = k - offset;
            if (place < writeFrom || place <= lastWritten)
                continue;
            // A market day without a record between two records repeats the previous element.
            if (lastWritten >= 0)
                for (long p = lastWritten + 1; p < place; ++p)
                    series[size_t(p)] = series[size_t(p - 1)];
            if (firstWritten < 0)
                firstWritten = place;
            series[size_t(place)] = readRecordPrice(line, column);
            lastWritten = place;
        }
    }
    if (!laidOut)
        return; // a new share without records keeps what the pages gave it

    if (firstWritten >= 0)
        shareSpikeFilter(series, firstWritten + 1, lastWritten - 1);
    // New days before the first record and after the last one carry the price
    // forward; the old days keep what they held unless a record replaced them.
    const long m = long(series.size());
    const long firstNew = existing ? d0 - offset : 0;
    for (long p = std::max({writeFrom, firstNew, 1L}); p < m; ++p) {
        if (p >= firstWritten && p <= lastWritten && firstWritten >= 0)
            continue;
        if (series[size_t(p)] == 0.0f)
            series[size_t(p)] = carriedForward(series[size_t(p - 1)]);
    }
}

void insertMajorityDays(MarketSlot& market, const NewDaysTable& table, int n)
{
    n = std::min(n, int(market.series.size()));
    for (size_t k = 0; k < table.size(); ++k) {
        const DayDate f = table.day(k);
        const std::vector<float> row = table.denseRow(k);
        int count = 0;
        for (int j = 0; j < n && j < int(row.size()); ++j)
            count += row[size_t(j)] > 0;
        if (count <= n / 2)
            continue;
        auto& days = market.days;
        const long d = long(days.size());
        if (std::binary_search(days.begin(), days.end(), f))
            continue;
        const long q = long(std::lower_bound(days.begin(), days.end(), f) - days.begin());
        days.insert(days.begin() + q, f);
        for (int j = 0; j < n; ++j) {
            auto& s = market.series[size_t(j)];
            const long len = long(s.size());
            if (q + len <= d)
                continue;
            const long place = len + q - d;
            const float value =
                j < int(row.size()) && row[size_t(j)] > 0 ? row[size_t(j)] : carriedForward(s[size_t(place - 1)]);
            s.insert(s.begin() + place, value);
        }
    }
}

} // namespace trendmill
