/*
 * Generates a folder of made-up markets: a copy of the markets list and one price file per market.
 * writeSampleData turns each plan into a slot with makeMarket, lets runAhead extend it if asked,
 * then encodes and writes it. Inside a slot, codes and series run in parallel with the index
 * first, and a series ends on the slot's last day, so a shorter one starts later. A positive price
 * is a quote of that day, a negative one is carried forward and 0 means no price. One generator
 * serves the plans in turn, so an extra draw anywhere changes all that is drawn after it.
 */
#include "sample/SampleData.h"

#include "common/Text.h"
#include "store/DayDate.h"
#include "store/MarketStore.h"
#include "store/PriceFile.h"

#include <cmath>
#include <fstream>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace trendmill::sample {

namespace fs = std::filesystem;

namespace {

// A small, fully specified generator, so that a seed gives the same data everywhere.
class Rng {
  public:
    explicit Rng(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next()
    {
        // The SplitMix64 step: the state advances by a fixed odd constant and the shifts and
        // multiplications mix a copy of it. It relies on unsigned 64-bit wrap-around, so the types
        // must stay as they are.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result can be 0 but never 1.
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Gives 0 to n - 1. n must be positive, as 0 would divide by zero.
    int below(int n) { return int(next() % uint64_t(n)); }
    bool chance(double p) { return uniform() < p; }
    // The Box-Muller transform, using the cosine half only, so each call takes exactly two draws.
    // The draws are separate statements to fix their order.
    double normal()
    {
        double u1 = uniform();
        double u2 = uniform();
        // uniform() can return 0, whose logarithm is minus infinity.
        if (u1 < 1e-300)
            u1 = 1e-300;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

  private:
    uint64_t m_state;
};

// Only holidays with a fixed date count, and one that falls on a weekend is not made up for on a
// weekday.
bool isBusinessDay(const CivilDate& d)
{
    const int dow = dayOfWeek(d);
    const bool holiday = (d.month == 1 && d.day == 1) || (d.month == 12 && (d.day == 25 || d.day == 26));
    return dow != 0 && dow != 6 && !holiday;
}

// Both ends are included and the days ascend; a start after the end gives an empty list.
std::vector<DayDate> businessDays(CivilDate from, CivilDate to)
{
    std::vector<DayDate> days;
    for (CivilDate d = from; d <= to; d = addDays(d, 1))
        if (isBusinessDay(d))
            days.push_back(encodeDayDate(d));
    return days;
}

float roundPrice(double p)
{
    if (p >= 10)
        return float(std::round(p * 4) / 4);
    double r = std::round(p * 100) / 100;
    return float(r < 0.01 ? 0.01 : r);
}

std::string randomCode(Rng& rng, std::set<std::string>& used)
{
    // Draws codes of 2 to 4 letters until one is new. A clash costs extra draws, so the content of
    // `used` affects all later data too.
    for (;;) {
        int len = 2 + rng.below(3);
        std::string code;
        for (int i = 0; i < len; ++i)
            code += char('A' + rng.below(26));
        if (used.insert(code).second)
            return code;
    }
}

// A random walk of n prices starting near `start`.
std::vector<float> walk(Rng& rng, size_t n, double start, double vol)
{
    std::vector<float> v(n);
    double p = start;
    for (size_t i = 0; i < n; ++i) {
        p *= std::exp(0.0002 + vol * rng.normal());
        if (p < 0.05)
            p = 0.05;
        // Only the stored value is rounded; p keeps its full precision, so rounding does not build
        // up from day to day.
        v[i] = roundPrice(p);
    }
    return v;
}

// The index is not counted in `shares`, but extraCodes are: 600 shares with four extra codes leave
// 596 random ones.
struct MarketPlan {
    std::string code;
    int shares;
    CivilDate from;
    std::vector<std::string> extraCodes; // codes that must appear (shared with other markets, odd forms)
};

MarketSlot makeMarket(Rng& rng, const MarketPlan& plan, CivilDate to)
{
    MarketSlot slot;
    slot.days = businessDays(plan.from, to);
    const size_t n = slot.days.size();
    std::set<std::string> used;

    auto add = [&](const std::string& code, std::vector<float> series) {
        slot.codes += padCode(code);
        slot.series.push_back(std::move(series));
    };

    // The index series.
    add("^" + plan.code, walk(rng, n, 2000 + rng.below(3000), 0.009));
    used.insert("^" + plan.code);

    for (int i = 0; i < plan.shares; ++i) {
        // The extra codes come first, so all of them are in `used` before a random code is drawn
        // and none can appear twice.
        std::string code = i < int(plan.extraCodes.size()) ? plan.extraCodes[size_t(i)] : randomCode(rng, used);
        used.insert(code);
        // Even on a logarithmic scale from 5 to 5000, so cheap shares are as common as dear ones:
        // a draw of 0.5 gives about 158, not 2500.
        double start = std::exp(std::log(5.0) + rng.uniform() * (std::log(5000.0) - std::log(5.0)));
        double vol = 0.008 + rng.uniform() * 0.02;
        double kind = rng.uniform();
        std::vector<float> s;
        if (kind < 0.74) {
            // A share quoted over the whole period.
            s = walk(rng, n, start, vol);
        } else if (kind < 0.86) {
            // A newer share: a shorter series, sometimes led by days without a price.
            size_t len = n / 10 + size_t(rng.below(int(n * 6 / 10)));
            // With n = 3000 the length lies between 300 and 2099 days.
            s = walk(rng, len, start, vol);
            if (rng.chance(0.4)) {
                size_t lead = 1 + size_t(rng.below(20));
                for (size_t j = 0; j < lead && j < s.size(); ++j)
                    s[j] = 0;
            }
        } else if (kind < 0.93) {
            // A share that stopped trading: its series runs on without prices,
            // sometimes carrying its last price forward for a while first.
            s = walk(rng, n, start, vol);
            // Trading stops in the last two thirds of the period, so s[stop - 1] exists and holds
            // a real price. With stop = 1000 and carry = 5, days 1000 to 1004 hold minus the price
            // of day 999, and the days from 1005 on hold 0.
            size_t stop = n / 3 + size_t(rng.below(int(n * 2 / 3)));
            size_t carry = rng.chance(0.5) ? size_t(rng.below(15)) : 0;
            if (rng.chance(0.15))
                carry = n; // still carried forward on the last day
            for (size_t j = stop; j < n; ++j)
                s[j] = j - stop < carry ? -std::fabs(s[stop - 1]) : 0.0f;
        } else {
            // A recent issue: a series whose first days have no price.
            size_t len = 25 + size_t(rng.below(40));
            if (len > n)
                len = n;
            s = walk(rng, len, start, vol);
            // Leaves 1 to 12 priced days at the end: a length of 40 and a draw of 5 give lead =
            // 34, so days 34 to 39 have prices.
            size_t lead = len - 1 - size_t(rng.below(12));
            for (size_t j = 0; j < lead; ++j)
                s[j] = 0;
        }
        // Days without a quote (carried forward) and a few without any price.
        for (size_t j = 1; j + 1 < s.size(); ++j) {
            // Days already without a quote stay as they are, and a day after an unpriced one has
            // nothing to carry forward. The loop bounds spare the first and last day.
            if (s[j] <= 0 || s[j - 1] == 0)
                continue;
            double u = rng.uniform();
            if (u < 0.003)
                s[j] = -std::fabs(s[j - 1]);
            else if (u < 0.0035)
                s[j] = 0;
        }
        add(code, std::move(s));
    }

    // regroupDelisted works on a store, so the slot is moved into a temporary one and out again.
    // runAhead counts on the result: the delisted shares stand right after the index, followed by
    // the live ones.
    MarketStore store;
    store.slots.push_back(std::move(slot));
    store.regroupDelisted(0);
    return std::move(store.slots[0]);
}

// Runs a market on for `ahead` business days after `to`. It draws from a
// generator of its own, so the days the market already holds stay as they are.
void runAhead(MarketSlot& slot, uint64_t seed, size_t marketIndex, int ahead, CivilDate to)
{
    // The market's index is part of the seed, so each market runs ahead independently of the
    // others.
    Rng rng(seed * 0x2545F4914F6CDD1Dull + 0x5EED0000 + marketIndex);
    CivilDate d = to;
    // Counts business days only: 10 days after Friday 2026-12-11 end on Monday 2026-12-28, as the
    // 25th is a holiday.
    for (int added = 0; added < ahead;) {
        d = addDays(d, 1);
        if (isBusinessDay(d)) {
            slot.days.push_back(encodeDayDate(d));
            ++added;
        }
    }
    std::set<std::string> used;
    for (int pos = 0; pos < slot.shareCount(); ++pos)
        used.insert(trimRight(slot.codeAt(pos)));

    // A few live shares stop trading on the first day ahead.
    std::set<int> stopping;
    const int live = slot.shareCount() - 1 - slot.delisted;
    // The same share may be drawn twice, so one to three shares stop. A market with ten live
    // shares or fewer loses none.
    for (int i = 0; i < 3 && live > 10; ++i)
        stopping.insert(slot.delisted + 1 + rng.below(live));

    for (int pos = 0; pos < slot.shareCount(); ++pos) {
        PriceSeries& s = slot.series[size_t(pos)];
        // Read once, before any day is added, because its sign decides the whole run: positive
        // walks on, negative is repeated and 0 stays 0. A stopping share with a positive last
        // price matches neither branch below and gets 0 from the first day.
        const float last = s.empty() ? 0.0f : s.back();
        double p = std::fabs(last);
        for (int k = 0; k < ahead; ++k) {
            float v = 0;
            if (stopping.count(pos) == 0 && last > 0) {
                p *= std::exp(0.0002 + (pos == 0 ? 0.009 : 0.015) * rng.normal());
                v = roundPrice(p < 0.05 ? 0.05 : p);
                // Now and then a day without a quote of its own.
                if (pos > 0 && k > 0 && rng.chance(0.01))
                    v = -std::fabs(s.back());
            } else if (last < 0) {
                v = last; // still carried forward
            }
            // Every series gets exactly one value per added day; otherwise its end would no longer
            // match the slot's last day.
            s.push_back(v);
        }
    }

    // A few new issues, quoted from their first day.
    for (int i = 0; i < 3; ++i) {
        const std::string code = randomCode(rng, used);
        std::vector<float> s(size_t(ahead), 0.0f);
        // Below `ahead`, so a new issue has at least one priced day. It also means `ahead` must be
        // positive, which the caller checks.
        const int first = rng.below(ahead);
        double p = 5 + rng.uniform() * 200;
        for (int k = first; k < ahead; ++k) {
            p *= std::exp(0.0002 + 0.02 * rng.normal());
            s[size_t(k)] = roundPrice(p);
        }
        slot.codes += padCode(code);
        slot.series.push_back(std::move(s));
    }

    // Grouped once more, since shares have stopped and new ones were appended since makeMarket did
    // it.
    MarketStore store;
    store.slots.push_back(std::move(slot));
    store.regroupDelisted(0);
    slot = std::move(store.slots[0]);
}

void writeFile(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace

fs::path builtMarketsList()
{
#ifdef TRENDMILL_MARKETS_LIST
    fs::path built = TRENDMILL_MARKETS_LIST;
    // With an error code, exists() reports trouble as "not there" instead of throwing, and the
    // search goes on beside the program.
    std::error_code ec;
    if (fs::exists(built, ec))
        return built;
#endif
    // Beside the running program.
    char self[4096];
    // readlink adds no terminating zero, so one byte of the buffer is kept free for it.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        return fs::path(self).parent_path() / "indices.lst";
    }
    return "indices.lst";
}

// Returns the files written, the markets list first and then the markets in plan order. It throws
// at the first failure and leaves the files already written in place.
std::vector<fs::path> writeSampleData(const fs::path& dir, const SampleOptions& options)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());

    std::vector<fs::path> written;
    fs::path list = options.marketsList.empty() ? builtMarketsList() : options.marketsList;
    fs::copy_file(list, dir / "indices.lst", fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw std::runtime_error("cannot copy the markets list " + list.string() + ": " + ec.message());
    written.push_back(dir / "indices.lst");

    const CivilDate to{2026, 12, 11};
    std::vector<MarketPlan> plans;
    // The small set repeats HAWK and KESTREL across markets and has a code with a space inside,
    // "AB C".
    if (options.size == SampleSize::Small) {
        plans = {
            {"ALD", 600, {2014, 1, 2}, {"HAWK", "AB C", "KESTREL", "MERLIN"}},
            {"BRW", 150, {2014, 1, 2}, {"HAWK", "FALCON"}},
            {"CAL", 80, {2018, 6, 1}, {"KESTREL"}},
        };
    } else {
        const char* listed[] = {"ALD", "ALS", "ALT", "BRW", "BRX", "CAL", "CAM", "CAS"};
        for (const char* code : listed)
            plans.push_back({code, 1000, {2007, 1, 2}, {}});
        // Fills up to 20 markets: after the eight listed ones come L11 to L22.
        for (int i = 1; plans.size() < 20; ++i) {
            std::string code = "L" + std::to_string(10 + i);
            plans.push_back({code, 1000, {2007, 1, 2}, {}});
        }
    }

    Rng rng(options.seed);
    for (size_t i = 0; i < plans.size(); ++i) {
        const MarketPlan& plan = plans[i];
        MarketSlot slot = makeMarket(rng, plan, to);
        if (options.aheadDays > 0)
            runAhead(slot, options.seed, i, options.aheadDays, to);
        fs::path file = dir / (plan.code + ".mkt");
        writeFile(file, encodePriceFile(slot));
        written.push_back(file);
    }
    return written;
}

} // namespace trendmill::sample
