/*
 * Packs the window settings into 32-bit values and unpacks them again, and converts colours to and
 * from six-bit codes. Each encode function has a decode function with the same widths and shifts,
 * and the two must change together. As these values are kept between runs, moving a field also
 * makes values saved earlier decode wrongly.
 */
#include "settings/WindowSettings.h"

namespace trendmill {

namespace {

// Keeps only the low `bits` bits, so an oversized value loses its top but cannot spill into its
// neighbour: 600 in 9 bits becomes 88.
uint32_t field(int value, int bits, int shift)
{
    // Shifting a 32-bit value by 32 is undefined in C++, so the full width gets its mask directly.
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
    return (uint32_t(value) & mask) << shift;
}

// The field comes back without a sign: -1 packed into 9 bits reads as 511.
int bitsAt(uint32_t v, int bits, int shift)
{
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
    return int((v >> shift) & mask);
}

uint32_t bit(bool b, int shift)
{
    return b ? (1u << shift) : 0u;
}
bool bitAt(uint32_t v, int shift)
{
    return (v >> shift) & 1u;
}

} // namespace

uint32_t encodeDefaults(const WindowSettings& s)
{
    // Maximized with averages 20 and 50 and the rest 0 gives 1 + 40 + 51200 = 51241. Bits 29 to 31
    // stay zero.
    return bit(s.maximized, 0) | field(s.average1, 9, 1) | field(s.average2, 9, 10) | field(s.crossing, 7, 19) |
           field(s.rangeIndex, 3, 26);
}

void decodeDefaults(uint32_t v, WindowSettings& s)
{
    s.maximized = bitAt(v, 0);
    s.average1 = bitsAt(v, 9, 1);
    s.average2 = bitsAt(v, 9, 10);
    s.crossing = bitsAt(v, 7, 19);
    s.rangeIndex = bitsAt(v, 3, 26);
}

uint32_t encodeXy(int width, int height)
{
    // Each half holds 0 to 65535, width in the low one.
    return field(width, 16, 0) | field(height, 16, 16);
}

void decodeXy(uint32_t v, WindowSettings& s)
{
    s.width = bitsAt(v, 16, 0);
    s.height = bitsAt(v, 16, 16);
}

uint32_t encodeFlags(const WindowSettings& s)
{
    return field(s.scopeIndex, 1, 0) | bit(s.scope, 1) | bit(s.indexOnly, 2) | bit(s.rising, 3) | bit(s.falling, 4) |
           bit(s.recentCrossing, 5) | bit(s.showGrid, 6) | bit(s.simple, 7) | field(s.highLow, 7, 8);
}

void decodeFlags(uint32_t v, WindowSettings& s)
{
    s.scopeIndex = bitsAt(v, 1, 0);
    s.scope = bitAt(v, 1);
    s.indexOnly = bitAt(v, 2);
    s.rising = bitAt(v, 3);
    s.falling = bitAt(v, 4);
    s.recentCrossing = bitAt(v, 5);
    s.showGrid = bitAt(v, 6);
    s.simple = bitAt(v, 7);
    s.highLow = bitsAt(v, 7, 8);
}

uint32_t encodeColours(const WindowSettings& s)
{
    // Bits 15 to 17 are left zero and ignored on reading. The threshold reaches up to bit 31, so
    // 8192 or more sets the top bit.
    return field(s.colour1, 6, 0) | field(s.colour2, 6, 6) | field(s.highLowRangeIndex, 3, 12) |
           field(s.threshold, 14, 18);
}

void decodeColours(uint32_t v, WindowSettings& s)
{
    s.colour1 = bitsAt(v, 6, 0);
    s.colour2 = bitsAt(v, 6, 6);
    s.highLowRangeIndex = bitsAt(v, 3, 12);
    s.threshold = bitsAt(v, 14, 18);
}

uint32_t encodeBacktest(const WindowSettings& s)
{
    return bit(s.testSimple, 0) | bit(s.optimize, 1) | bit(s.listTrades, 2) | bit(s.spreadBet, 3) |
           bit(s.clearResults, 4) | bit(s.unadjusted, 5) | field(s.tradeTypeIndex, 2, 6) | field(s.testAverage1, 9, 8) |
           field(s.testAverage2, 9, 17);
}

void decodeBacktest(uint32_t v, WindowSettings& s)
{
    s.testSimple = bitAt(v, 0);
    s.optimize = bitAt(v, 1);
    s.listTrades = bitAt(v, 2);
    s.spreadBet = bitAt(v, 3);
    s.clearResults = bitAt(v, 4);
    s.unadjusted = bitAt(v, 5);
    s.tradeTypeIndex = bitsAt(v, 2, 6);
    s.testAverage1 = bitsAt(v, 9, 8);
    s.testAverage2 = bitsAt(v, 9, 17);
}

uint32_t encodeBetOptions(const WindowSettings& s)
{
    // Bits 14 and 15 are unused, so the largest margin is 16383, and the largest bet is 511.
    return field(s.margin, 14, 0) | field(s.maxBet, 9, 16) | bit(s.symbol, 25) | field(s.symbolIndex, 1, 26);
}

void decodeBetOptions(uint32_t v, WindowSettings& s)
{
    s.margin = bitsAt(v, 14, 0);
    s.maxBet = bitsAt(v, 9, 16);
    s.symbol = bitAt(v, 25);
    s.symbolIndex = bitsAt(v, 1, 26);
}

uint32_t encodeBetOptions2(const WindowSettings& s)
{
    // The two fields fill all 32 bits, leaving no room for another.
    return field(s.spread, 10, 0) | field(s.portfolioIndex, 22, 10);
}

void decodeBetOptions2(uint32_t v, WindowSettings& s)
{
    s.spread = bitsAt(v, 10, 0);
    s.portfolioIndex = bitsAt(v, 22, 10);
}

namespace {

const uint8_t kLevels[4] = {0, 128, 192, 255};

// The inverse of kLevels for its four exact values; any other byte counts as level 3 and would
// come back as 255.
int levelOf(uint8_t byte)
{
    switch (byte) {
    case 0:
        return 0;
    case 128:
        return 1;
    case 192:
        return 2;
    default:
        return 3;
    }
}

} // namespace

int colourCode(Rgb c)
{
    // Two bits per channel, red highest: red 255, green 128, blue 0 gives 48 + 4 + 0 = 52. The
    // result is at most 63 and fits the six bits encodeColours gives each colour.
    return (levelOf(c.red) << 4) | (levelOf(c.green) << 2) | levelOf(c.blue);
}

Rgb colourFromCode(int code)
{
    // Masking each pair of bits keeps the index within the table for any code; 52 gives back 255,
    // 128, 0.
    return {kLevels[(code >> 4) & 3], kLevels[(code >> 2) & 3], kLevels[code & 3]};
}

} // namespace trendmill
