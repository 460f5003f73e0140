/*
 * Runs whole market updates on answers registered under exact addresses, then checks the days, the
 * price series and the addresses asked for. A test sets up the stored market and its quote,
 * registers histories and constituents pages, and calls run; an address without an answer is a
 * failed request, so a wrongly built address shows up as missing prices. In a series a negative
 * value is the last price carried forward and 0 means no price yet. A series ends on the market's
 * last day, so a shorter one belongs to a share that started later. The last two tests call single
 * functions without the services.
 */
#include "UpdateFixture.h"
#include "acquisition/TGetPrices.h"

namespace trendmill::test {
namespace {

using V = std::vector<float>;

const std::string kQuote = "http://q/IX:ALD";
const std::string kPage0 = "http://q/c/IX:ALD&p=0";
const std::string kPage50 = "http://q/c/IX:ALD&p=50";
const std::string kEnd13 = "&d=2&e=13&f=2008&g=d"; // the day before the quote day, 14 March 2008
// The day after 12 March, the standard market's last stored day. Months count from zero, so 2 is
// March.
const std::string kFrom13 = "&a=2&b=13&c=2008";

// The end parameters must come before the start parameters in params, as answers are found by the
// whole address.
std::string share(const std::string& code, const std::string& params)
{
    return "http://h/" + code + params;
}

// A full constituents page of 51 lines S00..S50 priced 1.
std::string fullPage(const std::string& prefix = "S")
{
    std::string page;
    // Adding 100 and dropping the first digit gives two digits: 7 becomes "107" and then "07".
    for (int i = 0; i < 51; ++i)
        page += prefix + std::to_string(100 + i).substr(1) + ",1,3/14/2008,x\n";
    return page;
}

class MarketUpdate : public MarketUpdateFixture {
  protected:
    // Wednesday 12 March is the last stored day; the quote is Friday's close.
    void standardMarket()
    {
        // The index is always the first code and series; the shares follow.
        setMarket({"2008-03-10", "2008-03-11", "2008-03-12"}, {"^ALD", "AAA", "BBB", "CCC"},
                  {{100, 101, 102}, {10, 10, 10}, {20, 20, 20}, {5, 5, 5}});
        services.answer(kQuote, "\"1234.5\",\"3/14/2008\",\"4:35pm\"\n");
    }
};

TEST_F(MarketUpdate, AClosingQuoteAddsTheMissingDaysAndTheQuoteDay)
{
    standardMarket();
    // The history ends on the 13th because the 14th gets its price from the closing quote.
    services.answer("http://h/IX:ALD" + kEnd13 + kFrom13, historyAnswer({{"2008-03-13", 1200}}));
    // One line for each way a page entry can go: two known shares, a new one, one priced on
    // another day and one whose code is too long. CCC is left out on purpose.
    services.answer(kPage0, "AAA,11,3/14/2008,x\nBBB,21,3/14/2008,x\nNEW,7,3/14/2008,x\nOLD,1,3/13/2008,x\n"
                            "TENCHARSXX,1,3/14/2008,x\n");
    services.answer(share("AAA", kEnd13 + kFrom13), historyAnswer({{"2008-03-13", 10.5f}}));
    services.answer(share("CCC", kEnd13 + kFrom13), historyAnswer({{"2008-03-13", 5.5f}}));
    services.answer(share("NEW", kEnd13 + kFrom13), historyAnswer({{"2008-03-13", 6.5f}}));
    // BBB's history fails.

    ASSERT_EQ(run(), MarketOutcome::Updated);
    EXPECT_EQ(market.days, (std::vector<DayDate>{day("2008-03-10"), day("2008-03-11"), day("2008-03-12"),
                                                 day("2008-03-13"), day("2008-03-14")}));
    EXPECT_EQ(seriesOf("^ALD"), (V{100, 101, 102, 1200, 1234.5f}));
    EXPECT_EQ(seriesOf("AAA"), (V{10, 10, 10, 10.5f, 11}));
    // The failed history costs only the 13th, which carries 20 forward; the page's price still
    // ends the series.
    EXPECT_EQ(seriesOf("BBB"), (V{20, 20, 20, -20, 21}));
    EXPECT_EQ(seriesOf("CCC"), (V{5, 5, 5, 5.5f, -5.5f})); // not on the pages: the quote day carried
    // A new share begins on its first record's day, so it has two elements against the market's
    // five days.
    EXPECT_EQ(seriesOf("NEW"), (V{6.5f, 7}));
    EXPECT_TRUE(seriesOf("OLD").empty());        // priced on another day
    EXPECT_TRUE(seriesOf("TENCHARSXX").empty()); // a code of ten characters is ignored
    EXPECT_EQ(market.shareCount(), 5);
    EXPECT_EQ(market.delisted, 1); // CCC
    // A share missing from the pages is moved to the front, directly behind the index, where the
    // delisted shares are kept.
    EXPECT_EQ(market.codeAt(1), padCode("CCC"));
    EXPECT_TRUE(market.modified);
    EXPECT_EQ(events.statuses,
              (std::vector<std::string>{"Downloading latest price for ALD index.",
                                        "Downloading historical prices for ALD index",
                                        "Downloading ALD index constituents", "Downloading ALD constituent prices"}));
    EXPECT_EQ(events.max, 4); // shares taken against the share count less one
}

TEST_F(MarketUpdate, AQuoteBeforeTheClosingTimeAddsOnlyHistoryDays)
{
    standardMarket();
    // Must follow standardMarket, which registers its own closing quote under the same address.
    services.answer(kQuote, "1234.5,3/14/2008,4:29pm\n");
    // Without a closing price the histories are asked for with no end date, and the page's 11 for
    // AAA is not stored.
    services.answer("http://h/IX:ALD" + kFrom13, historyAnswer({{"2008-03-13", 1200}}));
    services.answer(kPage0, "AAA,11,3/14/2008,x\n");
    services.answer(share("AAA", kFrom13), historyAnswer({{"2008-03-13", 10.5f}}));
    ASSERT_EQ(run(), MarketOutcome::Updated);
    EXPECT_EQ(market.days.back(), day("2008-03-13"));
    EXPECT_EQ(seriesOf("^ALD"), (V{100, 101, 102, 1200}));
    EXPECT_EQ(seriesOf("AAA"), (V{10, 10, 10, 10.5f}));
    EXPECT_EQ(seriesOf("BBB"), (V{20, 20, 20, -20}));
}

TEST_F(MarketUpdate, NothingNewLeavesTheMarketAsItWas)
{
    standardMarket();
    market.days.back() = day("2008-03-14"); // the quote's day is already stored
    EXPECT_EQ(run(), MarketOutcome::NotYetAvailable);
    // The quote alone settles it: no history or page is asked for.
    EXPECT_EQ(services.urls(), std::vector<std::string>{kQuote});

    // A quote that is not usable, and an empty history without a closing price.
    for (const char* quote : {"", "1234.5,3/14/2008,4:35pm", "1,3/13/2008,4:10pm\n"}) {
        standardMarket();
        services.answer(kQuote, quote);
        EXPECT_EQ(run(), MarketOutcome::NotYetAvailable) << quote;
    }
    // An index history whose records are not dated, or repeat stored days.
    for (const char* record : {"N/A,1,2,3,4,5,6\n", "2008-03-12,1,2,3,4,5,6\n"}) {
        standardMarket();
        services.answer("http://h/IX:ALD" + kEnd13 + kFrom13, std::string("Date\n") + record);
        EXPECT_EQ(run(), MarketOutcome::NotYetAvailable) << record;
    }
}

TEST_F(MarketUpdate, TheSameDayQuoteIsTheOnlyNewDayAndSharesWithoutAPriceCarryForward)
{
    // The 13th is already stored, so no day lies between it and the quote day and no history is
    // needed.
    setMarket({"2008-03-12", "2008-03-13"}, {"^ALD", "AAA", "BBB", "CCC"},
              {{100, 101}, {127, 127}, {127, 127}, {4, 4}});
    services.answer(kQuote, "1234.5,3/14/2008,4:35pm\n");
    services.answer(kPage0, "AAA,1.27,3/14/2008\nBBB,30,3/14/2008\n");
    ASSERT_EQ(run(), MarketOutcome::Updated);
    EXPECT_FALSE(services.asked("http://h/IX:ALD" + kEnd13 + "&a=2&b=14&c=2008"));
    EXPECT_EQ(seriesOf("^ALD"), (V{100, 101, 1234.5f}));
    // The price is a hundredth of the one before, which is taken as a change of unit and
    // multiplied back. For BBB, 30 is about a quarter of 127, so it is kept as a real fall.
    EXPECT_EQ(seriesOf("AAA"), (V{127, 127, 127})); // 1.27 after 127: the unit corrected
    EXPECT_EQ(seriesOf("BBB"), (V{127, 127, 30}));  // 30 after 127 stays
    EXPECT_EQ(seriesOf("CCC"), (V{4, 4, -4}));
    for (const auto& url : services.urls())
        EXPECT_EQ(url.find("http://h/AAA"), std::string::npos) << "no share histories on a one-day update";
}

TEST_F(MarketUpdate, AHeaderOnlyIndexHistoryWithAClosingPriceIsAOneDayUpdate)
{
    standardMarket();
    services.answer("http://h/IX:ALD" + kEnd13 + kFrom13, "Date,Open,High,Low,Close,Volume,Adj Close\n");
    services.answer(kPage0, "AAA,11,3/14/2008\n");
    ASSERT_EQ(run(), MarketOutcome::Updated);
    // The 13th had no index record, so it does not become a market day: each series grows by one
    // element, not two.
    EXPECT_EQ(seriesOf("^ALD"), (V{100, 101, 102, 1234.5f}));
    EXPECT_EQ(seriesOf("AAA"), (V{10, 10, 10, 11}));
    EXPECT_EQ(seriesOf("BBB"), (V{20, 20, 20, -20}));
}

TEST_F(MarketUpdate, FirstDownloadFetchesTheWholeHistoryUnlessIndexOnly)
{
    for (bool indexOnly : {false, true}) {
        // Clears the answers and the requests of the previous round; otherwise the second round
        // could find the constituents page already asked for.
        services.reset();
        market = MarketSlot();
        in.indexOnly = indexOnly;
        services.answer(kQuote, "1234.5,3/14/2008,4:35pm\n");
        // An empty market has no last day, so the index history is asked for without a start.
        services.answer("http://h/IX:ALD" + kEnd13, historyAnswer({{"2008-03-13", 1200}, {"2008-03-12", 1100}}));
        services.answer(kPage0, "AAA,11,3/14/2008\n");
        // The shares start from 12 March, the oldest day the index history gave.
        services.answer(share("AAA", kEnd13 + "&a=2&b=12&c=2008"),
                        historyAnswer({{"2008-03-13", 10.5f}, {"2008-03-12", 10}}));
        ASSERT_EQ(run(), MarketOutcome::Updated);
        EXPECT_EQ(market.codeAt(0), padCode("^ALD"));
        EXPECT_EQ(market.days.size(), 3u);
        EXPECT_EQ(seriesOf("^ALD"), (V{1100, 1200, 1234.5f}));
        if (indexOnly) {
            EXPECT_EQ(market.shareCount(), 1);
            EXPECT_FALSE(services.asked(kPage0));
        } else {
            EXPECT_EQ(seriesOf("AAA"), (V{10, 10.5f, 11}));
        }
    }
}

TEST_F(MarketUpdate, AnIndexOnlyMarketStaysIndexOnly)
{
    setMarket({"2008-03-12"}, {"^ALD"}, {{100}});
    services.answer(kQuote, "1234.5,3/14/2008,4:35pm\n");
    services.answer("http://h/IX:ALD" + kEnd13 + kFrom13, historyAnswer({{"2008-03-13", 1200}}));
    ASSERT_EQ(run(), MarketOutcome::Updated);
    EXPECT_EQ(seriesOf("^ALD"), (V{100, 1200, 1234.5f}));
    // The constituents are left alone because the stored market holds nothing but its index,
    // although indexOnly is not set here.
    EXPECT_FALSE(services.asked(kPage0));
}

TEST_F(MarketUpdate, PagingStopsAtAShortARepeatedOrAnUnusablePage)
{
    struct Case {
        const char* name;
        const char* second; // the page at offset 50; nullptr: the request fails
        bool firstFails;
        bool thirdAsked;
        // Whether the closing price still counts after paging. A short or repeated page is a
        // normal end and keeps it; an unusable or failed page withdraws it.
        bool closingKept;
    };
    const Case cases[] = {
        {"short page", "T1,1,3/14/2008\nT2,1,3/14/2008\n", false, false, true},
        {"repeated page", "", false, false, true}, // filled with the first page below
        {"@ page", "@ no more\n", false, false, false},
        {"failed page", nullptr, false, false, false},
        // Another full page: the third is asked for, and fails.
        {"full page", "", false, true, false},
        {"empty first page", "", true, false, false},
    };
    for (const Case& c : cases) {
        services.reset();
        standardMarket();
        services.answer(kQuote, "1234.5,3/14/2008,4:35pm\n");
        services.answer("http://h/IX:ALD" + kEnd13 + kFrom13, historyAnswer({{"2008-03-13", 1200}}));
        // Without this answer the first page fails, and no second page may be asked for.
        if (!c.firstFails)
            services.answer(kPage0, fullPage());
        std::string second = c.second ? c.second : "";
        if (std::string(c.name) == "repeated page")
            second = fullPage();
        // Other codes than the first page, so that it counts as new and paging goes on to offset
        // 100.
        if (std::string(c.name) == "full page")
            second = fullPage("U");
        if (c.second)
            services.answer(kPage50, second);
        ASSERT_EQ(run(), MarketOutcome::Updated) << c.name;
        EXPECT_EQ(services.asked("http://q/c/IX:ALD&p=100"), c.thirdAsked) << c.name;
        EXPECT_EQ(services.asked(kPage50), !c.firstFails) << c.name;
        // A withdrawn closing price: the share histories are asked without end parameters.
        EXPECT_EQ(services.asked(share("AAA", kEnd13 + kFrom13)), c.closingKept) << c.name;
        EXPECT_EQ(services.asked(share("AAA", kFrom13)), !c.closingKept) << c.name;
        // Shares the first page priced keep their quote day price; all stay aligned.
        for (int p = 0; p < market.shareCount(); ++p)
            EXPECT_LE(market.series[size_t(p)].size(), market.days.size()) << c.name;
        if (!c.firstFails) {
            // A new share without a history has just its quote day price, even where the closing
            // price was withdrawn later.
            EXPECT_EQ(seriesOf("S00"), (V{1})) << c.name;
        }
        // AAA is on no page and has no history, so both new days carry 10 forward. The quote day
        // thus stays in the market even when its closing price is withdrawn.
        EXPECT_EQ(seriesOf("AAA"), (V{10, 10, 10, -10, -10})) << c.name;
    }
}

TEST_F(MarketUpdate, UnadjustedPricesTakeTheCloseColumn)
{
    standardMarket();
    in.column = PriceColumn::Close;
    services.answer("http://h/IX:ALD" + kEnd13 + kFrom13, historyAnswer({{"2008-03-13", 1200}}));
    services.answer(kPage0, "AAA,11,3/14/2008,x\n");
    services.answer(share("AAA", kEnd13 + kFrom13), historyAnswer({{"2008-03-13", 10.5f}}));
    ASSERT_EQ(run(), MarketOutcome::Updated);
    // The answers hold a Close one above the Adj Close given here, so 1200 is stored as 1201 and
    // 10.5 as 11.5. Prices from the quote and the pages are not affected by the column.
    EXPECT_EQ(seriesOf("^ALD"), (V{100, 101, 102, 1201, 1234.5f}));
    EXPECT_EQ(seriesOf("AAA"), (V{10, 10, 10, 11.5f, 11}));
}

TEST_F(MarketUpdate, AShareWithoutALastPriceIsAskedFromTheDayAfterItsLastPositivePrice)
{
    // ZZZ last had a real price on 10 March; its two values of -5 are only carried.
    setMarket({"2008-03-10", "2008-03-11", "2008-03-12"}, {"^ALD", "ZZZ", "NIL", "AAA"},
              {{100, 101, 102}, {5, -5, -5}, {0, 0, 0}, {10, 10, 10}}, 2);
    services.answer(kQuote, "1234.5,3/14/2008,4:35pm\n");
    services.answer("http://h/IX:ALD" + kEnd13 + kFrom13, historyAnswer({{"2008-03-13", 1200}}));
    services.answer(kPage0, "AAA,11,3/14/2008,x\n");
    services.answer(share("ZZZ", kEnd13 + "&a=2&b=11&c=2008"),
                    historyAnswer({{"2008-03-13", 6}, {"2008-03-12", 5.5f}, {"2008-03-11", 5.25f}}));
    ASSERT_EQ(run(), MarketOutcome::Updated);
    // The carried days are replaced by the records from 11 March on, and the 14th carries 6
    // because ZZZ is not on the page.
    EXPECT_EQ(seriesOf("ZZZ"), (V{5, 5.25f, 5.5f, 6, -6}));
    // A share that never had a price is asked with the market's start.
    EXPECT_TRUE(services.asked(share("NIL", kEnd13 + kFrom13)));
}

TEST_F(MarketUpdate, AQuoteWithoutADateTakesTodayWhenItDiffersFromYesterdaysClose)
{
    standardMarket();
    services.answer(kQuote, "1234.5,N/A,4:35pm\n");
    // Both forms of the address are answered, as the end date depends on whether the quote is
    // accepted as a closing price. Its 1234.5 differs from the 1200 of the 13th, so it counts as
    // the price of the 14th.
    services.answer("http://h/IX:ALD" + kFrom13, historyAnswer({{"2008-03-13", 1200}}));
    services.answer("http://h/IX:ALD" + kEnd13 + kFrom13, historyAnswer({{"2008-03-13", 1200}}));
    services.answer(kPage0, "AAA,11,N/A\n");
    ASSERT_EQ(run(), MarketOutcome::Updated);
    EXPECT_EQ(market.days.back(), day("2008-03-14"));
    EXPECT_EQ(seriesOf("AAA").back(), 11.0f);
}

TEST_F(MarketUpdate, ACancelInAnyPhaseStopsTheMarket)
{
    // One address for each phase: quote, index history, constituents and share histories.
    const std::string phases[] = {kQuote, "http://h/IX:ALD" + kEnd13 + kFrom13, kPage0, share("BBB", kEnd13 + kFrom13)};
    for (const std::string& url : phases) {
        services.reset();
        // The previous round may leave the flag set, which would stop this run before it reached
        // its phase.
        stop = false;
        standardMarket();
        services.answer(kQuote, "1234.5,3/14/2008,4:35pm\n");
        services.answer("http://h/IX:ALD" + kEnd13 + kFrom13, historyAnswer({{"2008-03-13", 1200}}));
        services.answer(kPage0, "AAA,11,3/14/2008,x\nBBB,21,3/14/2008,x\n");
        services.closeOn(url);
        EXPECT_EQ(run(), MarketOutcome::Cancelled) << url;
        // Even a cancel among the share histories, after days and prices have come in, must not
        // mark the market as changed.
        EXPECT_FALSE(market.modified) << url;
    }
}

TEST(ConstituentsPage, CodesThatAreBlankOrHoldControlCharactersArePassedOver)
{
    // A damaged or hostile page: such codes would reach the lists, the
    // command-line tool's output, the exports and the price file as they are.
    MarketSlot market;
    market.days = {encodeDayDate(14, 3, 2008)};
    market.codes = padCode("^ALD");
    market.series = {{1000}};
    // One mark for each share already in the market; here the index alone.
    std::vector<char> seen = {1};
    // Every line has its own price, so a code let through by mistake can be told by its value. The
    // zero byte is added as a separate string because it would end a literal.
    const std::string page = std::string("AAA,1,3/14/2008,x\n") + "   ,2,3/14/2008,x\n" + "\x1b[2J,3,3/14/2008,x\n" +
                             "B\tB,4,3/14/2008,x\n" + std::string(1, '\0') + "CC,5,3/14/2008,x\n" +
                             "D\x7f,6,3/14/2008,x\n" + "\r,7,3/14/2008,x\n" + " EE,8,3/14/2008,x\n";
    applyConstituentsPage(market, page, CivilDate{2008, 3, 14}, true, seen);
    ASSERT_EQ(market.shareCount(), 3);
    EXPECT_EQ(market.codeAt(1), padCode("AAA"));
    EXPECT_EQ(market.codeAt(2), padCode(" EE")); // a leading space is part of a code
    EXPECT_EQ(market.series[1], (V{1}));
    EXPECT_EQ(market.series[2], (V{8}));
}

TEST(TargetDate, WeekendsGoBackToFriday)
{
    // Saturday goes back one day and Sunday two; Monday stays, although its own prices may not be
    // out yet.
    EXPECT_EQ(updateTargetDate({2008, 3, 15}), (CivilDate{2008, 3, 14})); // Saturday
    EXPECT_EQ(updateTargetDate({2008, 3, 16}), (CivilDate{2008, 3, 14})); // Sunday
    EXPECT_EQ(updateTargetDate({2008, 3, 17}), (CivilDate{2008, 3, 17}));

    MarketStore store;
    store.known = {{padCode("A"), "A", true}, {padCode("B"), "B", true}, {padCode("C"), "C", false}};
    store.slots.resize(4);
    store.slots[0].key = 0;
    store.slots[0].days = {encodeDayDate(14, 3, 2008)}; // up to date on Saturday
    store.slots[1].key = 1;                             // empty: needs its first download
    store.slots[2].key = 2;                             // unticked
    store.slots[3].key = -1;                            // free
    // One flag for each slot, in slot order. The first is not due because its last day equals the
    // Friday that Saturday goes back to; the free slot's key of -1 must not be used to look up a
    // known market.
    EXPECT_EQ(marketsNeedingUpdate(store, updateTargetDate({2008, 3, 15})), (std::vector<char>{0, 1, 0, 0}));
}

} // namespace
} // namespace trendmill::test
