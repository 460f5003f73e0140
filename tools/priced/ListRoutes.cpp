/*
 * Derives from a markets list the request layouts the server has to recognise. Each address in the
 * list header is cut by addressShape into a path, fixed parameters and the key whose value comes
 * last, and addRoute merges these by path. The suffixes and the page parameter go through
 * suffixParams. listRoutes then checks the finished table for keys that would clash, so a list
 * that could not be served unambiguously fails at start with the number of the header line and not
 * later on a request.
 */
#include "ListRoutes.h"

#include "common/Text.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace trendmill::priced {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits before decoding, so an encoded "&" or "=" inside a value stays part of it. The first "="
// ends the key: "k=a=b" is the key k with the value "a=b". A piece without "=" or with an empty
// key spoils the whole query; an empty value is fine.
std::optional<std::vector<Param>> pairs(std::string_view query)
{
    std::vector<Param> out;
    for (const std::string& piece : split(query, '&')) {
        size_t eq = piece.find('=');
        if (eq == std::string::npos || eq == 0)
            return std::nullopt;
        out.emplace_back(urlDecode(piece.substr(0, eq), true), urlDecode(piece.substr(eq + 1), true));
    }
    return out;
}

[[noreturn]] void refuse(int line, const std::string& why)
{
    throw std::runtime_error("line " + std::to_string(line) + " of the markets list header " + why);
}

AddressShape shapeOf(std::string_view text, int line)
{
    std::optional<AddressShape> s = addressShape(text);
    if (!s)
        refuse(line, "gives the address \"" + std::string(text) + "\", which does not end in \"?key=\" or \"&key=\"");
    return *s;
}

Route roles(bool history, bool quote, bool constituents, bool fundamentals)
{
    Route r;
    r.history = history;
    r.quote = quote;
    r.constituents = constituents;
    r.fundamentals = fundamentals;
    return r;
}

void addRoute(std::map<std::string, Route>& byPath, const AddressShape& shape, Route role, int line)
{
    // An existing route is left as it is, so the first line to name a path fixes its key and fixed
    // parameters; later ones may only add roles.
    auto [it, added] = byPath.try_emplace(shape.path, Route{shape.key, shape.fixed});
    Route& r = it->second;
    if (!added && (r.symbolKey != shape.key || r.fixed != shape.fixed))
        refuse(line, "gives the path " + shape.path + " another layout than an earlier line");
    r.history |= role.history;
    r.quote |= role.quote;
    r.constituents |= role.constituents;
    r.fundamentals |= role.fundamentals;
    // Quotes and constituents may share a path because the constituents prefix in the value tells
    // them apart. Histories and fundamentals have no such mark, so they need paths of their own.
    if (r.history && (r.quote || r.constituents || r.fundamentals))
        refuse(line, "gives the path " + shape.path + " to histories and to another request");
    if (r.fundamentals && (r.quote || r.constituents))
        refuse(line, "gives the path " + shape.path + " to fundamentals and to another request");
}

} // namespace

std::string urlDecode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An escape needs two hex digits after the "%": "%5E" gives 5 * 16 + 14 = 94, which is
        // "^". A cut-off or malformed escape is copied as plain text. Decoded characters are not
        // looked at again, so "%2541" becomes "%41".
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

// The host is dropped and the rest cut at "?" and at the last "&": "h/q?f=1&s=" gives the path
// "/q", the fixed parameter f = 1 and the key "s". In the path a "+" stays a plus, since it means
// a space only in a query.
std::optional<AddressShape> addressShape(std::string_view text)
{
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view pathQuery = text.substr(slash);
    const size_t q = pathQuery.find('?');
    if (q == std::string_view::npos || pathQuery.empty() || pathQuery.back() != '=')
        return std::nullopt;
    AddressShape s;
    s.path = urlDecode(pathQuery.substr(0, q), false);
    std::string_view query = pathQuery.substr(q + 1);
    const size_t amp = query.rfind('&');
    const std::string_view last = amp == std::string_view::npos ? query : query.substr(amp + 1);
    if (last.size() < 2)
        return std::nullopt;
    s.key = urlDecode(last.substr(0, last.size() - 1), true);
    // Something like "a=b=" ends in "=" too, but its last parameter already has a value.
    if (s.key.find('=') != std::string::npos)
        return std::nullopt;
    if (amp != std::string_view::npos) {
        std::optional<std::vector<Param>> fixed = pairs(query.substr(0, amp));
        if (!fixed)
            return std::nullopt;
        s.fixed = std::move(*fixed);
    }
    return s;
}

std::optional<std::vector<Param>> suffixParams(std::string_view suffix)
{
    if (suffix.empty())
        return std::vector<Param>{};
    if (suffix.front() != '&')
        return std::nullopt;
    return pairs(suffix.substr(1));
}

ListRoutes listRoutes(const MarketsList& list)
{
    const MarketsListHeader& h = list.header;
    ListRoutes r;
    r.quoteSymbolPrefix = urlDecode(h.quoteSymbolPrefix, true);
    r.constituentsPrefix = urlDecode(h.constituentsPath, true);
    std::optional<std::vector<Param>> qs = suffixParams(h.quoteSuffix);
    if (!qs)
        refuse(8, "(quote suffix) is not made of \"&key=value\" pairs");
    r.quoteSuffix = *qs;
    std::optional<std::vector<Param>> cs = suffixParams(h.constituentsSuffix);
    if (!cs)
        refuse(9, "(constituents suffix) is not made of \"&key=value\" pairs");
    r.constituentsSuffix = *cs;
    // The "0" stands in for a page offset, so that the parameter reads as a complete pair: "&h="
    // becomes "&h=0" and yields the key "h".
    std::optional<std::vector<Param>> page = suffixParams(h.pageParameter + "0");
    if (h.pageParameter.empty() || !page || page->size() != 1)
        refuse(10, "(page parameter) is not \"&key=\"");
    r.pageKey = page->front().first;
    if (h.pageStep <= 0)
        refuse(11, "(page step) is not a positive number");
    r.pageStep = h.pageStep;
    if (r.constituentsPrefix.empty())
        refuse(6, "(constituents path) is empty: constituents pages could not be told from quotes");

    addRoute(r.byPath, shapeOf(h.historyHost, 3), roles(true, false, false, false), 3);
    addRoute(r.byPath, shapeOf(h.groupHistoryHost, 4), roles(true, false, false, false), 4);
    addRoute(r.byPath, shapeOf(h.quoteHost, 7), roles(false, true, true, false), 7);
    // Group servers: the constituents of their markets, and the fundamentals link.
    std::vector<std::string> servers{""};
    // The empty entry at the front stands for markets without a group server; their constituents
    // come from the quote host, so the loop below gives it a fundamentals route only.
    for (const MarketsListEntry& m : list.markets)
        if (!m.groupServer.empty() && std::find(servers.begin(), servers.end(), m.groupServer) == servers.end())
            servers.push_back(m.groupServer);
    for (const std::string& server : servers) {
        if (!server.empty())
            addRoute(r.byPath, shapeOf(server + h.groupPath + h.quotePath, 13), roles(false, false, true, false), 13);
        addRoute(r.byPath, shapeOf(server + h.fundamentalsPath, 12), roles(false, false, false, true), 12);
    }
    // Runs after all routes are in, since a clash can come from any path. A symbol key that is
    // also a suffix or page key would appear twice in one request, and the server refuses repeated
    // parameters.
    for (const auto& [path, route] : r.byPath) {
        if (route.quote || route.constituents) {
            for (const Param& p : r.quoteSuffix)
                if (p.first == route.symbolKey)
                    refuse(8, "repeats the key " + p.first);
            for (const Param& p : r.constituentsSuffix)
                if (p.first == route.symbolKey || p.first == r.pageKey)
                    refuse(9, "repeats the key " + p.first);
            if (r.pageKey == route.symbolKey)
                refuse(10, "repeats the key " + r.pageKey);
        }
        // These are the keys of the start and end dates in a history request.
        if (route.history)
            for (const char* k : {"a", "b", "c", "d", "e", "f", "g"})
                if (route.symbolKey == k)
                    refuse(2, "uses the key " + route.symbolKey + ", which the date parameters use");
    }
    return r;
}

// With the prefix "X", the code "ABC" becomes "XABC", while "^ABC" becomes "ABC" and gets no
// prefix. loadMaster uses the result as the lookup key for index requests.
std::string indexSymbol(const ListRoutes& routes, std::string_view marketCode)
{
    if (!marketCode.empty() && marketCode.front() == '^')
        return std::string(marketCode.substr(1));
    return routes.quoteSymbolPrefix + std::string(marketCode);
}

} // namespace trendmill::priced
