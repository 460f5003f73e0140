#pragma once

#include "store/DayDate.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trendmill::priced {

// The kinds of request the server answers.
enum class RequestKind { Opening, Locator, Quote, IndexHistory, ShareHistory, Constituents, Fundamentals };

const char* kindName(RequestKind kind);

// A fault put into some answers, for tests: "--fault WHAT=HOW[,HOW...]".
//   WHAT: open, locator, quote, history, index-history, share-history,
//         constituents, fundamentals or any; with ":CODE" only the requests for
//         that share or market code (or index symbol).
//   HOW:  delay:MS        answer after MS milliseconds
//         status:NNN      answer with that HTTP status (also just "500")
//         truncate        the first half of the body, without a final line feed
//         reset           the first half of the body, then a connection reset
//         drip:BPS        the body at BPS bytes a second
//         at              the body with "@" in front
//         stale[:DATE]    quotes: the close of the day before the one due, or of
//                         the last day on or before DATE (yyyy-mm-dd)
//         redirect:TARGET answer "302 Found" with TARGET as the new location
//         after:N         leave the first N matching requests alone
//         times:N         then put the fault into N requests only
struct Fault {
    std::string what = "any";
    std::string code;
    int delayMs = 0;
    int status = 0;
    bool truncate = false;
    bool reset = false;
    long dripBytesPerSecond = 0;
    bool at = false;
    bool stale = false;
    std::optional<DayDate> staleDay;
    std::string redirect;
    long after = 0;
    long times = -1;

    bool matches(RequestKind kind, std::string_view code, std::string_view symbol) const;
};

// Reads one --fault value; a std::invalid_argument says what is wrong.
Fault parseFault(std::string_view spec);

// The faults of a run, in the order given; the first that matches a request
// (and is due by its after/times counts) is put into its answer.
class FaultList {
  public:
    void add(Fault f);
    bool empty() const { return m_faults.empty(); }
    // The fault due for a request, or none. Counts the request for every fault it matches.
    const Fault* due(RequestKind kind, std::string_view code, std::string_view symbol);

  private:
    struct Entry {
        Fault fault;
        std::atomic<long> seen{0};
    };
    std::vector<std::unique_ptr<Entry>> m_faults;
};

} // namespace trendmill::priced
