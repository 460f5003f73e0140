#include "importexport/OneDayFile.h"

#include "common/Text.h"
#include "importexport/CsvText.h"
#include "store/Codes.h"

#include <algorithm>
#include <cstdint>

namespace trendmill {

namespace {

// Whether the text holds the word, letter case ignored (ASCII).
bool holdsIgnoringCase(std::string_view text, std::string_view word)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < word.size() && lower(text[i + k]) == word[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

} // namespace

ImportParse parseOneDayFile(std::string_view text, OneDayFile& out)
{
    CsvTextSource source(text);
    return parseOneDayFile(source, out);
}

ImportParse parseOneDayFile(CsvSource& source, OneDayFile& out)
{
    out = OneDayFile();
    struct Kept {
        uint32_t at, size;
        PendingPrice price; // read with the others at the end, side by side
    };
    std::vector<Kept> kept;
    kept.reserve(size_t(std::min<uint64_t>(source.sizeHint() / 24 + 1, uint64_t(1) << 16)));
    bool first = true;
    bool bad = false;
    CsvScanner scanner(source);
    const CsvScanEnd end = scanner.scan([&](const CsvLine& line) {
        if (first) {
            first = false;
            if (holdsIgnoringCase(line.text, "date"))
                return true; // the header
        }
        if (line.text.empty())
            return true;
        const size_t last = line.lastComma(), beforeLast = line.commaBeforeLast();
        if (beforeLast == CsvLine::npos) {
            bad = true; // fewer than three fields
            return false;
        }
        const std::string_view symbol = line.text.substr(0, line.comma(0));
        if (!isShowableShareCode(symbol)) {
            out.refusedLines.push_back(line.number);
            return true;
        }
        const PendingPrice price = takePrice(line.text.substr(beforeLast + 1, last - beforeLast - 1));
        // Only the first symbol is kept whole (it tells the file's suffix); a
        // longer one than a code never becomes one, however long it is.
        const size_t size = kept.empty() ? symbol.size() : std::min(symbol.size(), size_t(kCodeWidth) + 1);
        kept.push_back({uint32_t(out.symbols.size()), uint32_t(size), price});
        out.symbols.insert(out.symbols.end(), symbol.data(), symbol.data() + size);
        return true;
    });
    if (bad || end != CsvScanEnd::Done) {
        const bool unreadable = end == CsvScanEnd::ReadError;
        out = OneDayFile();
        return unreadable ? ImportParse::Unreadable : ImportParse::NotRecognized;
    }
    out.lines.reserve(kept.size());
    for (const Kept& k : kept)
        out.lines.push_back({std::string_view(out.symbols.data() + k.at, k.size), readPrice(k.price)});
    return out.lines.empty() ? ImportParse::Empty : ImportParse::Ok;
}

std::string marketSuffix(const MarketSlot& slot)
{
    const int n = slot.shareCount();
    if (n < 2)
        return std::string();
    const std::string_view code = slot.codeAt(1);
    const size_t dot = code.substr(0, 7).rfind('.');
    if (dot == std::string_view::npos)
        return std::string();
    const std::string suffix = trimRight(code.substr(dot, 8 - dot));
    for (int i = 1; i < n; ++i)
        if (!endsWith(trimRight(slot.codeAt(i)), suffix))
            return std::string();
    return suffix;
}

std::string symbolSuffix(std::string_view symbol)
{
    const size_t dot = symbol.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string();
    return trimRight(symbol.substr(dot));
}

} // namespace trendmill
