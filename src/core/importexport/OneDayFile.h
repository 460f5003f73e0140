#pragma once

#include "importexport/HistoryFile.h"
#include "store/Codes.h"
#include "store/MarketStore.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trendmill {

// One data line of a one-day file: the symbol (its first field) as a share
// code padded with spaces, and the day's closing price (its second-to-last
// field). 16 bytes, written whole.
struct OneDayLine {
    char code[kCodeWidth];  // the symbol's first bytes, spaces after it
    uint8_t symbolSize = 0; // its length; kCodeWidth + 1 for any longer one
    float price = 0;

    std::string_view symbol() const { return std::string_view(code, std::min<size_t>(symbolSize, kCodeWidth)); }
    // Whether the symbol, with `extra` more characters, fits in a code.
    bool fits(size_t extra = 0) const { return symbolSize > 0 && symbolSize + extra <= size_t(kCodeWidth); }
};
static_assert(sizeof(OneDayLine) == 16);

// Makes a line of a symbol and a price.
OneDayLine oneDayLine(std::string_view symbol, float price);

// A one-day file as read: its data lines in file order. Reading a file into
// one that held another keeps its room.
class OneDayFile {
  public:
    OneDayFile() = default;
    ~OneDayFile();
    OneDayFile(OneDayFile&& other) noexcept { *this = std::move(other); }
    OneDayFile& operator=(OneDayFile&& other) noexcept;
    OneDayFile(const OneDayFile&) = delete;
    OneDayFile& operator=(const OneDayFile&) = delete;

    std::span<const OneDayLine> lines() const { return {m_lines.get(), m_count}; }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The first line's symbol whole (it tells the file's market suffix).
    const std::string& firstSymbol() const { return m_firstSymbol; }

    void clear();
    void add(std::string_view symbol, float price);

    std::vector<size_t> refusedLines; // lines whose symbol is empty (but for spaces) or holds a control character

  private:
    friend class OneDayFileWriter;
    // Room for at least `room` lines, the first `keep` moved along: the
    // thread's last room when it is large enough.
    void makeRoom(size_t room, size_t keep);
    std::unique_ptr<OneDayLine[]> m_lines;
    size_t m_count = 0;
    size_t m_room = 0;
    std::string m_firstSymbol;
};

// Reads a one-day file: a text in memory, or a file a piece at a time (memory
// in proportion to what it holds for the store). An optional first line
// holding "date" in any letter case is a header; every other line needs at
// least three fields. Empty lines are passed over, and so are lines whose
// symbol cannot be a share code (they are listed). On anything but Ok, the
// lines are left empty.
ImportParse parseOneDayFile(std::string_view text, OneDayFile& out);
ImportParse parseOneDayFile(CsvSource& source, OneDayFile& out);

// The suffix the codes of a market's shares share (".L" for VOD.L), or empty:
// taken from the share at position 1, from its last "." among the first seven
// characters up to the eighth; it holds only when every share from position 1
// on ends with it.
std::string marketSuffix(const MarketSlot& slot);

// A symbol's suffix: from its last "." after the first character; empty when none.
std::string symbolSuffix(std::string_view symbol);

} // namespace trendmill
