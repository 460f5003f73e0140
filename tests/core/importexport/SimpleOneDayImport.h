/*
 * Works out where the day belongs, gathers the file's prices by share position in local vectors,
 * asks about suspected holidays, and then writes days, prices, new shares and the index average
 * into the slot. Nothing is written to the day list, codes or series until the questions are
 * answered, so an early return needs no undoing. A series is right-aligned: its last element
 * belongs to the last day, and a short one lacks the oldest days. The detail helpers turn a place
 * in the day list into an element under that rule.
 */
#pragma once

// A one-day file put into a market the simple way: each line's share looked
// up along the code string, one share at a time, and a separate walk over the
// series for each step. The program's batched store update must leave the
// store exactly as this does.

#include "SimpleParsers.h"
#include "common/Prompts.h"
#include "importexport/OneDayFile.h"
#include "importexport/OneDayImport.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace trendmill::test::simple {

namespace detail {

inline float carried(float previous)
{
    // Zero is returned as plain 0, since negating it would give -0.0f, which the test's bitwise
    // comparison tells apart.
    return previous == 0 ? 0.0f : -std::fabs(previous);
}

inline const float* valueAt(const PriceSeries& series, int n, int place)
{
    // With 4 days and 2 prices the offset is 2, so place 2 reads element 0 and places 0 and 1 give
    // null.
    const int offset = n - int(series.size());
    if (place < offset || place >= n)
        return nullptr;
    return &series[size_t(place - offset)];
}

inline void storeAt(PriceSeries& series, int n, int place, float value)
{
    const int offset = n - int(series.size());
    if (place < offset) {
        // Storing 7 at place 0 of {30, 40} over 4 days puts in two zeros and overwrites the first,
        // giving {7, 0, 30, 40}.
        series.insert(series.begin(), size_t(offset - place), 0.0f);
        series.front() = value;
        return;
    }
    series[size_t(place - offset)] = value;
}

inline std::string holidayQuestion(DayDate day, const std::string& market)
{
    return "The day " + formatDayDate(day) + " seems to be a holiday for the " + market +
           " market. Do you want to keep it?";
}

} // namespace detail

inline OneDayOutcome importOneDay(MarketStore& store, int slotIndex, DayDate day, const std::vector<DayLine>& lines,
                                  bool anyLineHighlighted, const std::string& fileName, Prompts& prompts)
{
    using namespace detail;
    MarketSlot& s = store.editSlot(slotIndex);
    const std::string market = store.marketFileCode(slotIndex);
    const int n = int(s.days.size());

    enum class Mode { Start, Fill, Insert } mode = Mode::Start;
    int place = 0;
    if (n > 0) {
        if (day < s.days.front())
            return OneDayOutcome::Unchanged;
        // The last day not after the new one; the check above keeps this from being -1. Day 12 in
        // {10, 11, 13} gives place 1.
        place = int(std::upper_bound(s.days.begin(), s.days.end(), day) - s.days.begin()) - 1;
        mode = s.days[size_t(place)] == day ? Mode::Fill : Mode::Insert;
    }

    const std::string suffix = marketSuffix(s);
    bool appendSuffix = false;
    if (!suffix.empty()) {
        // The first line alone decides the suffix for the whole file, so lines must not be empty.
        const std::string fileSuffix = symbolSuffix(lines.front().symbol);
        if (!fileSuffix.empty() && fileSuffix != suffix) {
            prompts.showError("The file " + fileName + " cannot be imported into index " + market +
                              " as it belongs to a different market.");
            return OneDayOutcome::Stop;
        }
        appendSuffix = fileSuffix.empty();
    }

    // The codes as they will stand, searched from the first position on for each line.
    const int before = s.shareCount();
    // New codes go into a copy, so a refused day adds no shares.
    std::string codes = s.codes;
    if (before == 0) {
        std::string index = "^" + market;
        index.resize(std::min(index.size(), size_t(kCodeWidth)));
        codes = padCode(index);
    }
    std::vector<float> price(codes.size() / kCodeWidth, 0.0f);
    std::vector<char> named(price.size(), 0);
    for (const DayLine& line : lines) {
        std::string code(line.symbol);
        if (appendSuffix)
            code += suffix;
        if (code.empty() || code.size() > size_t(kCodeWidth))
            continue;
        code = padCode(code);
        int pos = -1;
        for (size_t at = 0; at < codes.size(); at += kCodeWidth)
            if (codes.compare(at, kCodeWidth, code) == 0) {
                // The first match wins: a code held twice by the market gets its price at the
                // first position.
                pos = int(at / kCodeWidth);
                break;
            }
        if (pos < 0) {
            if (anyLineHighlighted)
                continue;
            pos = int(codes.size() / kCodeWidth);
            codes += code;
            price.push_back(0);
            named.push_back(0);
        }
        // A symbol named twice keeps its last price.
        price[size_t(pos)] = line.price;
        named[size_t(pos)] = 1;
    }
    const int total = int(codes.size() / kCodeWidth);

    bool dropFollowingDay = false;
    if (mode == Mode::Insert) {
        const bool testBefore = place >= 1;
        const bool testAfter = place < n - 1;
        int sameAsBefore = 0, sameAsAfter = 0;
        for (int i = 0; i < before; ++i) {
            const PriceSeries& series = s.series[size_t(i)];
            // Until the insertion, place is the day before the new one and place + 1 the day
            // after.
            const float* previous = valueAt(series, n, place);
            float value = 0;
            if (named[size_t(i)])
                value = price[size_t(i)];
            else if (previous)
                value = carried(*previous);
            else
                continue;
            if (testBefore && previous && std::fabs(value) == std::fabs(*previous))
                ++sameAsBefore;
            if (testAfter) {
                const float* following = valueAt(series, n, place + 1);
                if (std::fabs(value) == std::fabs(following ? *following : 0.0f))
                    ++sameAsAfter;
            }
        }
        // Integer division: 100 shares give 75, so it takes 76 unchanged ones to ask. An unnamed
        // share with a previous price counts, as carrying keeps the absolute value.
        const int limit = before * 3 / 4;
        if (testBefore && sameAsBefore > limit &&
            prompts.confirm(holidayQuestion(day, market), Buttons::YesNo) != Answer::Yes)
            return OneDayOutcome::Unchanged;
        if (testAfter && sameAsAfter > limit &&
            prompts.confirm(holidayQuestion(s.days[size_t(place + 1)], market), Buttons::YesNo) != Answer::Yes) {
            dropFollowingDay = true;
            // The new day takes over the following day's place, so no series shifts and unnamed
            // shares keep the price stored there.
            mode = Mode::Fill;
            place += 1;
            s.days[size_t(place)] = day;
        }
    }

    if (mode == Mode::Start) {
        s.days.assign(1, day);
    } else if (mode == Mode::Insert) {
        s.days.erase(s.days.begin());
        // Dropping the oldest day moves the rest down by one, so place is now the new day's own:
        // {10, 11, 13} becomes {11, 12, 13}.
        s.days.insert(s.days.begin() + place, day);
        for (int i = 0; i < before; ++i) {
            PriceSeries& series = s.series[size_t(i)];
            const int offset = n - int(series.size());
            if (offset > place)
                continue;
            const float previous = series[size_t(place - offset)];
            if (offset == 0)
                series.erase(series.begin());
            // A short series grows instead of losing its oldest price: {30, 40} over 4 days with
            // place 3 becomes {30, 40, -40}.
            series.insert(series.begin() + (place - (offset == 0 ? 0 : offset - 1)), carried(previous));
        }
    }
    const int days = int(s.days.size());
    for (int i = 0; i < before; ++i)
        if (named[size_t(i)])
            storeAt(s.series[size_t(i)], days, place, price[size_t(i)]);
    for (int pos = before; pos < total; ++pos) {
        s.codes += codes.substr(size_t(pos) * kCodeWidth, kCodeWidth);
        s.series.emplace_back(size_t(days), 0.0f);
        s.series.back()[size_t(place)] = price[size_t(pos)];
    }
    if (!dropFollowingDay) {
        float sum = 0;
        for (int i = 1; i < total; ++i)
            if (const float* v = valueAt(s.series[size_t(i)], days, place))
                sum += std::fabs(*v);
        // Divides by the file's lines, skipped and repeated ones included, not by the shares
        // summed. This replaces any index price the file gave.
        storeAt(s.series[0], days, place, sum / float(lines.size()));
    }
    store.setModified(slotIndex, true);
    return OneDayOutcome::Changed;
}

} // namespace trendmill::test::simple
