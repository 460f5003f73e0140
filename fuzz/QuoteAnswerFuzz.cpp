// The reader of the index quote answer on any bytes, as the market update
// reads it: double quotes removed, then the first line's price, date and time
// of day.
#include "FuzzSupport.h"
#include "acquisition/MarketUpdate.h"
#include "common/Text.h"

#include <cmath>

using namespace trendmill;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string answer = removeChar(std::string_view(reinterpret_cast<const char*>(data), size), '"');
    if (!isUsableAnswer(answer))
        return 0;
    const std::string_view line = firstLine(answer);
    const Quote quote = readQuote(line);
    fuzz::require(std::isfinite(quote.price), "the quoted price is a number");
    if (quote.date) {
        // The date becomes the market's new last day.
        const DayDate day = encodeDayDate(*quote.date);
        fuzz::require(isRealDayDate(day) && decodeDayDate(day) == *quote.date, "the quote date is a day date");
    }
    if (quote.timeFrom == std::string_view::npos)
        return 0;
    fuzz::require(quote.timeFrom <= line.size(), "the time of day is looked for inside the line");
    if (const std::optional<int> hhmm = readQuoteTime(line, quote.timeFrom))
        fuzz::require(*hhmm >= 0, "a time of day is not negative");
    return 0;
}
