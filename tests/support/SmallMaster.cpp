/*
 * Builds a small master folder whose prices follow simple formulas, so tests can compute any
 * expected value. It writes the markets list first, then fills two market slots in memory and
 * encodes each into its own file. In the series, zero means no price and a negative value repeats
 * the last real price.
 */
#include "support/SmallMaster.h"

#include "store/MarketStore.h"
#include "store/PriceFile.h"
#include "support/PricedServer.h"

#include <cstdio>
#include <fstream>

namespace trendmill::test {

namespace {

void writePriceFile(const std::filesystem::path& file, const MarketSlot& slot)
{
    const std::vector<uint8_t> bytes = encodePriceFile(slot);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string code3(const char* prefix, int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%03d", prefix, i);
    return buf;
}

} // namespace

std::vector<DayDate> SmallMaster::days()
{
    std::vector<DayDate> out;
    // Weekdays 0 and 6 are Sunday and Saturday; 2 November 2026 is a Monday, so 30 days make six
    // full weeks.
    for (CivilDate d{2026, 11, 2}; out.size() < 30; d = addDays(d, 1))
        if (dayOfWeek(d) != 0 && dayOfWeek(d) != 6)
            out.push_back(encodeDayDate(d));
    return out;
}

void SmallMaster::write(const std::filesystem::path& dir, const std::string& hostPort)
{
    std::filesystem::create_directories(dir);
    writeMarketsListFile(dir / "indices.lst", shippedMarketsListText(hostPort));
    const std::vector<DayDate> d = days();
    const int n = int(d.size());

    MarketSlot ald;
    ald.days = d;
    // Codes and series are matched by position, so both must grow together. The series is taken by
    // value, which lets the caller refill v afterwards.
    auto add = [](MarketSlot& s, const std::string& code, std::vector<float> series) {
        s.codes += padCode(code);
        s.series.push_back(std::move(series));
    };
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = 1000.0f + float(i);
    add(ald, "^ALD", v);
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = i < 10 ? 50.0f : 0.0f;
    add(ald, "GONE", v);
    // The last real price is 60 + 24 = 84 on day 24, hence -84 from day 25.
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = i < 25 ? 60.0f + float(i) : -84.0f;
    add(ald, "STOP", v);
    // Counts GONE and STOP, added between the index and the live shares.
    ald.delisted = 2;
    for (int s = 0; s < 120; ++s) {
        std::vector<float> series(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            series[size_t(i)] = aldPrice(s, i);
        // Day 19 is 10 + 5 + 19 / 4 = 19.75, so day 20 holds -19.75.
        if (s == 5)
            series[20] = -series[19];
        if (s == 6)
            series[21] = 0;
        // Only five values remain, for days 25 to 29; the first is 135.25.
        if (s == 119)
            series.erase(series.begin(), series.begin() + 25);
        add(ald, code3("S", s), series);
    }
    writePriceFile(dir / "ALD.mkt", ald);

    MarketSlot cal;
    cal.days = d;
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = 2000.0f + float(i);
    add(cal, "^CAL", v);
    for (int s = 1; s <= 3; ++s) {
        std::vector<float> series(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            series[size_t(i)] = 5.0f + float(i) / 100.0f;
        if (s == 3)
            series[size_t(n - 1)] = -series[size_t(n - 2)];
        add(cal, "C" + std::to_string(s), series);
    }
    writePriceFile(dir / "CAL.mkt", cal);
}

} // namespace trendmill::test
