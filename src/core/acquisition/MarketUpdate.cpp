/*
 * Brings one market up to date in a fixed order: index quote, index history, constituents pages,
 * share histories, then regrouping and unit correction. The quote's date and time decide whether
 * the quote day itself is stored; that choice, held in closing, sets the end date of the history
 * requests and whether page prices are appended. The index stage extends the day list and series 0
 * first, because the share series are then aligned to that list. The market is changed in place,
 * and modified is set only once every stage is through.
 */
#include "acquisition/MarketUpdate.h"

#include "acquisition/HistoryMerge.h"
#include "acquisition/ShareHistoryStage.h"
#include "acquisition/UpdateRequests.h"
#include "common/Text.h"
#include "store/Codes.h"

#include <algorithm>

namespace trendmill {

namespace {

// Lines of a constituents page: a full page has this many.
constexpr size_t kFullPage = 51;
// A price file holds at most this many shares.
constexpr int kMaxShares = 65535;

CivilDate dayBefore(const CivilDate& d)
{
    return addDays(d, -1);
}

// The last line of an answer that ends with a line feed.
std::string_view lastLine(std::string_view answer)
{
    // Drops the final line feed first, or the search below would find that one and return an empty
    // line. The caller has checked that the answer is usable.
    std::string_view body = answer.substr(0, answer.size() - 1);
    size_t lf = body.rfind('\n');
    std::string_view line = lf == std::string_view::npos ? body : body.substr(lf + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

// Takes the price from the first field and looks for the date right after its comma. In
// "12.5,3/14/2020,4:05pm" timeFrom lands on the "4", past the date's digits, which would otherwise
// be read as the time. Without a date the time search starts straight after the price.
Quote readQuote(std::string_view line)
{
    Quote q;
    const size_t comma = line.find(',');
    q.price = readAnswerNumber(line.substr(0, comma));
    if (comma == std::string_view::npos)
        return q;
    size_t next = line.size();
    q.date = readSlashDate(line, comma + 1, &next);
    q.timeFrom = q.date ? next : comma + 1;
    return q;
}

std::optional<IndexHistory> readIndexHistory(std::string_view answer, bool closing, DayDate q, float quotePrice,
                                             DayDate after, PriceColumn column)
{
    if (!isUsableAnswer(answer))
        return std::nullopt;
    const long n = long(countLineFeeds(answer));
    // The header's line feed is counted in n. A header and 3 records give n = 4: with closing r =
    // 4 (3 records and the quote day), otherwise r = 3, and 3 places either way. A header alone is
    // enough with closing, but gives nothing without it.
    const long r = closing ? n : n - 1;
    if (r <= 0)
        return std::nullopt;
    // Records newest first after the header fill the places from the back.
    const long places = closing ? r - 1 : r;
    IndexHistory h;
    h.days.assign(size_t(places), 0);
    h.prices.assign(size_t(places), 0.0f);
    size_t pos = answer.find('\n') + 1; // past the header line
    long place = places - 1;
    while (place >= 0 && pos < answer.size()) {
        size_t lf = answer.find('\n', pos);
        std::string_view line = answer.substr(pos, lf - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::optional<DayDate> date = readRecordDate(line);
        // One unreadable date, a blank line included, rejects the whole answer, since a skipped
        // record would leave a hole in the day list.
        if (!date)
            return std::nullopt;
        h.days[size_t(place)] = *date;
        h.prices[size_t(place)] = readColumn(line, column);
        --place;
        pos = lf + 1;
    }
    // Only the places that records filled.
    const size_t filled = size_t(places - 1 - place);
    h.days.erase(h.days.begin(), h.days.end() - long(filled));
    h.prices.erase(h.prices.begin(), h.prices.end() - long(filled));
    // Taken before the quote day is added, so it stays empty when there were no records;
    // updateMarket() tells a quote-only result by that.
    if (!h.days.empty())
        h.oldestRecord = h.days.front();
    // The new days must follow the market's last day in date order, before the quote day.
    DayDate previous = after;
    for (DayDate d : h.days) {
        // The comparison is strict, so a repeated day is refused as well. The day list must stay
        // sorted and unique, because the merges search it by bisection.
        if (d <= previous || (closing && d >= q))
            return std::nullopt;
        previous = d;
    }
    if (closing) {
        h.days.push_back(q);
        h.prices.push_back(quotePrice);
    }
    return h;
}

// Matches each line to a share by its code and appends unknown codes as new shares with an empty
// series. With closing, a share's first price is pushed as its newest element and marked in seen,
// so a code repeated on this or a later page cannot lengthen its series twice.
void applyConstituentsPage(MarketSlot& market, std::string_view page, const std::optional<CivilDate>& quoteDate,
                           bool closing, std::vector<char>& seen)
{
    size_t pos = 0;
    while (pos < page.size()) {
        size_t lf = page.find('\n', pos);
        if (lf == std::string_view::npos)
            lf = page.size();
        std::string_view line = page.substr(pos, lf - pos);
        pos = lf + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        // The date of the price: in the field that holds the line's first "/".
        const size_t slash = line.find('/');
        if (slash != std::string_view::npos) {
            const size_t fieldComma = line.rfind(',', slash);
            const size_t fieldStart = fieldComma == std::string_view::npos ? 0 : fieldComma + 1;
            const std::optional<CivilDate> date = readSlashDate(line, fieldStart);
            // A price from another day must not be stored under the quote day. When quoteDate is
            // empty, every line with a readable date is passed over; a line without one goes on.
            if (date && date != quoteDate)
                continue;
        }
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos || comma == 0 || comma > size_t(kCodeWidth))
            continue;
        // A code that is blank or holds a control character would be shown,
        // exported and saved as it is: such a line is passed over.
        if (!isShowableShareCode(line.substr(0, comma)))
            continue;
        const std::string code = padCode(line.substr(0, comma));
        int p = MarketStore::positionOfCode(market, code);
        if (p < 0) {
            // Passes over the line instead of ending the loop, so shares already known still get
            // their prices from the lines below.
            if (market.shareCount() >= kMaxShares)
                continue;
            // The padded codes stand end to end in one string, so codes and series must grow
            // together to keep positions matching.
            market.codes += code;
            market.series.emplace_back();
            p = market.shareCount() - 1;
        }
        if (seen.size() < size_t(market.shareCount()))
            seen.resize(size_t(market.shareCount()), 0);
        if (closing && !seen[size_t(p)]) {
            const size_t priceEnd = line.find(',', comma + 1);
            market.series[size_t(p)].push_back(readAnswerNumber(line.substr(
                comma + 1, priceEnd == std::string_view::npos ? std::string_view::npos : priceEnd - comma - 1)));
            seen[size_t(p)] = 1;
        }
    }
}

// Multiplies a newest price by 100 when it is under a fifth of the one before: 1.5 after 150 gives
// 0.01 and becomes 150, while 40 after 150 gives 0.27 and stays. Zero and carried-forward
// (negative) prices on either side are left alone. The start depends on market.delisted, so
// regroupDelisted() runs first.
void correctUnits(MarketSlot& market)
{
    for (int i = market.delisted + 1; i < market.shareCount(); ++i) {
        auto& s = market.series[size_t(i)];
        if (s.size() < 2)
            continue;
        float& p = s[s.size() - 1];
        const float q = s[s.size() - 2];
        if (p > 0 && q > 0 && p / q < 0.2f)
            p = p * 100.0f;
    }
}

MarketOutcome updateMarket(MarketSlot& market, const MarketUpdateInputs& in, RequestChannel& channel,
                           ShareHistoryStage& stage, MarketUpdateEvents& events)
{
    const MarketEndpoints e = marketEndpoints(in.header, in.code, in.groupServer);
    const std::string& name = e.indexName;

    // The index quote.
    events.showStatus("Downloading latest price for " + name + " index.");
    channel.newClient(true, true);
    Fetched fetched = channel.get(quoteUrl(e, in.header));
    if (fetched.closed())
        return MarketOutcome::Cancelled;
    // Quotation marks are removed so that the fields can be split at plain commas.
    const std::string quoteAnswer = removeChar(fetched.text(), '"');
    if (!isUsableAnswer(quoteAnswer))
        return MarketOutcome::NotYetAvailable;
    const std::string_view quoteLine = firstLine(quoteAnswer);
    Quote quote = readQuote(quoteLine);

    const int d0 = int(market.days.size());
    if (quote.date && d0 > 0 && encodeDayDate(*quote.date) == market.days.back())
        return MarketOutcome::NotYetAvailable;

    if (!quote.date) {
        // The date from the index history: the quote is today's when it
        // differs from the close of the day before.
        fetched = channel.get(indexHistoryUrl(e, std::string(), startParams(dayBefore(in.target))));
        if (fetched.closed())
            return MarketOutcome::Cancelled;
        const std::string history = fetched.text();
        if (isUsableAnswer(history)) {
            const std::string_view line = lastLine(history);
            const size_t comma = line.rfind(',');
            const float close = readAnswerNumber(comma == std::string_view::npos ? line : line.substr(comma + 1));
            // An exact comparison works because both numbers come from the same reader. If the
            // quote is 101.5 and the record's last field is 101.5, the quote takes the record's
            // date; any other close makes it the target day's.
            if (close != quote.price) {
                quote.date = in.target;
            } else if (std::optional<DayDate> day = readRecordDate(line)) {
                // The quote is that day's close.
                quote.date = decodeDayDate(*day);
            }
        }
    }

    bool closing = false;
    if (quote.date && quote.timeFrom != std::string_view::npos) {
        const std::optional<int> hhmm = readQuoteTime(quoteLine, quote.timeFrom);
        // With a closing time of 1600, "4:05pm" reads as 405 + 1200 = 1605 and counts as closed.
        // closing is true only with a quote date, which the later uses of *quote.date rely on.
        closing = hhmm && int(in.closingTime) <= *hhmm;
    }
    std::string endParameters;
    DayDate q = 0;
    if (closing) {
        // The history is asked only up to the day before, because the quote itself supplies the
        // quote day; the same day in both would be refused as out of order.
        endParameters = endParams(dayBefore(*quote.date));
        q = encodeDayDate(*quote.date);
    }

    std::optional<CivilDate> resume;
    if (d0 > 0) {
        resume = addDays(decodeDayDate(market.days.back()), 1);
    } else {
        // A market downloaded for the first time: just its index series.
        market.clearData();
        market.codes = padCode("^" + name);
        market.series.assign(1, {});
    }
    if (market.shareCount() == 0) {
        market.codes = padCode("^" + name);
        market.series.assign(1, {});
    }

    int r = 0;
    std::string marketStart;
    bool oneDay = false;
    // Adds the quote day to the day list and the index series together, keeping both the same
    // length at their ends.
    auto appendQuoteDay = [&] {
        market.days.push_back(q);
        market.series[0].push_back(quote.price);
        r = 1;
        oneDay = true;
    };

    // With days stored through Monday, resume is Tuesday: a Tuesday quote is appended without
    // asking for a history, and an older one brings nothing new. After a Friday, resume is
    // Saturday, so a Monday quote goes through the history request, where an empty answer means
    // just the quote day.
    if (closing && resume && *resume >= *quote.date) {
        if (*resume > *quote.date)
            return MarketOutcome::NotYetAvailable;
        appendQuoteDay();
    } else {
        const std::string start = d0 > 0 ? startParams(*resume) : std::string();
        events.showStatus("Downloading historical prices for " + name + " index");
        channel.newClient(true, true);
        events.setProgressMax(1000000);
        events.setProgress(0);
        fetched = channel.get(indexHistoryUrl(e, endParameters, start));
        if (fetched.closed())
            return MarketOutcome::Cancelled;
        const std::string history = fetched.text();
        if (history.empty()) {
            if (!closing)
                return MarketOutcome::NotYetAvailable;
            appendQuoteDay();
        } else {
            std::optional<IndexHistory> h =
                readIndexHistory(history, closing, q, quote.price, d0 > 0 ? market.days.back() : DayDate(0), in.column);
            // A refused history returns here, before its days or prices are appended.
            if (!h)
                return MarketOutcome::NotYetAvailable;
            r = int(h->days.size());
            auto& index = market.series[0];
            const long from = long(index.size());
            market.days.insert(market.days.end(), h->days.begin(), h->days.end());
            index.insert(index.end(), h->prices.begin(), h->prices.end());
            // With 100 old prices and r = 5 the new places are 100 to 104 and the filter covers
            // 101 to 103, so the first and last new prices stay as they came.
            indexSpikeFilter(index, from + 1, from + r - 2);
            if (h->oldestRecord)
                marketStart = startParams(decodeDayDate(*h->oldestRecord));
            else
                oneDay = true; // only the quote day: as when the history is empty
        }
    }
    if (oneDay)
        marketStart = d0 > 0 ? startParams(*resume) : startParams(dayBefore(*quote.date));

    // Constituents.
    const bool indexOnlyMarket = (in.indexOnly && d0 == 0) || (market.shareCount() == 1 && d0 > 0);
    if (!indexOnlyMarket) {
        // Lengths are noted before the pages push quote prices; planShareMerge() needs them as
        // they were before this update.
        std::vector<int> oldLength(size_t(market.shareCount()));
        for (int p = 0; p < market.shareCount(); ++p)
            oldLength[size_t(p)] = int(market.series[size_t(p)].size());

        events.showStatus("Downloading " + name + " index constituents");
        events.setProgressMax(10);
        events.setProgress(0);
        channel.newClient(false, true);
        // The index series has its quote day price already.
        std::vector<char> seen(size_t(market.shareCount()), 0);
        seen[0] = 1;
        std::string previous;
        bool first = true;
        for (long offset = 0;; offset += in.header.pageStep) {
            fetched = channel.get(constituentsUrl(e, in.header, offset));
            if (fetched.closed())
                return MarketOutcome::Cancelled;
            const std::string page = removeChar(fetched.text(), '"');
            // Ends the paging when a further offset brings the same page again; a full page
            // repeated without end would otherwise keep the loop running.
            if (!first && page == previous)
                break;
            if (!isUsableAnswer(page) || page[0] == '@') {
                // Without a usable page the share prices of the quote day may be lacking. Clearing
                // closing forces the history stage below even when r is 1, and the empty end
                // parameters let those requests run past the day before the quote.
                closing = false;
                endParameters.clear();
                break;
            }
            applyConstituentsPage(market, page, quote.date, closing, seen);
            events.stepProgress();
            if (countLineFeeds(page) != kFullPage || market.shareCount() >= kMaxShares)
                break;
            previous = page;
            first = false;
        }
        seen.resize(size_t(market.shareCount()), 0);
        seen[0] = 0;

        // Share histories.
        const int n = market.shareCount();
        StageJob job;
        job.market = &market;
        job.d0 = d0;
        job.endParams = endParameters;
        job.column = in.column;
        job.endpoints = e;
        job.plans.resize(size_t(n));
        job.startParams.resize(size_t(n));
        for (int p = 1; p < n; ++p) {
            const int old = p < int(oldLength.size()) ? oldLength[size_t(p)] : 0;
            job.plans[size_t(p)] = planShareMerge(market.series[size_t(p)], old, seen[size_t(p)] != 0, d0);
            const int from = job.plans[size_t(p)].fromDay;
            // A share whose prices stop early asks from its own gap. With d0 = 100, an old length
            // of 40 and the last positive price at place 36, fromDay is 100 - 40 + 36 + 1 = 97, so
            // the request starts at that market day. The others start where the index's new days
            // do.
            job.startParams[size_t(p)] =
                from < d0 ? startParams(decodeDayDate(market.days[size_t(from)])) : marketStart;
        }
        // When the quote day is the only new day and the pages were read with closing still set,
        // they have already supplied its prices.
        if (n > 1 && (r > 1 || !closing)) {
            events.setProgressMax(n - 1);
            events.setProgress(0);
            events.showStatus("Downloading " + name + " constituent prices");
            if (!stage.run(job))
                return MarketOutcome::Cancelled;
        } else {
            // No histories: every share still gets one element for the new day.
            NewDaysTable unused;
            // Merging an empty answer still aligns an existing share to the longer day list: a
            // quoted share keeps its page price on the last day, and one whose last price was 12.5
            // gets -12.5.
            for (int p = 1; p < n; ++p)
                mergeShareHistory(market.series[size_t(p)], std::string_view(), market.days, d0, job.plans[size_t(p)],
                                  in.column, p, unused);
        }
        if (market.shareCount() > 1) {
            regroupDelisted(market);
            correctUnits(market);
        }
    }
    market.modified = true;
    return MarketOutcome::Updated;
}

} // namespace trendmill
