/*
 * Checks the conversions between stored values and text: prices, packed dates, market codes and
 * calendar steps, mostly against exact expected results. The tests share no state, so they can run
 * in any order. The date test also walks forward day by day to show that packed dates compare in
 * calendar order.
 */
#include "common/Clock.h"
#include "store/Codes.h"
#include "store/DayDate.h"
#include "store/PriceText.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

// Whole numbers print bare, exact quarters take a UTF-8 glyph, and other values get two decimals.
// 0.125 rounds away from zero to 0.13, and a result of zero loses its minus sign, so -0.001 gives
// 0.00.
TEST(FormatPrice, FollowsTheIntegerQuarterAndDecimalRules)
{
    struct Case {
        float x;
        const char* text;
    } cases[] = {
        {12.0f, "12"},
        {-4.0f, "-4"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {12.5f, "12\xC2\xBD"},
        {0.75f, "\xC2\xBE"},
        {-0.5f, "-\xC2\xBD"},
        {-3.25f, "-3\xC2\xBC"},
        {1.25f, "1\xC2\xBC"},
        {12.3f, "12.30"},
        {1234.567f, "1234.57"},
        {0.125f, "0.13"},
        {-0.125f, "-0.13"},
        {0.001f, "0.00"},
        {-0.001f, "0.00"},
        {99.995f, "100.00"},
        {123456.7f, "123456.70"},
        {1048576.125f, "1048576.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPrice(c.x), c.text) << c.x;
    EXPECT_EQ(formatPrice(12.3f, ','), "12,30");
}

TEST(ParsePriceText, ReadsNumbersWithQuarterGlyphs)
{
    EXPECT_EQ(parsePriceText("12\xC2\xBD"), 12.5f);
    EXPECT_EQ(parsePriceText("103"), 103.0f);
    EXPECT_EQ(parsePriceText("\xC2\xBE"), 0.75f);
    EXPECT_EQ(parsePriceText("12,5", ','), 12.5f);
    EXPECT_FALSE(parsePriceText("abc"));
    EXPECT_FALSE(parsePriceText(""));
    // A number followed by a stray letter is refused whole, not read up to the letter.
    EXPECT_FALSE(parsePriceText("1e5x"));
}

TEST(DayDate, EncodesFormatsAndOrders)
{
    EXPECT_EQ(formatDayDate(encodeDayDate(5, 3, 2007)), "5-Mar-07");
    EXPECT_EQ(formatDayDate(encodeDayDate(1, 1, 2000)), "1-Jan-00");
    EXPECT_EQ(formatDayDate(encodeDayDate(31, 12, 1999)), "31-Dec-99");
    // Years count from 1900: 31 + 12 * 32 + 127 * 512 = 65439.
    EXPECT_EQ(encodeDayDate(31, 12, 2027), 65439); // the largest representable date
    EXPECT_EQ(encodeDayDate(5, 3, 2007), 5 + 3 * 32 + 107 * 512);

    // Consecutive days keep their order across month and year ends.
    CivilDate d{1998, 12, 25};
    DayDate prev = encodeDayDate(d);
    // 800 steps end on 2001-03-04, passing three year ends and 29 February 2000.
    for (int i = 0; i < 800; ++i) {
        d = addDays(d, 1);
        DayDate next = encodeDayDate(d);
        ASSERT_LT(prev, next) << isoDate(d);
        EXPECT_EQ(decodeDayDate(next), d);
        prev = next;
    }
    EXPECT_EQ(twoDigits(7), "07");
    EXPECT_EQ(twoDigits(42), "42");
}

TEST(Codes, PadsAndRefusesUnsafeMarketCodes)
{
    EXPECT_EQ(padCode("ABC"), "ABC      ");
    EXPECT_EQ(padCode("ABCDEFGHIJ"), "ABCDEFGHIJ");
    EXPECT_TRUE(isSafeMarketCode("^FTSE"));
    for (const char* bad : {"", "   ", ".", ".    ", "..", "a/b", "a\\b", "x..y", "a\tb"})
        EXPECT_FALSE(isSafeMarketCode(bad)) << bad;
    // The explicit length keeps the embedded NUL; a plain literal would end at "a".
    EXPECT_FALSE(isSafeMarketCode(std::string("a\0b", 3)));
}

TEST(Calendar, StepsByMonthsAndKnowsWeekdays)
{
    // The day is clamped to the length of the target month.
    EXPECT_EQ(addMonths({2026, 3, 31}, -1), (CivilDate{2026, 2, 28}));
    EXPECT_EQ(addMonths({2024, 3, 31}, -1), (CivilDate{2024, 2, 29}));
    EXPECT_EQ(addMonths({2026, 1, 15}, -13), (CivilDate{2024, 12, 15}));
    EXPECT_EQ(dayOfWeek({2026, 12, 15}), 2); // a Tuesday
    EXPECT_EQ(dayOfWeek({1969, 12, 31}), 3);
}

// The window runs from 50 years back to 49 ahead: in 2026, 76 means 1976 but 75 means 2075.
TEST(Calendar, TwoDigitYearsFallWithinFiftyYearsOfNow)
{
    struct Case {
        int twoDigits, currentYear, year;
    } cases[] = {
        {24, 2026, 2024}, {76, 2026, 1976}, {75, 2026, 2075}, {99, 2026, 1999},
        {0, 2026, 2000},  {50, 2000, 1950}, {49, 2000, 2049}, {7, 1999, 2007},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandTwoDigitYear(c.twoDigits, c.currentYear), c.year) << c.twoDigits << " in " << c.currentYear;
}

} // namespace
} // namespace trendmill
