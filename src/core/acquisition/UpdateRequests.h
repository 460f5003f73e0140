#pragma once

#include "common/Clock.h"
#include "store/MarketStore.h"

#include <optional>
#include <string>
#include <string_view>

namespace trendmill {

// The addresses of one market's services, from the markets list's header
// lines and the market's group server.
struct MarketEndpoints {
    std::string indexName;        // the code without trailing spaces and a leading "^"
    std::string indexSymbol;      // as it goes into a request: the prefix, the code percent-encoded
    std::string quoteBase;        // quote host + quote path
    std::string constituentsBase; // group server + group path + quote path, or the quote base
    std::string indexHistoryBase; // group history base with a group server, else the history base
    std::string historyBase;      // the share histories always use this one
};

MarketEndpoints marketEndpoints(const MarketsListHeader& header, std::string_view paddedCode,
                                const std::string& groupServer);

std::string quoteUrl(const MarketEndpoints& e, const MarketsListHeader& header);
// The index history; `endParams` and `startParams` may be empty.
std::string indexHistoryUrl(const MarketEndpoints& e, const std::string& endParams, const std::string& startParams);
std::string constituentsUrl(const MarketEndpoints& e, const MarketsListHeader& header, long offset);
// A share's history, by its padded code.
std::string shareHistoryUrl(const MarketEndpoints& e, std::string_view paddedCode, const std::string& endParams,
                            const std::string& startParams);

// The opening request to the price server.
std::string openingUrl(const std::string& baseUrl, const std::string& account, const std::string& listDate);
// "yymmdd" of a date (years counted from 2000).
std::string marketsListDate(const CivilDate& modified);

// The fundamentals page of a share: "http://" + group server + fundamentals
// path + the display name (percent-encoded).
std::string fundamentalsUrl(const std::string& groupServer, const MarketsListHeader& header,
                            std::string_view displayName);
// Only http and https addresses are opened.
bool isWebAddress(std::string_view url);

// The price server's address from the body of the server locator page: a bare
// host name, perhaps with a port and a final line end. Nothing when it is not one.
std::optional<std::string> locatedServer(std::string_view body);

} // namespace trendmill
