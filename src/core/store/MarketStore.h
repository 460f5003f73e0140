#pragma once

#include "store/Codes.h"
#include "store/DayDate.h"
#include "store/PriceSeries.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trendmill {

// One loaded market. Shares are kept by position: 0 is the index series,
// 1..delisted the delisted block, the rest the live shares. Every series is
// right-aligned to the day list: its last element belongs to the last day.
struct MarketSlot {
    std::string codes;               // padded 9-byte share codes, one after another
    std::vector<PriceSeries> series; // one price series per share
    std::vector<DayDate> days;       // strictly ascending
    uint16_t delisted = 0;           // size of the delisted block
    int32_t key = 0;                 // market key; -1 marks a free slot
    bool modified = false;           // memory differs from the price file

    int shareCount() const { return int(codes.size() / kCodeWidth); }
    std::string_view codeAt(int pos) const
    {
        return std::string_view(codes).substr(size_t(pos) * kCodeWidth, kCodeWidth);
    }
    bool isFree() const { return key < 0; }
    // Empties the slot's data (codes, series, days, delisted count).
    void clearData();
};

// A market the program knows: from the markets list file, or a stray price file.
struct KnownMarket {
    std::string code;     // padded
    std::string lineText; // the line shown in the markets check list
    bool ticked = false;  // the tick of that line: the market is loaded
};

// The server parameters of the markets list file's 13 header lines.
struct MarketsListHeader {
    std::string quoteSymbolPrefix;  // line 1
    std::string historyHost;        // line 3 + line 2
    std::string groupHistoryHost;   // line 4 + line 2
    std::string quotePath;          // line 5
    std::string constituentsPath;   // line 6
    std::string quoteHost;          // line 7 + line 5
    std::string quoteSuffix;        // line 8
    std::string constituentsSuffix; // line 9
    std::string pageParameter;      // line 10
    int pageStep = 0;               // line 11
    std::string fundamentalsPath;   // line 12
    std::string groupPath;          // line 13
};

// Regroups a market's shares after prices were added: the delisted block holds
// exactly the shares whose last price is not positive, shares without prices
// are dropped, the index stays at position 0.
void regroupDelisted(MarketSlot& slot);

// Whether the share at position `pos` (from 1 on) is out of its group with
// this last price (0 for a share without prices): a share of the delisted
// block (positions 1 to `delisted`) that is quoted, or a live share that is
// not. regroupDelisted changes nothing when no share is.
inline bool outOfGroup(int pos, int delisted, float lastPrice)
{
    return (pos <= delisted) == (lastPrice > 0);
}

// Where a share lives.
struct ShareRef {
    int slot = -1;
    int position = -1;
    bool found() const { return position >= 0; }
};

// The in-memory price store: the known markets and the loaded market slots.
class MarketStore {
  public:
    // Known markets list: position = market key = line of the markets check list.
    std::vector<KnownMarket> known;
    // Per market of the markets list file: group server and closing time (hhmm).
    // One empty entry each when there is no markets list.
    std::vector<std::string> groupServers;
    std::vector<uint16_t> closingTimes;
    // How many of the known markets the markets list file describes (they
    // come first); the others are known from stray price files only.
    int listedMarkets = 0;
    MarketsListHeader header;

    // The loaded markets. Views read the slots directly; every change of a
    // slot goes through the operations below.
    std::vector<MarketSlot> slots;

    // Market affix shown with share names.
    bool affixOn = false;
    bool affixPrefix = true;

    int slotCount() const { return int(slots.size()); }
    // Sets the number of slots; kept slots keep their contents, new ones start empty with key 0.
    void resizeSlots(int n);

    // Changing the slots.
    // Appends a slot for market `key`, without data and unmodified; returns its number.
    int addSlot(int key);
    // The slot keeps its market but loses its data and its changes (an empty
    // market, to be filled by an import or an update).
    void emptySlot(int slot);
    // The slot no longer holds a market (key -1, no data, unmodified).
    void freeSlot(int slot);
    void setModified(int slot, bool modified);
    // Installs a finished copy of a market into its slot: the copy (read from
    // a price file, or brought up to date on a private copy by a download)
    // replaces the slot's data and modified flag. Refused, changing nothing,
    // when the copy belongs to another market than the slot holds.
    bool installMarket(int slot, MarketSlot market);
    // The slot's data for an edit in place (prices, days, codes, the delisted
    // count); the editor marks the slot modified with setModified.
    MarketSlot& editSlot(int slot) { return slots[size_t(slot)]; }

    std::string marketCodeOfSlot(int slot) const;
    // The same without its padding: the stem of the market's file names.
    std::string marketFileCode(int slot) const;
    int shareCount(int slot) const { return slots[size_t(slot)].shareCount(); }
    std::string shareCode(int slot, int pos) const { return std::string(slots[size_t(slot)].codeAt(pos)); }

    // The slot's market code and a space: put before or after share codes.
    std::string marketAffix(int slot) const;
    std::string displayName(int slot, int pos) const;
    // Display name from a share code and a prepared affix.
    std::string displayName(std::string_view paddedCode, const std::string& affix) const;
    // Market part and share part of a display name, both padded.
    std::pair<std::string, std::string> splitDisplayName(std::string_view text) const;
    // The share a display name (or a list name, ListNames) names.
    ShareRef findShare(std::string_view name) const;

    // Position of a padded code in the known markets list, or -1.
    int keyOfMarket(std::string_view paddedCode) const;
    int slotOfMarket(int key) const;
    bool marketTicked(int slot) const;
    bool anyMarketModified() const;
    // The codes, without trailing spaces, of the loaded markets with unsaved
    // changes, in slot order.
    std::vector<std::string> modifiedMarketNames() const;

    std::string formatDayDate(int slot, int dayIndex) const;

    void deleteShare(int slot, int pos);
    void regroupDelisted(int slot);

    // First position of a padded code in the slot's code string, or -1.
    static int positionOfCode(const MarketSlot& s, std::string_view paddedCode);
};

// The names the share lists show. Each is the share's display name; while
// the market affix is off, a share code that two or more ticked markets hold
// gets its market code after it (CK ALD, CK BRW), so that every item names one
// share and findShare finds that one. Made once per list: the ticked markets'
// codes go through a flat table once, without an allocation per code, and
// every share keeps whether its code is a twin.
class ListNames {
  public:
    explicit ListNames(const MarketStore& store);
    std::string operator()(int slot, int pos) const;

  private:
    const MarketStore& m_store;
    std::vector<std::string> m_affixes; // by slot
    // Where each slot's shares start in m_twin (a slot that is not ticked
    // holds none), and one past the last.
    std::vector<size_t> m_start;
    // Whether another ticked market holds the same code, for every share of
    // the ticked markets; empty with the affix on.
    std::vector<uint8_t> m_twin;
};

} // namespace trendmill
