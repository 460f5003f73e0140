/*
 * Builds the addresses an update requests by joining strings, with no network access.
 * marketEndpoints fixes a market's host and path pieces once, and the quote, history and
 * constituents builders append their own parts to them. Pieces from the header go in as they
 * stand, while codes, names and the account are percent-encoded. The last two functions test
 * whether a text may serve as an address.
 */
#include "acquisition/UpdateRequests.h"

#include "acquisition/AnswerText.h"
#include "common/Text.h"

#include <cstdio>

namespace trendmill {

MarketEndpoints marketEndpoints(const MarketsListHeader& header, std::string_view paddedCode,
                                const std::string& groupServer)
{
    MarketEndpoints e;
    const std::string code = trimRight(paddedCode);
    const bool caret = startsWith(code, "^");
    e.indexName = caret ? code.substr(1) : code;
    // The prefix is a piece of the address, as the markets list gives it; the code is data.
    e.indexSymbol = caret ? percentEncode(e.indexName) : header.quoteSymbolPrefix + percentEncode(code);
    e.quoteBase = header.quoteHost;
    // Without a group server the constituents come from the quote host. With server "G", group
    // path "/a" and quote path "/q" the base is "G/a/q".
    e.constituentsBase = groupServer.empty() ? e.quoteBase : groupServer + header.groupPath + header.quotePath;
    // groupServer only picks the branch here; the host itself is groupHistoryHost.
    e.indexHistoryBase = groupServer.empty() ? header.historyHost : header.groupHistoryHost;
    e.historyBase = header.historyHost;
    return e;
}

std::string quoteUrl(const MarketEndpoints& e, const MarketsListHeader& header)
{
    return "http://" + e.quoteBase + e.indexSymbol + header.quoteSuffix;
}

std::string indexHistoryUrl(const MarketEndpoints& e, const std::string& endParams, const std::string& startParams)
{
    return "http://" + e.indexHistoryBase + e.indexSymbol + endParams + startParams;
}

std::string constituentsUrl(const MarketEndpoints& e, const MarketsListHeader& header, long offset)
{
    return "http://" + e.constituentsBase + header.constituentsPath + e.indexSymbol + header.constituentsSuffix +
           header.pageParameter + std::to_string(offset);
}

std::string shareHistoryUrl(const MarketEndpoints& e, std::string_view paddedCode, const std::string& endParams,
                            const std::string& startParams)
{
    return "http://" + e.historyBase + percentEncode(trimRight(paddedCode)) + endParams + startParams;
}

std::string openingUrl(const std::string& baseUrl, const std::string& account, const std::string& listDate)
{
    // baseUrl must bring its own scheme, unlike the hosts in the other builders. listDate goes in
    // unencoded, so it has to be plain digits as marketsListDate gives them.
    return baseUrl + "/getPrices431.php?t=" + percentEncode(account) + "&m=" + listDate;
}

std::string marketsListDate(const CivilDate& modified)
{
    char buf[16];
    // A remainder keeps its sign, so 100 is added before the second one: 1999 gives -1, then 99.
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", ((modified.year - 2000) % 100 + 100) % 100, modified.month % 100,
                  modified.day % 100);
    return buf;
}

std::string fundamentalsUrl(const std::string& groupServer, const MarketsListHeader& header,
                            std::string_view displayName)
{
    return "http://" + groupServer + header.fundamentalsPath + percentEncode(displayName);
}

bool isWebAddress(std::string_view url)
{
    const std::string lower = toLower(url.substr(0, 8));
    return startsWith(lower, "http://") || startsWith(lower, "https://");
}

std::optional<std::string> locatedServer(std::string_view body)
{
    auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (!body.empty() && blank(body.front()))
        body.remove_prefix(1);
    while (!body.empty() && blank(body.back()))
        body.remove_suffix(1);
    if (body.empty() || body.size() > 255)
        return std::nullopt;
    // Colon and brackets admit a port or an IPv6 address. One other character, such as "<" or an
    // inner space, rejects the whole body, so an HTML page gives no server.
    for (char ch : body) {
        const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.' ||
                        ch == '-' || ch == '_' || ch == ':' || ch == '[' || ch == ']';
        if (!ok)
            return std::nullopt;
    }
    return std::string(body);
}

} // namespace trendmill
