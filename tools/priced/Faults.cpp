/*
 * Turns the text of a fault option into a Fault and picks the fault, if there is one, that goes
 * into an answer. parseFault does all the checking when the option is read, so matching needs no
 * error paths later. FaultList::due filters the list with Fault::matches, counts the request and
 * applies the after and times limits. The counters are the state that requests share, and they are
 * atomic because the server answers on a pool of threads.
 */
#include "Faults.h"

#include "common/Text.h"

#include <charconv>
#include <stdexcept>

namespace trendmill::priced {

namespace {

// Takes the whole text or nothing: parsing must end at the last character, so "5x" and an empty
// text are refused, as is a number too large for a long.
long number(std::string_view text, long lo, long hi, const std::string& what)
{
    long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
        throw std::invalid_argument(what + " needs a whole number from " + std::to_string(lo) + " to " +
                                    std::to_string(hi));
    return v;
}

// Words parseFault accepts in front of "=". Apart from "history" and "any" they must equal the
// names kindName returns, or a fault would parse and then match no request.
const char* const kWhats[] = {"open",          "locator",      "quote",        "history", "index-history",
                              "share-history", "constituents", "fundamentals", "any"};

} // namespace

const char* kindName(RequestKind kind)
{
    switch (kind) {
    case RequestKind::Opening:
        return "open";
    case RequestKind::Locator:
        return "locator";
    case RequestKind::Quote:
        return "quote";
    case RequestKind::IndexHistory:
        return "index-history";
    case RequestKind::ShareHistory:
        return "share-history";
    case RequestKind::Constituents:
        return "constituents";
    case RequestKind::Fundamentals:
        return "fundamentals";
    }
    return "any";
}

bool Fault::matches(RequestKind kind, std::string_view reqCode, std::string_view symbol) const
{
    const std::string_view name = kindName(kind);
    const bool kindMatches =
        what == "any" || what == name ||
        (what == "history" && (kind == RequestKind::IndexHistory || kind == RequestKind::ShareHistory));
    if (!kindMatches)
        return false;
    return code.empty() || (!reqCode.empty() && code == reqCode) || (!symbol.empty() && code == symbol);
}

Fault parseFault(std::string_view spec)
{
    const size_t eq = spec.find('=');
    if (eq == std::string_view::npos)
        throw std::invalid_argument("a fault is WHAT=HOW");
    Fault f;
    const std::string_view what = spec.substr(0, eq);
    // Without a colon, substr(0, npos) takes the whole text; "quote:ABC" gives the kind "quote"
    // and the code "ABC".
    const size_t colon = what.find(':');
    f.what = std::string(what.substr(0, colon));
    if (colon != std::string_view::npos) {
        f.code = std::string(what.substr(colon + 1));
        if (f.code.empty())
            throw std::invalid_argument("an empty code after " + f.what + ":");
    }
    bool known = false;
    for (const char* w : kWhats)
        known |= f.what == w;
    if (!known)
        throw std::invalid_argument("unknown request kind \"" + f.what + "\"");

    // Parts are read left to right and a later one overwrites an earlier one: "500,status:404"
    // ends with 404. A name stops at its first colon, so a redirect target may hold colons, but no
    // comma.
    for (const std::string& how : split(spec.substr(eq + 1), ',')) {
        const size_t c = how.find(':');
        const std::string name = how.substr(0, c);
        const std::string arg = c == std::string::npos ? std::string() : how.substr(c + 1);
        if (name == "delay")
            f.delayMs = int(number(arg, 0, 600000, "delay"));
        else if (name == "status")
            f.status = int(number(arg, 100, 599, "status"));
        else if (name.size() == 3 && name[0] >= '1' && name[0] <= '5' && c == std::string::npos)
            f.status = int(number(name, 100, 599, "status"));
        else if (name == "truncate" && arg.empty())
            f.truncate = true;
        else if (name == "reset" && arg.empty())
            f.reset = true;
        else if (name == "drip")
            f.dripBytesPerSecond = number(arg, 1, 100000000, "drip");
        else if (name == "at" && arg.empty())
            f.at = true;
        else if (name == "stale") {
            f.stale = true;
            if (!arg.empty()) {
                CivilDate d;
                if (!parseIsoDate(arg, d) || d.year < 1900 || d.year > 2027)
                    throw std::invalid_argument("stale needs a date yyyy-mm-dd from 1900 to 2027");
                f.staleDay = encodeDayDate(d);
            }
        } else if (name == "redirect") {
            if (arg.empty())
                throw std::invalid_argument("redirect needs a target");
            f.redirect = arg;
        } else if (name == "after")
            f.after = number(arg, 0, 1000000000, "after");
        else if (name == "times")
            f.times = number(arg, 0, 1000000000, "times");
        else
            throw std::invalid_argument("unknown fault \"" + how + "\"");
    }
    return f;
}

void FaultList::add(Fault f)
{
    // Entries live on the heap: an atomic cannot be moved when the vector grows, and the pointers
    // that due returns must stay valid.
    auto e = std::make_unique<Entry>();
    e->fault = std::move(f);
    m_faults.push_back(std::move(e));
}

const Fault* FaultList::due(RequestKind kind, std::string_view code, std::string_view symbol)
{
    const Fault* chosen = nullptr;
    for (auto& e : m_faults) {
        const Fault& f = e->fault;
        if (!f.matches(kind, code, symbol))
            continue;
        // Counted even when an earlier fault is already chosen, so each fault's limits run over
        // the requests it matches. With after 2 and times 1 only n = 3 passes; a negative times
        // sets no upper limit.
        const long n = ++e->seen;
        if (!chosen && n > f.after && (f.times < 0 || n <= f.after + f.times))
            chosen = &f;
    }
    return chosen;
}

} // namespace trendmill::priced
