#include "importexport/OneDayImport.h"

#include "common/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace trendmill {

namespace {

// The value a share holds on a day it had no quote.
float carried(float previous)
{
    return previous == 0 ? 0.0f : -std::fabs(previous);
}

// Element of a right-aligned series at day place `place` of a day list of n days, or null.
const float* valueAt(const PriceSeries& series, int n, int place)
{
    const int offset = n - int(series.size());
    if (place < offset || place >= n)
        return nullptr;
    return &series[size_t(place - offset)];
}

// Stores a value at day place `place`; a series that starts later is extended
// back to that place with 0 (no price) in between.
void storeAt(PriceSeries& series, int n, int place, float value)
{
    const int offset = n - int(series.size());
    if (place < offset) {
        series.insert(series.begin(), size_t(offset - place), 0.0f);
        series.front() = value;
        return;
    }
    series[size_t(place - offset)] = value;
}

// How many series on the walks over a market's series fetch their elements ahead.
constexpr int kAhead = 12;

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
// Positions from `present` on are the file's new shares, in `added`.
class CodeIndex {
  public:
    CodeIndex(const std::string& codes, const char* added, size_t capacity) : m_codes(codes), m_added(added)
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
                                     : m_added + (size_t(pos) - present) * kCodeWidth;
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
    const char* m_added;
    std::vector<int> m_slots;
    size_t m_mask = 0;
};

// A padded code as one number that orders as the code's bytes do.
using CodeKey = unsigned __int128;
inline CodeKey keyOf(const char* code)
{
    uint64_t head;
    std::memcpy(&head, code, 8);
    return CodeKey(__builtin_bswap64(head)) << 8 | uint8_t(code[8]);
}

// Whether two padded codes are the same.
inline bool sameCode(const char* a, const char* b)
{
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x == y && a[8] == b[8];
}

// What an import works in, kept on the thread from one file to the next: a
// fresh room would be mapped in anew by every import.
struct Workspace {
    std::vector<float> price;
    std::vector<char> named;
    // The padded codes of the new shares: room for `addedRoom` codes, not
    // cleared between files.
    std::unique_ptr<char[]> added;
    size_t addedRoom = 0;

    // Room for `count` new codes; what was in it is not kept.
    char* addedFor(size_t count)
    {
        if (count > addedRoom) {
            added = std::make_unique_for_overwrite<char[]>(count * size_t(kCodeWidth));
            addedRoom = count;
        }
        return added.get();
    }
    // A very large market's room is given back.
    void trim()
    {
        constexpr size_t kKept = size_t(1) << 14;
        if (price.capacity() > 2 * kKept || addedRoom > kKept)
            *this = Workspace();
    }
};
thread_local Workspace t_workspace;

std::string holidayQuestion(DayDate day, const std::string& market)
{
    return "The day " + formatDayDate(day) + " seems to be" + " a holiday for the " + market +
           " market. Do you want to keep it?";
}

} // namespace

OneDayOutcome importOneDay(MarketStore& store, int slotIndex, DayDate day, const OneDayFile& file,
                           bool anyLineHighlighted, const std::string& fileName, Prompts& prompts, bool* grouped)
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
        const std::string fileSuffix = symbolSuffix(file.firstSymbol());
        if (!fileSuffix.empty() && fileSuffix != suffix) {
            prompts.showError("The file " + fileName + " cannot be imported into index " + market +
                              " as it belongs to a different market.");
            return OneDayOutcome::Stop;
        }
        appendSuffix = fileSuffix.empty();
    }

    // The file's codes: with the market suffix added where the file has none.
    std::span<const OneDayLine> lines = file.lines();
    std::vector<OneDayLine> suffixed;
    if (appendSuffix) {
        suffixed.assign(lines.begin(), lines.end());
        for (OneDayLine& line : suffixed) {
            if (line.fits(suffix.size())) {
                std::memcpy(line.code + line.symbolSize, suffix.data(), suffix.size());
                line.symbolSize = uint8_t(line.symbolSize + suffix.size());
            } else {
                line.symbolSize = uint8_t(kCodeWidth + 1);
            }
        }
        lines = suffixed;
    }

    // Positions of the file's shares; new shares get positions after the
    // present ones, in the order the file first names them.
    const int before = s.shareCount();
    Workspace& work = t_workspace;
    work.trim();
    // Padded codes of the new shares; a market is never without its index
    // series at position 0.
    const size_t addedBefore = before == 0 ? 1 : 0;
    char* const added = work.addedFor(addedBefore + lines.size());
    if (before == 0)
        std::memcpy(added, indexCode(market).data(), size_t(kCodeWidth));
    // Each share's price of the day, and whether the file names it (a share
    // named twice takes its last price). A price is read only where the share
    // is named; the walk over the series writes every other one.
    const size_t bound = size_t(before) + lines.size() + 1;
    std::vector<float>& price = work.price;
    std::vector<char>& named = work.named;
    if (price.size() < bound)
        price.resize(bound);
    price[0] = 0; // a new market's index series, which no walk passes
    named.assign(bound, 0);
    auto assign = [&](int pos, float value) {
        price[size_t(pos)] = value;
        named[size_t(pos)] = 1;
    };
    char* const newCodes = added + addedBefore * size_t(kCodeWidth);
    const int firstNew = before + int(addedBefore);
    int newCount = 0;
    auto addShare = [&](const char* code) {
        std::memcpy(newCodes + size_t(newCount) * kCodeWidth, code, size_t(kCodeWidth));
        return firstNew + newCount++;
    };
    // Both in code order (as the files and markets of a price server usually
    // are): one walk along both instead of a look-up per line, which finds out
    // on the way whether the file's codes are. It needs the market's codes
    // from position 1 on in strict order and none of them the index code at
    // position 0 (which is looked at first, as the first position holding a
    // code wins); a market that is not so takes the look-ups. A share named
    // twice in the file comes twice in a row.
    const char* codes = s.codes.data();
    auto keyAt = [codes](int pos) { return keyOf(codes + size_t(pos) * kCodeWidth); };
    // A new market's index code is the first of the new ones.
    const CodeKey index = before > 0 ? keyAt(0) : keyOf(added);
    bool inOrder = true;
    if (before > 1) {
        bool misplaced = false;
        CodeKey last = keyAt(1);
        for (int i = 2; i < before; ++i) {
            const CodeKey key = keyAt(i);
            misplaced |= !(last < key);
            last = key;
        }
        // In order, the index code is found by halving.
        int low = 1, high = before;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (keyAt(mid) < index)
                low = mid + 1;
            else
                high = mid;
        }
        inOrder = !misplaced && (low == before || keyAt(low) != index);
    }
    if (inOrder) {
        int at = 1;       // the first share from position 1 on whose code is not below the file's
        int lastNew = -1; // the last new share
        CodeKey lastNewKey = 0, previous = 0;
        bool atLast = false; // the line before named the share at `at`
        for (size_t k = 0; k < lines.size(); ++k) {
            if (!lines[k].fits())
                continue;
            const char* code = lines[k].code;
            // The usual line: the share after the one the line before named,
            // told by its bytes alone.
            if (atLast && at + 1 < before && sameCode(code, codes + size_t(at + 1) * kCodeWidth)) {
                ++at;
                assign(at, lines[k].price);
                continue;
            }
            const CodeKey key = keyOf(code);
            if (key < (atLast ? keyAt(at) : previous)) {
                inOrder = false;
                break;
            }
            previous = key;
            atLast = false;
            int pos = -1;
            if (key == index) {
                pos = 0;
            } else {
                while (at < before && keyAt(at) < key)
                    ++at;
                if (at < before && keyAt(at) == key) {
                    pos = at;
                    atLast = true;
                } else if (lastNew >= 0 && lastNewKey == key) {
                    pos = lastNew;
                }
            }
            if (pos < 0) {
                if (anyLineHighlighted)
                    continue;
                pos = lastNew = addShare(code);
                lastNewKey = key;
            }
            assign(pos, lines[k].price);
        }
    }
    if (!inOrder) {
        // Out of order: a look-up per line, from the start.
        newCount = 0;
        std::fill(named.begin(), named.end(), char(0));
        CodeIndex positions(s.codes, added, bound);
        for (int i = 0; i < before; ++i)
            positions.add(i);
        if (before == 0)
            positions.add(0);
        for (size_t k = 0; k < lines.size(); ++k) {
            if (!lines[k].fits())
                continue;
            int pos = positions.find(lines[k].code);
            if (pos < 0) {
                if (anyLineHighlighted)
                    continue;
                pos = addShare(lines[k].code);
                positions.add(pos);
            }
            assign(pos, lines[k].price);
        }
    }
    const int total = firstNew + newCount;

    // Holiday check, on the day as it would stand, before anything changes.
    bool dropFollowingDay = false;
    if (mode == Mode::Insert) {
        const bool testBefore = place >= 1;
        const bool testAfter = place < n - 1;
        int sameAsBefore = 0, sameAsAfter = 0;
        const int limit = before * 3 / 4;
        // A count is settled once it is above the limit, or once the shares
        // left could not take it above: the walk ends when both are, as on a
        // usual trading day after about a quarter of the shares.
        auto settled = [limit](bool tested, int count, int left) {
            return !tested || count > limit || count + left <= limit;
        };
        for (int i = 0; i < before; ++i) {
            if (settled(testBefore, sameAsBefore, before - i) && settled(testAfter, sameAsAfter, before - i))
                break;
            if (i + kAhead < before) {
                const PriceSeries& next = s.series[size_t(i + kAhead)];
                const int offset = n - int(next.size());
                if (place >= offset)
                    __builtin_prefetch(next.data() + (place - offset));
            }
            const PriceSeries& series = s.series[size_t(i)];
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
    }
    const int days = int(s.days.size());

    // One walk over the series: each moves in step with the day list and
    // takes the file's price; its price of the day goes into `price` for the
    // index sum (every share's price that day, in position order), which is
    // added up apart, a chain of additions without the walk's memory traffic.
    const bool shift = mode == Mode::Insert;
    const bool newLast = shift && place == n - 1;
    float* dayPrice = price.data();
    const char* isNamed = named.data();
    PriceSeries* series = s.series.data();
    for (int i = 0; i < before; ++i) {
        if (i + kAhead < before) {
            const PriceSeries& next = series[i + kAhead];
            const int offset = n - int(next.size());
            if (place >= offset)
                __builtin_prefetch(next.data() + (place - offset));
        }
        PriceSeries& v = series[i];
        if (newLast && int(v.size()) == n) {
            // The usual case: a series as long as the day list gains a new
            // last day, the file's price or the last one carried, and loses
            // its oldest.
            const float value = isNamed[i] ? dayPrice[i] : carried(v.back());
            v.dropFront(1);
            v.push_back(value);
            dayPrice[i] = value;
            continue;
        }
        if (shift) {
            const int offset = n - int(v.size());
            if (offset <= place) {
                // The new day carries the price of the day before it. A
                // series as long as the day list loses its oldest day: its
                // start moves.
                const float previous = v[size_t(place - offset)];
                size_t at = size_t(place - offset) + 1;
                if (offset == 0) {
                    v.dropFront(1);
                    --at;
                }
                if (at == v.size())
                    v.push_back(carried(previous));
                else
                    v.insert(v.begin() + at, carried(previous));
            } // else: starts after the new day, its days keep their places
        }
        const int offset = days - int(v.size());
        if (isNamed[i]) {
            if (place >= offset)
                v[size_t(place - offset)] = dayPrice[i];
            else
                storeAt(v, days, place, dayPrice[i]);
        } else {
            dayPrice[i] = place >= offset ? v[size_t(place - offset)] : 0.0f;
        }
    }
    // The new shares: 0 on every other day.
    s.codes.append(added, (addedBefore + size_t(newCount)) * size_t(kCodeWidth));
    s.series.reserve(size_t(total));
    for (int pos = before; pos < total; ++pos) {
        s.series.emplace_back(size_t(days), 0.0f);
        s.series.back()[size_t(place)] = dayPrice[pos];
    }
    // A share without a price that day adds 0, which leaves the sum as it is.
    // On the last day, the day's prices are the last prices: whether a share
    // is out of its group is counted on the way, as the chain of additions
    // leaves time for it.
    float sum = 0;
    int misplaced = 0;
    for (int pos = 1; pos < total; ++pos) {
        const float value = dayPrice[pos];
        sum += std::fabs(value);
        misplaced += outOfGroup(pos, s.delisted, value);
    }
    if (grouped)
        *grouped = place == days - 1 && misplaced == 0;

    // The index series: the sum over the number of data lines.
    if (!dropFollowingDay)
        storeAt(s.series[0], days, place, sum / float(lines.size()));
    store.setModified(slotIndex, true);
    return OneDayOutcome::Changed;
}

} // namespace trendmill
