#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace trendmill {

// The price server base URL the program starts with: the reference price
// server that the shipped markets list points at. The update may switch to
// another one at run time; only a URL that differs from this one is stored.
inline constexpr const char* kDefaultPriceServerUrl = "http://127.0.0.1:8431";
// The server locator page, asked where the price server is when it cannot be reached.
inline constexpr const char* kServerLocatorUrl = "http://127.0.0.1:8431/source.htm";

// Every setting the main window keeps between runs, each with its first-run
// default (the window layout's value or the one set at start).
struct WindowSettings {
    // `defaults`
    bool maximized = false;
    int average1 = 27;  // spnAverage1, 1-499
    int average2 = 87;  // spnAverage2, 1-499
    int crossing = 1;   // spnCrossing, 1-99
    int rangeIndex = 5; // lstRange, "5 years"

    // `xy`: the outer size, present only when it was read (and only applied
    // when the window is not maximized).
    std::optional<int> width;
    std::optional<int> height;

    // `flags`
    int scopeIndex = 0; // lstScope: 0 "below", 1 "above"
    bool scope = false; // chkScope
    bool indexOnly = false;
    bool rising = false;
    bool falling = false;
    bool recentCrossing = true;
    bool showGrid = true;
    bool simple = true; // optSimple (else optExp)
    int highLow = 0;    // spnHighLow, 0-99

    // `colours`
    int colour1 = 48;          // colour code of the first average (red)
    int colour2 = 3;           // colour code of the second average (blue)
    int highLowRangeIndex = 4; // lstHighLowRange, "2 year"
    int threshold = 50;        // spnThreshold, 1-999

    // `backtest`
    bool testSimple = true;
    bool optimize = false;
    bool listTrades = false;
    bool spreadBet = false;
    bool clearResults = false;
    bool unadjusted = false;
    int tradeTypeIndex = 0;
    int testAverage1 = 1;
    int testAverage2 = 200;

    // `betoptions`
    int margin = 250; // spnMargin, 1-9999
    int maxBet = 20;  // spnMaxBet, 1-500
    bool symbol = false;
    int symbolIndex = 0; // lstSymbol: 0 "Prefix", 1 "Suffix"

    // `minbet`
    std::string minBet = "1";

    // `betoptions2`
    int spread = 6;         // spnSpread, 0-999
    int portfolioIndex = 0; // index in lstPortfolio

    // `url`: the price server base URL, when one was stored.
    std::optional<std::string> url;

    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// The packed values, one function pair per stored integer. Bit fields are
// packed low bit first; a field wider than its bits keeps only its low bits.
uint32_t encodeDefaults(const WindowSettings& s);
void decodeDefaults(uint32_t v, WindowSettings& s);
uint32_t encodeXy(int width, int height);
void decodeXy(uint32_t v, WindowSettings& s);
uint32_t encodeFlags(const WindowSettings& s);
void decodeFlags(uint32_t v, WindowSettings& s);
uint32_t encodeColours(const WindowSettings& s);
void decodeColours(uint32_t v, WindowSettings& s);
uint32_t encodeBacktest(const WindowSettings& s);
void decodeBacktest(uint32_t v, WindowSettings& s);
uint32_t encodeBetOptions(const WindowSettings& s);
void decodeBetOptions(uint32_t v, WindowSettings& s);
uint32_t encodeBetOptions2(const WindowSettings& s);
void decodeBetOptions2(uint32_t v, WindowSettings& s);

// A colour as its three channel bytes.
struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Six-bit colour codes: bits 4-5 red, 2-3 green, 0-1 blue; each level is one of
// 0, 128, 192, 255. A channel byte of 0 gives level 0, 128 level 1, 192 level 2
// and any other value level 3.
int colourCode(Rgb c);
Rgb colourFromCode(int code);

} // namespace trendmill
