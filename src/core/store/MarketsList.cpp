/*
 * Converts a markets list between its compressed file form and parsed records. The file is a
 * two-byte text length followed by a zlib stream; inflating it yields the text, which the parser
 * splits into 13 header lines and a run of market lines. The parser carries group server, group
 * name and closing time from line to line, so a market's entry depends on the lines above it.
 * Malformed input gives an empty optional, not a partial result.
 */
#include "store/MarketsList.h"

#include "common/Text.h"
#include "store/Codes.h"

#include <zlib.h>

namespace trendmill {

std::optional<std::string> inflateMarketsList(std::span<const uint8_t> fileBytes)
{
    if (fileBytes.size() < 2)
        return std::nullopt;
    // Bytes 0x01 0x2C give T = 300.
    const size_t t = size_t(fileBytes[0]) << 8 | fileBytes[1];
    std::string text(t, '\0');

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return std::nullopt;
    zs.next_in = const_cast<Bytef*>(fileBytes.data() + 2);
    zs.avail_in = uInt(fileBytes.size() - 2);
    zs.next_out = reinterpret_cast<Bytef*>(text.data());
    zs.avail_out = uInt(t);

    // Output beyond T is never used; it is inflated into scratch space only to
    // check the stream, and a stream that runs on without end is refused.
    constexpr size_t kScratchLimit = 4u << 20;
    unsigned char scratch[16384];
    size_t produced = 0;
    int rc = Z_OK;
    // A text filled to exactly T bytes does not end the loop: zlib may still have to read the
    // stream's end and checksum, so it is offered scratch space until it reports Z_STREAM_END.
    while (rc == Z_OK) {
        if (zs.avail_out == 0) {
            // Counts buffers handed out: 256 of them make exactly 4 MiB, so the break comes once
            // the 257th is full. rc is still Z_OK then, which the check after the loop refuses.
            if (produced > kScratchLimit)
                break;
            produced += sizeof scratch;
            zs.next_out = scratch;
            zs.avail_out = sizeof scratch;
        }
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_BUF_ERROR && zs.avail_out != 0)
            break; // the input ended before the stream did
    }
    size_t total = zs.total_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || total < t)
        return std::nullopt;
    return text;
}

std::optional<std::vector<uint8_t>> compressMarketsList(std::string_view text)
{
    // A text of 65536 bytes would be stored with length 0.
    if (text.size() > kMaxMarketsListText)
        return std::nullopt;
    uLongf bound = compressBound(uLong(text.size()));
    std::vector<uint8_t> out(2 + bound);
    out[0] = uint8_t(text.size() >> 8);
    out[1] = uint8_t(text.size() & 0xff);
    if (compress2(out.data() + 2, &bound, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return std::nullopt;
    // compress2 has replaced the worst-case bound with the size it really wrote.
    out.resize(2 + bound);
    return out;
}

std::optional<MarketsList> parseMarketsList(std::string_view text)
{
    // Lines end in CR LF; anything after the last line end is malformed.
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string_view::npos)
            return std::nullopt;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    if (lines.size() < 13)
        return std::nullopt;

    MarketsList list;
    MarketsListHeader& h = list.header;
    h.quoteSymbolPrefix = lines[0];
    h.historyHost = std::string(lines[2]) + std::string(lines[1]);
    h.groupHistoryHost = std::string(lines[3]) + std::string(lines[1]);
    h.quotePath = lines[4];
    h.constituentsPath = lines[5];
    h.quoteHost = std::string(lines[6]) + std::string(lines[4]);
    h.quoteSuffix = lines[7];
    h.constituentsSuffix = lines[8];
    h.pageParameter = lines[9];
    long step = 0;
    if (!parseInt(lines[10], step) || step < INT32_MIN || step > INT32_MAX)
        return std::nullopt;
    h.pageStep = int(step);
    h.fundamentalsPath = lines[11];
    h.groupPath = lines[12];

    // These stay in force until a later line replaces them; markets before the first group line
    // get closing time 0 and no group name.
    std::string groupServer;
    std::string groupName;
    bool groupSeen = false;
    uint16_t closing = 0;

    auto marketLine = [&](std::string_view line) {
        size_t comma = line.find(',');
        if (comma == std::string_view::npos)
            return false;
        std::string_view code = line.substr(0, comma);
        std::string_view rest = line.substr(comma + 1);
        // Without a second comma the whole rest is the name. In group "Paris", "ALD,Main,7" shows
        // as "Paris Main (ALD)".
        std::string_view name = rest.substr(0, rest.find(','));
        if (!isSafeMarketCode(code))
            return false;
        MarketsListEntry e;
        e.code = padCode(code);
        e.lineText = (groupSeen ? groupName + " " : std::string()) + std::string(name) + " (" + std::string(code) + ")";
        e.groupServer = groupServer;
        e.closingTime = closing;
        list.markets.push_back(std::move(e));
        return true;
    };

    size_t i = 13;
    while (i < lines.size()) {
        std::string_view line = lines[i];
        if (line.empty()) {
            // The next line is the group server of the following markets.
            if (i + 2 >= lines.size())
                return std::nullopt;
            groupServer = lines[i + 1];
            i += 2;
            line = lines[i];
            if (line.empty())
                return std::nullopt;
        }
        // A leading digit marks a group line: "1730Paris" sets closing time 1730 and group name
        // "Paris".
        if (line[0] >= '0' && line[0] <= '9') {
            long hhmm = 0;
            if (!parseInt(line.substr(0, 4), hhmm) || hhmm < 0 || hhmm > 65535)
                return std::nullopt;
            closing = uint16_t(hhmm);
            groupName = std::string(line.size() > 4 ? line.substr(4) : std::string_view());
            groupSeen = true;
            // A market line always follows a group line.
            if (++i >= lines.size() || !marketLine(lines[i]))
                return std::nullopt;
            ++i;
            continue;
        }
        if (!marketLine(line))
            return std::nullopt;
        ++i;
    }
    return list;
}

} // namespace trendmill
