/*
 * These tests cover the market list in both its forms: the text with its header, group, server and
 * market lines, and the compressed file that carries it. Small helpers build the text line by
 * line, so a test can spoil one line and leave the rest valid. Compressing and inflating are
 * checked together with parsing, because a wrong length can still give a text that inflates but no
 * longer parses.
 */
#include "store/MarketsList.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

std::string crlf(const std::vector<std::string>& lines)
{
    std::string t;
    for (const auto& l : lines)
        t += l + "\r\n";
    return t;
}

std::vector<std::string> header(const std::string& pageStep = "50")
{
    return {"P", "/hist", "hh", "gh", "/q", "/c", "qh", "qs", "cs", "&p=", pageStep, "/f", "/g"};
}

// The lines are taken by value, so the header is extended in a copy.
std::vector<std::string> withMarkets(std::vector<std::string> lines, const std::vector<std::string>& markets)
{
    lines.insert(lines.end(), markets.begin(), markets.end());
    return lines;
}

TEST(MarketsList, ParsesHeaderGroupsAndServers)
{
    // A group line sets the name and closing time for the markets after it, and an empty line
    // announces a server line. The two change independently: EEE gets srv2 but keeps South and
    // 1630 from the earlier group line.
    auto text = crlf(withMarkets(header(), {"AAA,Alpha", "0830North", "BBB,Beta,ignored", "CCC,Gamma", "",
                                            "srv.example", "1630South", "DDD,Delta", "", "srv2", "EEE,Eps"}));
    auto list = parseMarketsList(text);
    ASSERT_TRUE(list);
    // The host is stored with its path already joined on: "hh" and "/hist" give "hh/hist".
    EXPECT_EQ(list->header.historyHost, "hh/hist");
    EXPECT_EQ(list->header.groupHistoryHost, "gh/hist");
    EXPECT_EQ(list->header.quoteHost, "qh/q");
    EXPECT_EQ(list->header.quotePath, "/q");
    EXPECT_EQ(list->header.pageStep, 50);
    EXPECT_EQ(list->header.groupPath, "/g");

    struct Expect {
        const char* code;
        const char* line;
        const char* server;
        int closing;
    } expected[] = {
        {"AAA      ", "Alpha (AAA)", "", 0},
        {"BBB      ", "North Beta (BBB)", "", 830},
        {"CCC      ", "North Gamma (CCC)", "", 830},
        {"DDD      ", "South Delta (DDD)", "srv.example", 1630},
        {"EEE      ", "South Eps (EEE)", "srv2", 1630},
    };
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(list->markets.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(list->markets[i].code, expected[i].code);
        EXPECT_EQ(list->markets[i].lineText, expected[i].line);
        EXPECT_EQ(list->markets[i].groupServer, expected[i].server);
        EXPECT_EQ(list->markets[i].closingTime, expected[i].closing);
    }
}

TEST(MarketsList, RefusesMalformedText)
{
    // Each text breaks one rule. A code also names a price file, such as AAA.mkt, so one with path
    // characters is refused, as is a blank one.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"too few header lines", crlf({"a", "b"})},
        {"page step not a number", crlf(withMarkets(header("fifty"), {"AAA,Alpha"}))},
        {"market line without comma", crlf(withMarkets(header(), {"AAA Alpha"}))},
        {"group line at the end", crlf(withMarkets(header(), {"0830North"}))},
        {"empty line without server", crlf(withMarkets(header(), {"AAA,A", ""}))},
        {"text after the last line end", crlf(withMarkets(header(), {"AAA,A"})) + "BBB,B"},
        {"unsafe code", crlf(withMarkets(header(), {"../x,Evil"}))},
        {"blank code", crlf(withMarkets(header(), {" ,Blank"}))},
        {"empty code", crlf(withMarkets(header(), {",Empty"}))},
        {"bad closing time", crlf(withMarkets(header(), {"08x0North", "AAA,A"}))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(parseMarketsList(c.text)) << c.what;
    // The header alone is valid, so the refusals above come from what was added or changed.
    EXPECT_TRUE(parseMarketsList(crlf(header())));
}

TEST(MarketsList, InflatesUpToTheLengthInItsHeader)
{
    std::string text = crlf(withMarkets(header(), {"AAA,Alpha", "BBB,Beta"}));
    auto file = compressMarketsList(text);
    ASSERT_TRUE(file);
    auto back = inflateMarketsList(*file);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, text);

    // T shorter than the text: the text is cut there.
    auto cut = *file;
    size_t t = text.size() - std::string("BBB,Beta\r\n").size();
    cut[0] = uint8_t(t >> 8);
    cut[1] = uint8_t(t & 0xff);
    back = inflateMarketsList(cut);
    ASSERT_TRUE(back);
    ASSERT_TRUE(parseMarketsList(*back));
    EXPECT_EQ(parseMarketsList(*back)->markets.size(), 1u);
    // Cut in the middle of a line: malformed.
    cut[1] = uint8_t((t + 3) & 0xff);
    cut[0] = uint8_t((t + 3) >> 8);
    // With 69 bytes the text inflates but ends in "BBB" without a line end, so parsing refuses it.
    EXPECT_FALSE(parseMarketsList(*inflateMarketsList(cut)));

    // T longer than the text, a damaged stream, a file too short.
    auto longer = *file;
    // The header now asks for 77 bytes where the stream yields 76.
    longer[1] = uint8_t(longer[1] + 1);
    EXPECT_FALSE(inflateMarketsList(longer));
    auto damaged = *file;
    damaged[damaged.size() / 2] ^= 0x55;
    damaged.pop_back();
    EXPECT_FALSE(inflateMarketsList(damaged));
    EXPECT_FALSE(inflateMarketsList(std::vector<uint8_t>{0}));
    // 70000 does not fit into the two length bytes, which end at 65535.
    EXPECT_FALSE(compressMarketsList(std::string(70000, 'x')));
}

} // namespace
} // namespace trendmill
