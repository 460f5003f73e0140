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

namespace {

// Whether another ticked market holds the same code, for every share of the
// ticked markets (`codes` of them), in slot order. A code met again in
// another market is a twin (a market may hold a code twice: a delisted share
// and a live one). The codes go into one flat row; a table of places in the
// row (four bytes a place, at most half full, so that it stays in the
// processor's nearer caches) finds the first share with each code, and the
// places of codes a little ahead are fetched early. The row and the table are
// kept by the thread for its next lists: fresh memory costs more than the
// work. So are the last lists' codes and twins: a rebuild makes several lists
// from the same codes, and takes the twins again while the ticked markets
// hold exactly those (compared byte for byte).
std::vector<uint8_t> twinCodes(const MarketStore& store, size_t codes)
{
    struct Code {
        uint64_t head; // bytes 0..7 of the code
        uint8_t tail;  // byte 8
        bool twin;     // on the first share with the code: another market holds it
        int32_t slot;
    };
    struct Scratch {
        std::vector<Code> row;
        std::vector<uint32_t> table;
        std::vector<uint32_t> first;                        // the first share with each share's code
        std::vector<std::pair<int, std::string>> lastCodes; // slot and codes of each ticked market
        std::vector<uint8_t> lastTwins;
    };
    thread_local Scratch scratch;

    std::vector<std::pair<int, const std::string*>> ticked;
    for (int slot = 0; slot < store.slotCount(); ++slot)
        if (store.marketTicked(slot))
            ticked.emplace_back(slot, &store.slots[size_t(slot)].codes);
    if (std::equal(
            ticked.begin(), ticked.end(), scratch.lastCodes.begin(), scratch.lastCodes.end(),
            [](const auto& now, const auto& last) { return now.first == last.first && *now.second == last.second; }))
        return scratch.lastTwins;

    std::vector<Code>& row = scratch.row;
    row.clear();
    row.reserve(codes);
    scratch.lastCodes.clear();
    for (const auto& [slot, slotCodes] : ticked) {
        scratch.lastCodes.emplace_back(slot, *slotCodes);
        const MarketSlot& s = store.slots[size_t(slot)];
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
        size_t at = codeHash(c.head, c.tail, shift);
        while (table[at] != kEmpty && (row[table[at]].head != c.head || row[table[at]].tail != c.tail))
            at = (at + 1) & mask;
        if (table[at] == kEmpty)
            table[at] = uint32_t(k);
        Code& e = row[table[at]];
        e.twin = e.twin || e.slot != c.slot;
        first[k] = table[at];
    }
    scratch.lastTwins.resize(codes);
    for (size_t k = 0; k < codes; ++k)
        scratch.lastTwins[k] = row[first[k]].twin;
    return scratch.lastTwins;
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
    if (!store.affixOn && codes > 0)
        m_twin = twinCodes(store, codes);
}

std::string ListNames::operator()(int slot, int pos) const
{
    std::string name = m_store.displayName(m_store.slots[size_t(slot)].codeAt(pos), m_affixes[size_t(slot)]);
    const size_t at = m_start[size_t(slot)] + size_t(pos);
    if (!m_twin.empty() && at < m_start[size_t(slot) + 1] && m_twin[at])
        name += ' ' + m_store.marketFileCode(slot);
    return name;
}

} // namespace trendmill
