#pragma once

#include "store/MarketsList.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trendmill::priced {

// A query parameter: key and value, both decoded.
using Param = std::pair<std::string, std::string>;

// URL decoding as query strings use it: %XX escapes, and "+" for a space in a query.
std::string urlDecode(std::string_view text, bool plusIsSpace);

// An address as the markets list builds it, "host[:port]/path?k=v&...&key=":
// the path, the fixed parameters and the key whose value follows the address.
struct AddressShape {
    std::string path;
    std::vector<Param> fixed;
    std::string key;
};
// Nothing when the text does not have that shape.
std::optional<AddressShape> addressShape(std::string_view hostPathQuery);
// Parameters written as "&k=v&k2=v2" (a suffix of the markets list); nothing when malformed.
std::optional<std::vector<Param>> suffixParams(std::string_view suffix);

// What one path of the server answers, as the markets list it serves names it.
struct Route {
    std::string symbolKey;
    std::vector<Param> fixed;
    bool history = false;      // index and share histories
    bool quote = false;        // index quotes
    bool constituents = false; // constituents pages
    bool fundamentals = false; // the fundamentals page of a share
};

// The request layouts of a markets list: every path the program's requests
// can reach, with the keys and fixed values each carries.
struct ListRoutes {
    std::map<std::string, Route> byPath;
    std::vector<Param> quoteSuffix;        // header line 8
    std::string constituentsPrefix;        // header line 6: put before the symbol
    std::vector<Param> constituentsSuffix; // header line 9
    std::string pageKey;                   // header line 10
    int pageStep = 0;                      // header line 11
    std::string quoteSymbolPrefix;         // header line 1, decoded
};

// The routes of a list; a std::runtime_error naming the header line when a
// line does not have the shape the server can answer (an address must end in
// "?key=" or "&key=", suffixes are "&key=value" pairs, the page parameter is
// "&key=", the page step is positive, paths of different requests differ).
ListRoutes listRoutes(const MarketsList& list);

// The index symbol of a market as the server receives it (decoded): the code
// without its "^" when it has one, else the list's symbol prefix and the code.
std::string indexSymbol(const ListRoutes& routes, std::string_view marketCode);

} // namespace trendmill::priced
