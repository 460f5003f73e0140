#include "importexport/OneDayFile.h"

#include "common/Text.h"
#include "importexport/CsvText.h"

namespace trendmill {

ImportParse parseOneDayFile(std::string_view text, std::vector<OneDayLine>& out)
{
    out.clear();
    if (!looksLikeText(text))
        return ImportParse::NotRecognized;
    text = withoutByteOrderMark(text);
    LineReader lines(text);
    std::string_view line;
    bool first = true;
    out.reserve(text.size() / 32 + 1);
    while (lines.next(line)) {
        if (first) {
            first = false;
            if (toLower(line).find("date") != std::string::npos)
                continue;
        }
        if (line.empty())
            continue;
        const size_t firstComma = line.find(',');
        const size_t lastComma = line.rfind(',');
        if (firstComma == std::string_view::npos || firstComma == lastComma) {
            out.clear();
            return ImportParse::NotRecognized;
        }
        const size_t before = line.rfind(',', lastComma - 1);
        out.push_back({line.substr(0, firstComma), parseCsvPrice(line.substr(before + 1, lastComma - before - 1))});
    }
    return out.empty() ? ImportParse::Empty : ImportParse::Ok;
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
