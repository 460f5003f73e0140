#include "store/MarketStore.h"

#include "common/Text.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace trendmill {

void MarketSlot::clearData()
{
    codes.clear();
    series.clear();
    days.clear();
    delisted = 0;
}

void MarketStore::resizeSlots(int n)
{
    slots.resize(size_t(n < 0 ? 0 : n));
}

int MarketStore::addSlot(int key)
{
    MarketSlot s;
    s.key = key;
    slots.push_back(std::move(s));
    return slotCount() - 1;
}

void MarketStore::emptySlot(int slot)
{
    MarketSlot& s = slots[size_t(slot)];
    s.clearData();
    s.modified = false;
}

void MarketStore::freeSlot(int slot)
{
    emptySlot(slot);
    slots[size_t(slot)].key = -1;
}

void MarketStore::setModified(int slot, bool modified)
{
    slots[size_t(slot)].modified = modified;
}

bool MarketStore::installMarket(int slot, MarketSlot market)
{
    if (slot < 0 || slot >= slotCount() || market.key != slots[size_t(slot)].key)
        return false;
    slots[size_t(slot)] = std::move(market);
    return true;
}

std::string MarketStore::marketCodeOfSlot(int slot) const
{
    int key = slots[size_t(slot)].key;
    if (key < 0 || key >= int(known.size()))
        return std::string();
    return known[size_t(key)].code;
}

std::string MarketStore::marketFileCode(int slot) const
{
    return trimRight(marketCodeOfSlot(slot));
}

std::string MarketStore::marketAffix(int slot) const
{
    return marketFileCode(slot) + ' ';
}

std::string MarketStore::displayName(std::string_view paddedCode, const std::string& affix) const
{
    std::string code = trimRight(paddedCode);
    if (!affixOn)
        return code;
    if (affixPrefix)
        return affix + code;
    // Suffix: share code, space, market code.
    return code + ' ' + affix.substr(0, affix.size() - 1);
}

std::string MarketStore::displayName(int slot, int pos) const
{
    return displayName(slots[size_t(slot)].codeAt(pos), marketAffix(slot));
}

std::pair<std::string, std::string> MarketStore::splitDisplayName(std::string_view text) const
{
    std::string market, share;
    size_t at = affixPrefix ? text.find(' ') : text.rfind(' ');
    if (at == std::string_view::npos) {
        share = std::string(text);
    } else if (affixPrefix) {
        market = std::string(text.substr(0, at));
        share = std::string(text.substr(at + 1));
    } else {
        share = std::string(text.substr(0, at));
        market = std::string(text.substr(at + 1));
    }
    return {padCode(market), padCode(share)};
}

int MarketStore::positionOfCode(const MarketSlot& s, std::string_view paddedCode)
{
    if (paddedCode.size() != size_t(kCodeWidth))
        return -1;
    const int n = s.shareCount();
    const char* base = s.codes.data();
    for (int i = 0; i < n; ++i)
        if (std::string_view(base + size_t(i) * kCodeWidth, kCodeWidth) == paddedCode)
            return i;
    return -1;
}

ShareRef MarketStore::findShare(std::string_view name) const
{
    if (slots.empty())
        return {};
    if (affixOn) {
        auto [market, share] = splitDisplayName(name);
        int key = keyOfMarket(market);
        if (key < 0)
            return {};
        int slot = slotOfMarket(key);
        if (slot < 0)
            return {};
        int pos = positionOfCode(slots[size_t(slot)], share);
        if (pos < 0)
            return {};
        return {slot, pos};
    }
    std::string padded = padCode(name);
    for (int slot = slotCount() - 1; slot >= 0; --slot) {
        int pos = positionOfCode(slots[size_t(slot)], padded);
        if (pos >= 0)
            return {slot, pos};
    }
    // A list name: the share code, a space and its market's code.
    const size_t space = name.rfind(' ');
    if (space != std::string_view::npos) {
        const int slot = slotOfMarket(keyOfMarket(padCode(name.substr(space + 1))));
        if (slot >= 0) {
            const int pos = positionOfCode(slots[size_t(slot)], padCode(name.substr(0, space)));
            if (pos >= 0)
                return {slot, pos};
        }
    }
    return {};
}

int MarketStore::keyOfMarket(std::string_view paddedCode) const
{
    for (size_t i = 0; i < known.size(); ++i)
        if (known[i].code == paddedCode)
            return int(i);
    return -1;
}

int MarketStore::slotOfMarket(int key) const
{
    for (int slot = slotCount() - 1; slot >= 0; --slot)
        if (slots[size_t(slot)].key == key)
            return slot;
    return -1;
}

bool MarketStore::marketTicked(int slot) const
{
    int key = slots[size_t(slot)].key;
    if (key < 0 || key >= int(known.size()))
        return false;
    return known[size_t(key)].ticked;
}

bool MarketStore::anyMarketModified() const
{
    for (const auto& s : slots)
        if (s.modified)
            return true;
    return false;
}

std::vector<std::string> MarketStore::modifiedMarketNames() const
{
    std::vector<std::string> names;
    for (int slot = 0; slot < slotCount(); ++slot)
        if (slots[size_t(slot)].modified && !slots[size_t(slot)].isFree())
            names.push_back(marketFileCode(slot));
    return names;
}

std::string MarketStore::formatDayDate(int slot, int dayIndex) const
{
    return trendmill::formatDayDate(slots[size_t(slot)].days[size_t(dayIndex)]);
}

void MarketStore::deleteShare(int slot, int pos)
{
    MarketSlot& s = slots[size_t(slot)];
    if (pos < 0 || pos >= s.shareCount())
        return;
    s.series.erase(s.series.begin() + pos);
    s.codes.erase(size_t(pos) * kCodeWidth, kCodeWidth);
}

static void swapShares(MarketSlot& s, int a, int b)
{
    if (a == b)
        return;
    std::swap(s.series[size_t(a)], s.series[size_t(b)]);
    for (int k = 0; k < kCodeWidth; ++k)
        std::swap(s.codes[size_t(a) * kCodeWidth + size_t(k)], s.codes[size_t(b) * kCodeWidth + size_t(k)]);
}

static float lastPrice(const PriceSeries& series)
{
    return series.empty() ? 0.0f : series.back();
}

// Whether regroupDelisted would change anything: a delisted share quoted
// again, or a live one without a positive last price.
static bool regroupNeeded(const MarketSlot& s)
{
    const PriceSeries* series = s.series.data();
    const int count = s.shareCount();
    for (int i = 1; i < count; ++i)
        if (outOfGroup(i, s.delisted, lastPrice(series[i])))
            return true;
    return false;
}

void regroupDelisted(MarketSlot& s)
{
    // Usually nothing changes: found out in one walk that only reads.
    if (!regroupNeeded(s))
        return;
    // Delisted shares that are quoted again go back to the live shares. One
    // walk over the block can leave a quoted share inside it (a swap brings a
    // later quoted share to a place already passed), so the walk is repeated
    // over the shrunken block until it moves no share.
    auto walkBlock = [&s] {
        bool moved = false;
        const int startD = s.delisted;
        for (int i = 1; i <= startD && i < s.shareCount(); ++i) {
            if (lastPrice(s.series[size_t(i)]) > 0) {
                swapShares(s, i, s.delisted);
                s.delisted--;
                moved = true;
            }
        }
        return moved;
    };
    while (walkBlock()) {
    }
    // Live shares without a positive last price join the delisted block;
    // shares without any prices are dropped.
    for (int i = s.delisted + 1; i < s.shareCount(); ++i) {
        if (s.series[size_t(i)].empty()) {
            // The last share moves in here and is looked at in its turn, so no
            // empty or unquoted share slips through into the live block.
            int last = s.shareCount() - 1;
            if (i != last) {
                s.series[size_t(i)] = std::move(s.series[size_t(last)]);
                s.codes.replace(size_t(i) * kCodeWidth, kCodeWidth, s.codes, size_t(last) * kCodeWidth, kCodeWidth);
            }
            s.series.pop_back();
            s.codes.resize(size_t(last) * kCodeWidth);
            --i;
        } else if (s.series[size_t(i)].back() > 0) {
            // live
        } else {
            s.delisted++;
            swapShares(s, i, s.delisted);
        }
    }
}

void MarketStore::regroupDelisted(int slot)
{
    trendmill::regroupDelisted(slots[size_t(slot)]);
}

namespace {

static_assert(kCodeWidth == 9, "a code is read as eight bytes and one");

uint64_t codeHead(std::string_view paddedCode)
{
    uint64_t head;
    std::memcpy(&head, paddedCode.data(), sizeof head);
    return head;
}

uint8_t codeTail(std::string_view paddedCode)
{
    return uint8_t(paddedCode[8]);
}

size_t codeHash(uint64_t head, uint8_t tail, int shift)
{
    return size_t(((head ^ (uint64_t(tail) << 56 | uint64_t(tail))) * 0x9E3779B97F4A7C15ull) >> shift);
}

} // namespace

ListNames::ListNames(const MarketStore& store) : m_store(store)
{
    m_affixes.resize(size_t(store.slotCount()));
    m_start.assign(size_t(store.slotCount()) + 1, 0);
    size_t codes = 0;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        m_start[size_t(slot)] = codes;
        if (store.marketTicked(slot)) {
            m_affixes[size_t(slot)] = store.marketAffix(slot);
            codes += size_t(store.slots[size_t(slot)].shareCount());
        }
    }
    m_start.back() = codes;
    if (store.affixOn || codes == 0)
        return;

    // Every code of the ticked markets in one flat row; a table of places in
    // the row finds the first share with each code. A code met again in
    // another market is a twin (a market may hold a code twice: a delisted
    // share and a live one). The table (four bytes a place, at most half
    // full) stays in the processor's nearer caches, and the places of codes a
    // little ahead are fetched early. The row and the table are kept by the
    // thread for its next lists: fresh memory costs more than the work.
    struct Code {
        uint64_t head; // bytes 0..7 of the code
        uint8_t tail;  // byte 8
        bool twin;     // on the first share with the code: another market holds it
        int32_t slot;
    };
    struct Scratch {
        std::vector<Code> row;
        std::vector<uint32_t> table;
        std::vector<uint32_t> first; // the first share with each share's code
        // The codes of the last list's ticked markets (slot and codes of
        // each) and their twins: a rebuild makes several lists from the same.
        std::vector<std::pair<int, std::string>> lastCodes;
        std::vector<uint8_t> lastTwin;
    };
    thread_local Scratch scratch;
    {
        size_t at = 0;
        bool same = true;
        for (int slot = 0; slot < store.slotCount() && same; ++slot) {
            if (!store.marketTicked(slot))
                continue;
            same = at < scratch.lastCodes.size() && scratch.lastCodes[at].first == slot &&
                   scratch.lastCodes[at].second == store.slots[size_t(slot)].codes;
            ++at;
        }
        if (same && at == scratch.lastCodes.size() && scratch.lastTwin.size() == codes) {
            m_twin = scratch.lastTwin;
            return;
        }
    }
    std::vector<Code>& row = scratch.row;
    row.clear();
    row.reserve(codes);
    scratch.lastCodes.clear();
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        scratch.lastCodes.emplace_back(slot, s.codes);
        for (int pos = 0; pos < s.shareCount(); ++pos) {
            const std::string_view code = s.codeAt(pos);
            row.push_back({codeHead(code), codeTail(code), false, slot});
        }
    }
    int bits = 4;
    while ((size_t(1) << bits) < 2 * codes)
        ++bits;
    const int shift = 64 - bits;
    constexpr uint32_t kEmpty = UINT32_MAX;
    std::vector<uint32_t>& table = scratch.table;
    table.assign(size_t(1) << bits, kEmpty);
    const size_t mask = table.size() - 1;
    std::vector<uint32_t>& first = scratch.first;
    first.resize(codes);
    constexpr size_t kAhead = 16;
    for (size_t k = 0; k < codes; ++k) {
        if (k + kAhead < codes)
            __builtin_prefetch(&table[codeHash(row[k + kAhead].head, row[k + kAhead].tail, shift)]);
        Code& c = row[k];
        for (size_t at = codeHash(c.head, c.tail, shift);; at = (at + 1) & mask) {
            if (table[at] == kEmpty) {
                table[at] = uint32_t(k);
                first[k] = uint32_t(k);
                break;
            }
            Code& e = row[table[at]];
            if (e.head == c.head && e.tail == c.tail) {
                e.twin = e.twin || e.slot != c.slot;
                first[k] = table[at];
                break;
            }
        }
    }
    m_twin.resize(codes);
    for (size_t k = 0; k < codes; ++k)
        m_twin[k] = row[first[k]].twin;
    scratch.lastTwin = m_twin;
}

std::string ListNames::operator()(int slot, int pos) const
{
    const std::string_view code = m_store.slots[size_t(slot)].codeAt(pos);
    if (m_store.affixOn)
        return m_store.displayName(code, m_affixes[size_t(slot)]);
    // The code without its trailing spaces, and for a twin its market.
    size_t n = code.size();
    while (n > 0 && code[n - 1] == ' ')
        --n;
    const size_t at = m_start[size_t(slot)] + size_t(pos);
    if (m_twin.empty() || at >= m_start[size_t(slot) + 1] || !m_twin[at])
        return std::string(code.substr(0, n));
    const std::string& affix = m_affixes[size_t(slot)]; // the market code and a space
    std::string name;
    name.reserve(n + affix.size());
    name.append(code.substr(0, n)).append(1, ' ').append(affix, 0, affix.size() - 1);
    return name;
}

} // namespace trendmill
