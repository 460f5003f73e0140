#include "importexport/OneDayImport.h"

#include "common/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace trendmill {

namespace {

// The value a share holds on a day it had no quote.
float carried(float previous)
{
    return previous == 0 ? 0.0f : -std::fabs(previous);
}

// Element of a right-aligned series at day place `place` of a day list of n days, or null.
const float* valueAt(const std::vector<float>& series, int n, int place)
{
    const int offset = n - int(series.size());
    if (place < offset || place >= n)
        return nullptr;
    return &series[size_t(place - offset)];
}

// Stores a value at day place `place`; a series that starts later is extended
// back to that place with 0 (no price) in between.
void storeAt(std::vector<float>& series, int n, int place, float value)
{
    const int offset = n - int(series.size());
    if (place < offset) {
        series.insert(series.begin(), size_t(offset - place), 0.0f);
        series.front() = value;
        return;
    }
    series[size_t(place - offset)] = value;
}

// Code of a market's index series: "^" and the market code, within the code width.
std::string indexCode(const std::string& marketCode)
{
    std::string code = "^" + marketCode;
    if (code.size() > size_t(kCodeWidth))
        code.resize(size_t(kCodeWidth));
    return padCode(code);
}

// Share positions by code: open addressing over the 9-byte codes, the first
// position holding a code winning, as a search along the code string would.
class CodeIndex {
  public:
    CodeIndex(const std::string& codes, const std::vector<std::string>& added, size_t capacity)
        : m_codes(codes), m_added(added)
    {
        size_t size = 16;
        while (size < capacity * 2)
            size *= 2;
        m_slots.assign(size, -1);
        m_mask = size - 1;
    }
    int find(const char* code) const
    {
        for (size_t i = hash(code) & m_mask;; i = (i + 1) & m_mask) {
            const int pos = m_slots[i];
            if (pos < 0 || std::memcmp(codeOf(pos), code, kCodeWidth) == 0)
                return pos;
        }
    }
    // Adds a position unless its code is there already.
    void add(int pos)
    {
        const char* code = codeOf(pos);
        for (size_t i = hash(code) & m_mask;; i = (i + 1) & m_mask) {
            const int at = m_slots[i];
            if (at < 0) {
                m_slots[i] = pos;
                return;
            }
            if (std::memcmp(codeOf(at), code, kCodeWidth) == 0)
                return;
        }
    }

  private:
    const char* codeOf(int pos) const
    {
        const size_t present = m_codes.size() / kCodeWidth;
        return size_t(pos) < present ? m_codes.data() + size_t(pos) * kCodeWidth
                                     : m_added[size_t(pos) - present].data();
    }
    static size_t hash(const char* code)
    {
        uint64_t a;
        std::memcpy(&a, code, 8);
        a ^= uint64_t(uint8_t(code[8])) << 29;
        a *= 0x9E3779B97F4A7C15ull;
        return size_t(a >> 32);
    }

    const std::string& m_codes;
    const std::vector<std::string>& m_added;
    std::vector<int> m_slots;
    size_t m_mask = 0;
};

std::string holidayQuestion(DayDate day, const std::string& market)
{
    return "The day " + formatDayDate(day) + " seems to be" + " a holiday for the " + market +
           " market. Do you want to keep it?";
}

} // namespace

OneDayOutcome importOneDay(MarketStore& store, int slotIndex, DayDate day, const std::vector<OneDayLine>& lines,
                           bool anyLineHighlighted, const std::string& fileName, Prompts& prompts)
{
    MarketSlot& s = store.editSlot(slotIndex);
    const std::string market = store.marketFileCode(slotIndex);
    const int n = int(s.days.size());

    // Where the day goes.
    enum class Mode { Start, Fill, Insert } mode = Mode::Start;
    int place = 0;
    if (n > 0) {
        if (day < s.days.front())
            return OneDayOutcome::Unchanged;
        place = int(std::upper_bound(s.days.begin(), s.days.end(), day) - s.days.begin()) - 1;
        mode = s.days[size_t(place)] == day ? Mode::Fill : Mode::Insert;
    }

    // The market suffix: the file must use it, or have none (then it is added).
    const std::string suffix = marketSuffix(s);
    bool appendSuffix = false;
    if (!suffix.empty()) {
        const std::string fileSuffix = symbolSuffix(lines.front().symbol);
        if (!fileSuffix.empty() && fileSuffix != suffix) {
            prompts.showError("The file " + fileName + " cannot be imported into index " + market +
                              " as it belongs to a different market.");
            return OneDayOutcome::Stop;
        }
        appendSuffix = fileSuffix.empty();
    }

    // Positions of the file's shares; new shares get positions after the present ones.
    const int before = s.shareCount();
    std::vector<std::string> added;
    CodeIndex positions(s.codes, added, size_t(before) + lines.size() + 1);
    for (int i = 0; i < before; ++i)
        positions.add(i);
    if (before == 0) {
        // A market is never without its index series at position 0.
        added.push_back(indexCode(market));
        positions.add(0);
    }
    struct Assignment {
        int position;
        float price;
    };
    std::vector<Assignment> assignments;
    assignments.reserve(lines.size());
    // Every symbol as a padded code first, and only then the look-ups: a code
    // read back at once from the few bytes just written to it would wait for
    // those writes on every line.
    struct Padded {
        char code[kCodeWidth];
    };
    std::vector<Padded> padded(lines.size());
    std::vector<char> usable(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string_view symbol = lines[k].symbol;
        const size_t length = symbol.size() + (appendSuffix ? suffix.size() : 0);
        usable[k] = length > 0 && length <= size_t(kCodeWidth);
        if (!usable[k])
            continue;
        char* code = padded[k].code;
        std::memset(code, ' ', kCodeWidth);
        std::memcpy(code, symbol.data(), symbol.size());
        if (appendSuffix)
            std::memcpy(code + symbol.size(), suffix.data(), suffix.size());
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        if (!usable[k])
            continue;
        const OneDayLine& line = lines[k];
        int pos = positions.find(padded[k].code);
        if (pos < 0) {
            if (anyLineHighlighted)
                continue;
            pos = before + int(added.size());
            added.emplace_back(padded[k].code, size_t(kCodeWidth));
            positions.add(pos);
        }
        assignments.push_back({pos, line.price});
    }
    const int total = before + int(added.size());
    std::vector<float> price(size_t(total), 0.0f);
    std::vector<char> named(size_t(total), 0);
    for (const Assignment& a : assignments) {
        price[size_t(a.position)] = a.price;
        named[size_t(a.position)] = 1;
    }

    // Holiday check, on the day as it would stand, before anything changes.
    bool dropFollowingDay = false;
    if (mode == Mode::Insert) {
        const bool testBefore = place >= 1;
        const bool testAfter = place < n - 1;
        int sameAsBefore = 0, sameAsAfter = 0;
        for (int i = 0; i < before; ++i) {
            const std::vector<float>& series = s.series[size_t(i)];
            // The day before the new one is the present day at `place`.
            const float* previous = valueAt(series, n, place);
            float value = 0;
            if (named[size_t(i)])
                value = price[size_t(i)];
            else if (previous)
                value = carried(*previous);
            else
                continue; // the series does not reach back to the new day
            if (testBefore && previous && std::fabs(value) == std::fabs(*previous))
                ++sameAsBefore;
            if (testAfter) {
                const float* following = valueAt(series, n, place + 1);
                if (std::fabs(value) == std::fabs(following ? *following : 0.0f))
                    ++sameAsAfter;
            }
        }
        const int limit = before * 3 / 4;
        if (testBefore && sameAsBefore > limit &&
            prompts.confirm(holidayQuestion(day, market), Buttons::YesNo) != Answer::Yes)
            return OneDayOutcome::Unchanged; // nothing has changed yet
        if (testAfter && sameAsAfter > limit &&
            prompts.confirm(holidayQuestion(s.days[size_t(place + 1)], market), Buttons::YesNo) != Answer::Yes) {
            // The following day is the holiday: the new day takes its place.
            dropFollowingDay = true;
            mode = Mode::Fill;
            place += 1;
            s.days[size_t(place)] = day;
        }
    }

    // Put the day in place.
    if (mode == Mode::Start) {
        s.days.assign(1, day);
    } else if (mode == Mode::Insert) {
        // The oldest day drops out, the days up to `place` move down one, the new day goes at `place`.
        std::move(s.days.begin() + 1, s.days.begin() + place + 1, s.days.begin());
        s.days[size_t(place)] = day;
        for (int i = 0; i < before; ++i) {
            std::vector<float>& series = s.series[size_t(i)];
            const int offset = n - int(series.size());
            if (offset > place)
                continue; // starts after the new day: its days keep their places
            if (offset == 0) {
                const float previous = series[size_t(place)];
                std::move(series.begin() + 1, series.begin() + place + 1, series.begin());
                series[size_t(place)] = carried(previous);
            } else {
                const float previous = series[size_t(place - offset)];
                series.insert(series.begin() + (place - offset + 1), carried(previous));
            }
        }
    }
    const int days = int(s.days.size());

    // The file's prices.
    for (int i = 0; i < before; ++i)
        if (named[size_t(i)])
            storeAt(s.series[size_t(i)], days, place, price[size_t(i)]);
    s.codes.reserve(s.codes.size() + added.size() * size_t(kCodeWidth));
    s.series.reserve(size_t(total));
    for (size_t k = 0; k < added.size(); ++k) {
        const int pos = before + int(k);
        s.codes += added[k];
        s.series.emplace_back(size_t(days), 0.0f);
        s.series.back()[size_t(place)] = price[size_t(pos)];
    }

    // The index series: every share's price that day over the number of data lines.
    if (!dropFollowingDay) {
        float sum = 0;
        for (int i = 1; i < total; ++i)
            if (const float* v = valueAt(s.series[size_t(i)], days, place))
                sum += std::fabs(*v);
        storeAt(s.series[0], days, place, sum / float(lines.size()));
    }
    store.setModified(slotIndex, true);
    return OneDayOutcome::Changed;
}

} // namespace trendmill
