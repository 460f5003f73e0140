/*
 * Checks the readers of text answers and the builders of request addresses by calling them on
 * literal strings and comparing exact results, with no network and no state shared between tests.
 * The reading tests go from a single date, through the columns of a history record, to a whole
 * quote, where the position readQuote leaves in timeFrom is what readQuoteTime starts from. The
 * request tests build a MarketEndpoints from a header first and hand it to the address functions.
 */
#include "acquisition/AnswerText.h"

#include "acquisition/MarketUpdate.h"
#include "acquisition/UpdateRequests.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

TEST(ReadSlashDate, ReadsMonthDayYearAndWhereTheTimeBegins)
{
    struct Case {
        const char* text;
        size_t start;
        bool dated;
        CivilDate date;
        // The position after the comma that follows the year, or the text's end if there is none:
        // in the first case the comma is at 9 and next is 10, while "12/31/2007" ends at 10.
        size_t next;
    };
    const Case cases[] = {
        {"3/14/2008,4:35pm", 0, true, {2008, 3, 14}, 10},
        {"1234.5,3/14/2008,4:35pm", 7, true, {2008, 3, 14}, 17},
        {"12/31/2007", 0, true, {2007, 12, 31}, 10},
        {",3/14/2008", 0, false, {}, 0},  // a comma before any slash
        {"N/A,4:35pm", 0, false, {}, 0},  // the month is not a number
        {"3/14,4:35pm", 0, false, {}, 0}, // no second slash
        {"3/x/2008", 0, false, {}, 0},    // the day is not a number
        {"3/14/,", 0, false, {}, 0},      // no year digits
        {"13/14/2008", 0, false, {}, 0},  // no such month
        {"2/30/2008", 0, false, {}, 0},   // no such day
        {"", 0, false, {}, 0},
        {"3/14/2008", 20, false, {}, 0}, // a start past the end
    };
    for (const Case& c : cases) {
        size_t next = 0;
        std::optional<CivilDate> d = readSlashDate(c.text, c.start, &next);
        EXPECT_EQ(d.has_value(), c.dated) << c.text;
        // Both must hold before the date is read; a mismatch between them has already been
        // reported above.
        if (d && c.dated) {
            EXPECT_EQ(*d, c.date) << c.text;
            EXPECT_EQ(next, c.next) << c.text;
        }
    }
}

TEST(ReadColumn, SkipsThirteenCharactersThenCountsCommas)
{
    // Thirteen characters end inside the opening price, after "2008-03-14,12". From there three
    // commas lead to 1235.5 (Close) and five to 1233.25 (AdjClose).
    const std::string record = "2008-03-14,1234.5,1240.0,1230.0,1235.5,1000,1233.25";
    EXPECT_FLOAT_EQ(readColumn(record, PriceColumn::Close), 1235.5f);
    EXPECT_FLOAT_EQ(readColumn(record, PriceColumn::AdjClose), 1233.25f);
    // Short lines and missing fields read as 0, never past the line.
    EXPECT_EQ(readColumn("2008-03-14", PriceColumn::Close), 0.0f);
    EXPECT_EQ(readColumn("2008-03-14,1234.5,1240", PriceColumn::Close), 0.0f);
    EXPECT_EQ(readColumn("2008-03-14,1234.5,1,2,3", PriceColumn::AdjClose), 0.0f);
    // The third comma leads to "x", and a field that is not a number reads as 0 as well.
    EXPECT_EQ(readColumn("2008-03-14,1234.5,1,2,x,5,6", PriceColumn::Close), 0.0f);
}

TEST(ReadRecord, DateAndPriceOfAShareHistoryLine)
{
    EXPECT_EQ(readRecordDate("2008-03-14,1,2,3,4,5,6"), encodeDayDate(14, 3, 2008));
    EXPECT_FALSE(readRecordDate("Date,Open,High,Low,Close,Volume,Adj Close"));
    EXPECT_FALSE(readRecordDate("2008-03-1"));
    EXPECT_FALSE(readRecordDate("2008-13-14"));
    // The one-digit opening price puts its comma inside the first thirteen characters, so skipping
    // those and counting three commas would give 500. The expected 4.5 needs the fields counted
    // from the start of the line.
    EXPECT_FLOAT_EQ(readRecordPrice("2008-03-14,1,2,3,4.5,500,4.25", PriceColumn::Close), 4.5f);
    EXPECT_FLOAT_EQ(readRecordPrice("2008-03-14,1,2,3,4.5,500,4.25", PriceColumn::AdjClose), 4.25f);
    EXPECT_EQ(readRecordPrice("2008-03-14,1,2", PriceColumn::Close), 0.0f);
}

TEST(ReadQuote, PriceDateAndClosingTime)
{
    struct Case {
        const char* line;
        std::optional<int> hhmm;
    };
    // Times become hour times 100 plus minutes. An afternoon hour gains 12 except 12 itself:
    // 4:35pm is 1635, 12:15pm stays 1215.
    const Case cases[] = {
        {"1234.5,3/14/2008,4:35pm", 1635},      {"1234.5,3/14/2008,4:29pm", 1629},   {"1234.5,3/14/2008,12:15pm", 1215},
        {"1234.5,3/14/2008,10:05am", 1005},     {"1234.5,3/14/2008,4:35PM,x", 1635}, {"1234.5,3/14/2008", std::nullopt},
        {"1234.5,3/14/2008,N/A", std::nullopt},
    };
    for (const Case& c : cases) {
        Quote q = readQuote(c.line);
        EXPECT_FLOAT_EQ(q.price, 1234.5f) << c.line;
        ASSERT_TRUE(q.date) << c.line;
        EXPECT_EQ(*q.date, (CivilDate{2008, 3, 14}));
        EXPECT_EQ(readQuoteTime(c.line, q.timeFrom), c.hhmm) << c.line;
    }
    // Without a date, the time is looked for after the price's comma.
    Quote q = readQuote("99.5,N/A,4:40pm");
    EXPECT_FALSE(q.date);
    EXPECT_EQ(readQuoteTime("99.5,N/A,4:40pm", q.timeFrom), 1640);
    EXPECT_EQ(readQuote("abc,3/14/2008,4:35pm").price, 0.0f);
}

TEST(DateParams, MonthsCountFromZero)
{
    // January is month 0 and December 11 in the address parameters, but the date of the markets
    // list keeps the calendar month, so March is 03 there.
    EXPECT_EQ(startParams({2008, 1, 5}), "&a=0&b=5&c=2008");
    EXPECT_EQ(endParams({2008, 12, 31}), "&d=11&e=31&f=2008&g=d");
    EXPECT_EQ(marketsListDate({2008, 3, 4}), "080304");
}

TEST(Requests, UrlsOfAMarketWithAndWithoutAGroupServer)
{
    MarketsListHeader h;
    h.quoteSymbolPrefix = "IX:";
    h.historyHost = "hist.example/h?s=";
    h.groupHistoryHost = "ghist.example/h?s=";
    h.quotePath = "/q?s=";
    h.constituentsPath = "/c";
    h.quoteHost = "quote.example/q?s=";
    h.quoteSuffix = "&f=x";
    h.constituentsSuffix = "&m=y";
    h.pageParameter = "&page=";
    h.pageStep = 50;
    h.fundamentalsPath = "/f?s=";
    h.groupPath = "/g";

    // With an empty group server the index symbol carries the quote prefix and its history comes
    // from historyHost.
    MarketEndpoints plain = marketEndpoints(h, padCode("ALD"), "");
    EXPECT_EQ(plain.indexName, "ALD");
    EXPECT_EQ(quoteUrl(plain, h), "http://quote.example/q?s=IX:ALD&f=x");
    EXPECT_EQ(indexHistoryUrl(plain, "&d=1", "&a=2"), "http://hist.example/h?s=IX:ALD&d=1&a=2");
    EXPECT_EQ(constituentsUrl(plain, h, 100), "http://quote.example/q?s=/cIX:ALD&m=y&page=100");
    EXPECT_EQ(shareHistoryUrl(plain, padCode("A B&C"), "", "&a=0"), "http://hist.example/h?s=A%20B%26C&a=0");
    EXPECT_EQ(marketEndpoints(h, padCode("A&B"), "").indexSymbol, "IX:A%26B");

    // With a group server the prefix is left out, the caret is dropped and the index history comes
    // from groupHistoryHost. Share histories still go to historyHost.
    MarketEndpoints grouped = marketEndpoints(h, padCode("^FTSE"), "grp.example:81");
    EXPECT_EQ(grouped.indexName, "FTSE");
    EXPECT_EQ(grouped.indexSymbol, "FTSE");
    EXPECT_EQ(indexHistoryUrl(grouped, "", ""), "http://ghist.example/h?s=FTSE");
    EXPECT_EQ(constituentsUrl(grouped, h, 0), "http://grp.example:81/g/q?s=/cFTSE&m=y&page=0");
    EXPECT_EQ(shareHistoryUrl(grouped, padCode("X"), "", ""), "http://hist.example/h?s=X");

    EXPECT_EQ(fundamentalsUrl("grp.example:81", h, "^FTSE X/Y"), "http://grp.example:81/f?s=%5EFTSE%20X%2FY");
    EXPECT_TRUE(isWebAddress("HTTPS://x"));
    EXPECT_FALSE(isWebAddress("file:///etc/passwd"));
    EXPECT_EQ(openingUrl("http://srv", "123", "000000"), "http://srv/getPrices431.php?t=123&m=000000");
}

TEST(Requests, TheLocatorPageNamesAHost)
{
    // Blanks and line ends around the answer are trimmed and the port is optional. A path, a user
    // part, an inner space or nothing at all gives no server.
    EXPECT_EQ(locatedServer("prices.example:8431\r\n"), "prices.example:8431");
    EXPECT_EQ(locatedServer("  127.0.0.1 "), "127.0.0.1");
    EXPECT_FALSE(locatedServer(""));
    EXPECT_FALSE(locatedServer("evil.example/path"));
    EXPECT_FALSE(locatedServer("user@host"));
    EXPECT_FALSE(locatedServer("a b"));
}

} // namespace
} // namespace trendmill
