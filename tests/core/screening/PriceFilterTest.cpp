/*
 * Pins down two small input rules with tables of cases: which last prices the price filter lets
 * through, and which texts count as a whole number within a range. The filter compares the last
 * price without its sign and shuts out a price equal to the threshold in both directions.
 */
#include "screening/PriceFilter.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

TEST(PriceFilter, ExcludesAtAndBeyondTheThreshold)
{
    struct Case {
        bool on;
        bool above;
        float last;
        bool passes;
    } cases[] = {
        {false, false, 1.0f, true},   {false, true, 5000.0f, true}, {true, false, 50.0f, false},
        {true, false, -50.0f, false}, {true, false, 50.25f, true},  {true, false, -50.25f, true},
        {true, false, 49.75f, false}, {true, true, 50.0f, false},   {true, true, -50.0f, false},
        {true, true, 49.75f, true},   {true, true, -49.75f, true},  {true, true, 50.25f, false},
    };
    for (const auto& c : cases) {
        PriceFilter f;
        f.on = c.on;
        f.excludeAbove = c.above;
        f.threshold = 50;
        // The leading 1 must not count: with 50.25 behind it the series passes the below filter,
        // though 1 alone would be excluded.
        EXPECT_EQ(passesPriceFilter(f, std::vector<float>{1.0f, c.last}), c.passes) << c.on << c.above << ' ' << c.last;
    }
    // A series without prices reads as a last price of 0.
    PriceFilter below{true, false, 50};
    EXPECT_FALSE(passesPriceFilter(below, std::vector<float>{}));
    EXPECT_TRUE(passesPriceFilter(PriceFilter{}, std::vector<float>{}));
}

TEST(PriceFilter, FlagsValueHoldsSwitchAndDirection)
{
    // Bit 2 is the switch and bit 1 the direction, so a direction outlives a filter that is off: 1
    // comes back as 1.
    for (int flags = 0; flags < 4; ++flags)
        EXPECT_EQ(PriceFilter::fromFlags(flags, 50).flags(), flags);
    EXPECT_TRUE(PriceFilter::fromFlags(2, 50).on);
    EXPECT_TRUE(PriceFilter::fromFlags(1, 50).excludeAbove);
}

TEST(SpinEdit, AcceptsWholeNumbersWithinRange)
{
    struct Case {
        const char* text;
        int lo, hi;
        int value; // -999: refused
    } cases[] = {
        {"12", 1, 999, 12},
        {"1", 1, 999, 1},
        {"999", 1, 999, 999},
        {"0", 1, 999, -999},
        {"1000", 1, 999, -999},
        {"", 1, 999, -999},
        {"-", -5, 5, -999},
        {"-3", -5, 5, -3},
        {"+4", 1, 9, 4},
        {"1a", 1, 999, -999},
        {" 5", 1, 999, -999},
        {"5.0", 1, 999, -999},
        {"99999999999999999999", 0, 99, -999},
    };
    for (const auto& c : cases) {
        auto v = spinEditValue(c.text, c.lo, c.hi);
        // The marker -999 lies outside the range of every row, so it can't be mistaken for an
        // accepted value.
        EXPECT_EQ(v.value_or(-999), c.value) << '"' << c.text << '"';
        EXPECT_EQ(processSpinEdit(c.text, c.lo, c.hi), c.value != -999);
    }
    // The text is compared, not the number: "01" takes the plural.
    EXPECT_STREQ(dayOrDays("1"), "day");
    EXPECT_STREQ(dayOrDays("2"), "days");
    EXPECT_STREQ(dayOrDays("01"), "days");
}

} // namespace
} // namespace trendmill
