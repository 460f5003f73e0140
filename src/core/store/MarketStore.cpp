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
    size_t codes = 0;
    for (int slot = 0; slot < store.slotCount(); ++slot)
        if (store.marketTicked(slot)) {
            m_affixes[size_t(slot)] = store.marketAffix(slot);
            codes += size_t(store.slots[size_t(slot)].shareCount());
        }
    if (store.affixOn || codes == 0)
        return;
    // Every code of the ticked markets once, with the first market holding
    // it; a code met again in another market is a twin (a market may hold a
    // code twice: a delisted share and a live one).
    int bits = 4;
    while ((size_t(1) << bits) < 2 * codes)
        ++bits;
    m_shift = 64 - bits;
    m_table.resize(size_t(1) << bits);
    const size_t mask = m_table.size() - 1;
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        if (!store.marketTicked(slot))
            continue;
        const MarketSlot& s = store.slots[size_t(slot)];
        for (int pos = 0; pos < s.shareCount(); ++pos) {
            const std::string_view code = s.codeAt(pos);
            const uint64_t head = codeHead(code);
            const uint8_t tail = codeTail(code);
            for (size_t at = codeHash(head, tail, m_shift);; at = (at + 1) & mask) {
                Entry& e = m_table[at];
                if (!e.used) {
                    e = Entry{head, tail, true, false, slot};
                    break;
                }
                if (e.head == head && e.tail == tail) {
                    e.twin = e.twin || e.slot != slot;
                    break;
                }
            }
        }
    }
}

const ListNames::Entry& ListNames::find(std::string_view paddedCode) const
{
    static const Entry none;
    if (m_table.empty() || paddedCode.size() != size_t(kCodeWidth))
        return none;
    const uint64_t head = codeHead(paddedCode);
    const uint8_t tail = codeTail(paddedCode);
    const size_t mask = m_table.size() - 1;
    for (size_t at = codeHash(head, tail, m_shift);; at = (at + 1) & mask) {
        const Entry& e = m_table[at];
        if (!e.used)
            return none;
        if (e.head == head && e.tail == tail)
            return e;
    }
}

std::string ListNames::operator()(int slot, int pos) const
{
    const std::string_view code = m_store.slots[size_t(slot)].codeAt(pos);
    std::string name = m_store.displayName(code, m_affixes[size_t(slot)]);
    if (find(code).twin)
        name += ' ' + m_store.marketFileCode(slot);
    return name;
}

} // namespace trendmill
