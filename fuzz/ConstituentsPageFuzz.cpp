// The reader of a constituents page on any bytes, applied to a market as the
// market update applies it. The input is an option byte, the quote day (two
// bytes, the low one first), the market as its price file (see takeMarket)
// and the page. Option bits: 0 no quote date, 1 a closing quote (the quote
// day is the market's new last day). The market afterwards must hold every
// share once, under a printable code, and be one that Save can write.
#include "FuzzSupport.h"
#include "acquisition/MarketUpdate.h"
#include "common/Text.h"

#include <cmath>

using namespace trendmill;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t choice = data[0];
    const DayDate day = DayDate(data[1] | data[2] << 8);
    std::span<const uint8_t> rest(data + 3, size - 3);
    MarketSlot market = fuzz::takeMarket(rest);
    const std::string page = removeChar(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()), '"');

    std::optional<CivilDate> quoteDate;
    if (!(choice & 0x01) && isRealDayDate(day))
        quoteDate = decodeDayDate(day);
    if (market.shareCount() == 0) {
        market.codes = padCode("^FZ");
        market.series.assign(1, {});
    }
    // A closing quote's day follows the market's last day and ends the index.
    const bool closing = (choice & 0x02) && quoteDate && (market.days.empty() || day > market.days.back());
    if (closing) {
        market.days.push_back(day);
        market.series[0].push_back(1234.5f);
    }
    const int before = market.shareCount();
    std::vector<char> seen(size_t(before), 0);
    seen[0] = 1;
    applyConstituentsPage(market, page, quoteDate, closing, seen);
    const int shares = market.shareCount();
    fuzz::require(shares <= 65535, "a market holds at most 65535 shares");
    fuzz::require(market.series.size() == size_t(shares), "one series per share");
    for (const auto& s : market.series)
        for (float p : s)
            fuzz::require(std::isfinite(p), "every price is a number");
    MarketSlot added; // the shares the page brought
    added.codes = market.codes.substr(size_t(before) * kCodeWidth);
    fuzz::requirePrintableCodes(added);
    // The same page again (the server repeats its last page) adds no share.
    applyConstituentsPage(market, page, quoteDate, false, seen);
    fuzz::require(market.shareCount() == shares, "a share is listed once");
    regroupDelisted(market);
    correctUnits(market);
    fuzz::requireMarketReadsBack(market);
    return 0;
}
