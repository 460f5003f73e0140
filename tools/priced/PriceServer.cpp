/*
 * Answers the HTTP requests of the price program from the loaded master data, with faults put in
 * on demand. The library hands each request to handle, which lets answer check it and build the
 * reply, and then deliver applies the chosen fault and sends it; logRequest writes a line
 * afterwards. answer reports malformed requests by throwing BadRequest, before a fault is counted.
 * The master data is only read while serving; worker threads share the fault counters, the stop
 * flag and the log, which has a mutex. bind must succeed before run is called.
 */
#include "PriceServer.h"

#include "common/Text.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <chrono>
#include <dirent.h>
#include <httplib.h>
#include <map>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>

namespace trendmill::priced {

namespace {

// The paths the price server itself answers.
constexpr const char* kOpeningPath = "/getPrices431.php";
constexpr const char* kLocatorPath = "/source.htm";

// Body bytes a streamed answer has written, for the request log.
thread_local size_t t_streamed = 0;

// Thrown for a request that breaks the expected layout; handle turns it into status 400 with this
// text in the body.
struct BadRequest : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool allDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Signs, spaces and empty texts are refused. Callers allow at most 18 digits, which fit a 64-bit
// long, so the conversion result is not checked.
long digits(std::string_view s, size_t maxLen, const char* what)
{
    if (!allDigits(s) || s.size() > maxLen)
        throw BadRequest(std::string(what) + " is not a number");
    long v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// The decoded query parameters of a request target, each key at most once.
class Query {
  public:
    explicit Query(std::string_view target)
    {
        const size_t q = target.find('?');
        // No "?" or nothing after it means no parameters, which is not an error here.
        if (q == std::string_view::npos || q + 1 == target.size())
            return;
        for (const std::string& piece : split(target.substr(q + 1), '&')) {
            const size_t eq = piece.find('=');
            // For a piece without "=", substr(0, npos) takes all of it as the key, and the value
            // is empty.
            const std::string key = urlDecode(piece.substr(0, eq), true);
            const std::string value = eq == std::string::npos ? std::string() : urlDecode(piece.substr(eq + 1), true);
            if (!m_values.emplace(key, value).second)
                throw BadRequest("the parameter " + key + " comes more than once");
        }
    }
    // Strict on purpose of the layout check: a parameter the route does not know fails the request
    // instead of being ignored.
    void allowOnly(const std::vector<std::string>& allowed) const
    {
        for (const auto& [k, v] : m_values)
            if (std::find(allowed.begin(), allowed.end(), k) == allowed.end())
                throw BadRequest("unknown parameter " + k);
    }
    bool has(const std::string& k) const { return m_values.count(k) != 0; }
    const std::string& value(const std::string& k) const
    {
        auto it = m_values.find(k);
        if (it == m_values.end())
            throw BadRequest("the parameter " + k + " is missing");
        return it->second;
    }
    // A fixed parameter that is missing fails as well, through value().
    void expectFixed(const std::vector<Param>& fixed) const
    {
        for (const auto& [k, v] : fixed)
            if (value(k) != v)
                throw BadRequest("the parameter " + k + " is not " + v);
    }

  private:
    std::map<std::string, std::string> m_values;
};

std::vector<std::string> keysOf(const std::vector<Param>& params)
{
    std::vector<std::string> keys;
    for (const auto& p : params)
        keys.push_back(p.first);
    return keys;
}

// A date of the history parameters (month counted from 0). Years past the
// last a day date holds read as the end of time.
DayDate requestDate(const Query& q, const char* monthKey, const char* dayKey, const char* yearKey)
{
    // Months arrive as 0 to 11, so "0" is January and "11" becomes 12. The day is checked against
    // the length of that month, so 30 February is refused.
    const long month = digits(q.value(monthKey), 2, "the month") + 1;
    const long day = digits(q.value(dayKey), 2, "the day");
    const long year = digits(q.value(yearKey), 4, "the year");
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > daysInMonth(int(year), int(month)))
        throw BadRequest("no such date");
    // Comes after the check above, so a year such as 2050 still needs a real month and day.
    if (year > 2027)
        return 0xFFFF;
    return encodeDayDate(int(day), int(month), int(year));
}

// Aborts the connection of a request with a reset: finds its socket among the
// process's descriptors and disconnects it, which sends a reset at once.
void resetConnection(int localPort, int remotePort)
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        // Skips the standard streams, and also "." and "..", which atoi turns into 0.
        if (fd <= 2)
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        // Fails for descriptors that are not connected sockets, among them the one opened for this
        // directory.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0)
            continue;
        auto portOf = [](const sockaddr_storage& a) {
            if (a.ss_family == AF_INET)
                return int(ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port));
            if (a.ss_family == AF_INET6)
                return int(ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port));
            return -1;
        };
        // The pair of ports identifies the connection; addresses are not compared.
        if (portOf(local) == localPort && portOf(peer) == remotePort) {
            // Lingering for zero seconds makes the socket drop unsent data. The descriptor is
            // disconnected but not closed, because the HTTP library still owns it and closes it
            // itself.
            linger l{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            sockaddr unspec{};
            unspec.sa_family = AF_UNSPEC;
            ::connect(fd, &unspec, sizeof unspec);
            break;
        }
    }
    ::closedir(dir);
}

} // namespace

// What a request gets, before faults.
struct PriceServer::Answer {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    // Points into the fault list of the server's options; null when no fault is due.
    const Fault* fault = nullptr;
};

PriceServer::PriceServer(Master master, ServerOptions options)
    : m_master(std::move(master)), m_options(std::move(options)), m_server(std::make_unique<httplib::Server>())
{
    if (!m_options.log.empty()) {
        m_log = std::fopen(m_options.log.c_str(), "a");
        if (!m_log)
            throw std::runtime_error("cannot write the request log " + m_options.log.string());
    }
    const int threads = m_options.threads;
    // The library calls this when it starts listening and takes ownership of the pool. The thread
    // count is captured by value, as the constructor's local is gone by then.
    m_server->new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    // Headers and body go out in separate writes: without this, small answers wait for delayed acknowledgements.
    m_server->set_tcp_nodelay(true);
    // A kept-alive connection occupies a worker thread, so the number of its requests and its idle
    // seconds are limited.
    m_server->set_keep_alive_max_count(1000);
    m_server->set_keep_alive_timeout(5);
    m_server->set_read_timeout(10);
    m_server->set_write_timeout(10);
    m_server->set_payload_max_length(64 * 1024);
    // Returning Handled for each request bypasses the library's own routing, so paths are matched
    // in answer alone.
    m_server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        handle(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    m_server->set_logger([this](const httplib::Request& req, const httplib::Response& res) { logRequest(req, res); });
}

PriceServer::~PriceServer()
{
    stop();
    if (m_log)
        std::fclose(m_log);
}

// Returns the port in use, or -1 with `error` set. Port 0 lets the system pick a free one, so the
// result can differ from the option.
int PriceServer::bind(std::string& error)
{
    int port = m_options.port;
    bool ok = false;
    if (port == 0) {
        port = m_server->bind_to_any_port(m_options.bind);
        ok = port > 0;
    } else {
        ok = m_server->bind_to_port(m_options.bind, port);
    }
    if (!ok) {
        error = "cannot listen on " + m_options.bind + " port " + std::to_string(m_options.port) +
                " (is another server running there?)";
        return -1;
    }
    return port;
}

void PriceServer::run()
{
    m_server->listen_after_bind();
}

void PriceServer::stop()
{
    // Set before the server is stopped, so that workers sleeping in pause give up and do not hold
    // up the shutdown.
    m_stopping = true;
    if (m_server)
        m_server->stop();
}

// The real clock wins over a fixed moment. With neither, the end of the last day in the data is
// used, so all its prices are visible. On the clock, 14:05 becomes 14 * 100 + 5 = 1405.
Moment PriceServer::now() const
{
    if (m_options.clock) {
        const time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        // Day dates end with 2027; later clocks read as the end of time, as in requestDate.
        if (local.tm_year + 1900 > 2027)
            return {0xFFFF, 2359};
        return {encodeDayDate(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900),
                local.tm_hour * 100 + local.tm_min};
    }
    if (m_options.now)
        return *m_options.now;
    return {m_master.lastDay(), 2359};
}

// Sleeps in steps of at most 20 ms so that a stop is noticed soon. True means the full time has
// passed, false that the server is stopping.
bool PriceServer::pause(long ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_stopping) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
    }
    return false;
}

void PriceServer::handle(const httplib::Request& req, httplib::Response& res)
{
    // Worker threads serve many requests, so the count left by the previous one must be cleared.
    t_streamed = 0;
    Answer a;
    if (req.method != "GET") {
        a.status = 405;
        a.body = "Only GET is served.\n";
    } else {
        try {
            a = answer(req);
        } catch (const BadRequest& e) {
            // A fresh Answer has no fault, so error replies of this kind go out unaltered.
            a = Answer{};
            a.status = 400;
            a.body = std::string("Bad request: ") + e.what() + ".\n";
        } catch (const std::exception& e) {
            a = Answer{};
            a.status = 500;
            a.body = "The server failed.\n";
        }
    }
    deliver(req, res, std::move(a));
}

PriceServer::Answer PriceServer::answer(const httplib::Request& req)
{
    // The path is checked as well because it is decoded, which shows dots written as "%2e". The
    // target includes the query, so parameter values may not hold two dots in a row either.
    if (req.target.find("..") != std::string::npos || req.path.find("..") != std::string::npos)
        throw BadRequest("the path holds \"..\"");
    const Query q(req.target);
    const ListRoutes& routes = m_master.routes;
    const Moment moment = now();
    Answer a;

    // Changes only status and body. A fault already chosen stays in place and is put into the 404
    // reply too.
    auto notFound = [&a](const std::string& what) {
        a.status = 404;
        a.body = "Not found: " + what + ".\n";
    };

    if (req.path == kOpeningPath) {
        q.allowOnly({"t", "m"});
        digits(q.value("t"), 18, "the account number");
        const std::string& m = q.value("m");
        digits(m, 6, "the list date");
        // digits accepts fewer than six digits, so the length is checked apart. The stoi calls
        // below then cannot fail.
        if (m.size() != 6)
            throw BadRequest("the list date is not yymmdd");
        // All zeros is let through without the month and day check and compares as older than a
        // real date.
        if (m != "000000") {
            const int month = std::stoi(m.substr(2, 2));
            const int day = std::stoi(m.substr(4, 2));
            if (month < 1 || month > 12 || day < 1 || day > 31)
                throw BadRequest("no such list date");
        }
        a.fault = m_options.faults.due(RequestKind::Opening, {}, {});
        a.contentType = "application/octet-stream";
        // Six-digit yymmdd texts compare like dates: "240131" is before "240201". A caller whose
        // list is not older gets status 200 with an empty body.
        if (m < m_master.listDate)
            a.body.assign(m_master.listBytes.begin(), m_master.listBytes.end());
        return a;
    }
    if (req.path == kLocatorPath) {
        q.allowOnly({});
        a.fault = m_options.faults.due(RequestKind::Locator, {}, {});
        // An IPv6 address goes in brackets so that its colons are not confused with the one before
        // the port: "[::1]:8080".
        const bool v6 = req.local_addr.find(':') != std::string::npos;
        a.body = (v6 ? "[" + req.local_addr + "]" : req.local_addr) + ":" + std::to_string(req.local_port);
        return a;
    }

    auto it = routes.byPath.find(req.path);
    if (it == routes.byPath.end()) {
        // The fundamentals link of a market with a group server puts the
        // group server in front of the host of the fundamentals path.
        it = std::find_if(routes.byPath.begin(), routes.byPath.end(), [&](const auto& route) {
            return route.second.fundamentals && endsWith(req.path, route.first);
        });
    }
    if (it == routes.byPath.end()) {
        notFound("no page " + req.path);
        return a;
    }
    const Route& route = it->second;
    // Collects the keys this kind of request may carry; each branch adds its own before calling
    // allowOnly.
    std::vector<std::string> allowed = keysOf(route.fixed);
    allowed.push_back(route.symbolKey);
    const std::string& value = q.value(route.symbolKey);

    // Must be tested before quotes: on a shared path only the prefix in the value marks a
    // constituents request, and the quote branch would take it for an unknown symbol.
    if (route.constituents && startsWith(value, routes.constituentsPrefix)) {
        for (const auto& k : keysOf(routes.constituentsSuffix))
            allowed.push_back(k);
        allowed.push_back(routes.pageKey);
        q.allowOnly(allowed);
        q.expectFixed(route.fixed);
        q.expectFixed(routes.constituentsSuffix);
        const size_t offset = size_t(digits(q.value(routes.pageKey), 9, "the page offset"));
        const std::string symbol = value.substr(routes.constituentsPrefix.size());
        const ServedMarket* m = m_master.marketBySymbol(symbol);
        // Chosen before the page is built, so requests for unknown symbols count for faults as
        // well. The market code is empty then, and a fault can still match by symbol.
        a.fault = m_options.faults.due(RequestKind::Constituents, m ? m->code : std::string(), symbol);
        std::optional<std::string> page = m ? constituentsPage(*m, moment, offset) : std::nullopt;
        if (!page)
            notFound(m ? "no page at " + std::to_string(offset) : "no index " + symbol);
        else
            a.body = std::move(*page);
        return a;
    }
    if (route.quote) {
        for (const auto& k : keysOf(routes.quoteSuffix))
            allowed.push_back(k);
        q.allowOnly(allowed);
        q.expectFixed(route.fixed);
        q.expectFixed(routes.quoteSuffix);
        const ServedMarket* m = m_master.marketBySymbol(value);
        a.fault = m_options.faults.due(RequestKind::Quote, m ? m->code : std::string(), value);
        QuoteChoice choice;
        // The one fault that alters what is computed; the others are applied in deliver.
        if (a.fault && a.fault->stale) {
            choice.stale = true;
            choice.staleDay = a.fault->staleDay;
        }
        std::optional<std::string> quote = m ? quoteAnswer(*m, moment, choice) : std::nullopt;
        if (!quote)
            notFound("no quote for " + value);
        else
            a.body = std::move(*quote);
        return a;
    }
    if (route.history) {
        for (const char* k : {"a", "b", "c", "d", "e", "f", "g"})
            allowed.push_back(k);
        q.allowOnly(allowed);
        q.expectFixed(route.fixed);
        DateRange range;
        // Adds up the bools to require all of the keys or none. With none, the range stays open at
        // that end.
        const int starts = q.has("a") + q.has("b") + q.has("c");
        if (starts == 3)
            range.from = requestDate(q, "a", "b", "c");
        else if (starts != 0)
            throw BadRequest("a start date needs a, b and c");
        const int ends = q.has("d") + q.has("e") + q.has("f") + q.has("g");
        if (ends == 4) {
            if (q.value("g") != "d")
                throw BadRequest("g is not d");
            range.to = requestDate(q, "d", "e", "f");
        } else if (ends != 0) {
            throw BadRequest("an end date needs d, e, f and g");
        }
        // Index symbols are looked up first, so a share with the same code as an index symbol
        // cannot be reached here.
        if (const ServedMarket* m = m_master.marketBySymbol(value)) {
            a.fault = m_options.faults.due(RequestKind::IndexHistory, m->code, value);
            a.body = historyAnswer(*m, 0, moment, range);
            return a;
        }
        const ShareAt* s = m_master.share(value);
        a.fault = m_options.faults.due(RequestKind::ShareHistory, value, {});
        if (!s)
            notFound("no share " + value);
        else
            a.body = historyAnswer(m_master.markets[s->market], s->position, moment, range);
        return a;
    }
    if (route.fundamentals) {
        q.allowOnly(allowed);
        q.expectFixed(route.fixed);
        // The share's display name: its code, perhaps with its market's code before or after it.
        const ServedMarket* market = nullptr;
        int position = -1;
        auto find = [&](const std::string& marketCode, const std::string& code) {
            const ServedMarket* m = m_master.marketByCode(marketCode);
            if (!m)
                return;
            // The market's slot holds padded codes, hence padCode. Position 0 is the index series
            // and not a share, so only positions above it count.
            const int pos = MarketStore::positionOfCode(m->slot, padCode(code));
            if (pos > 0) {
                market = m;
                position = pos;
            }
        };
        if (const ShareAt* s = m_master.share(value)) {
            market = &m_master.markets[s->market];
            position = s->position;
        } else if (size_t sp = value.find(' '); sp != std::string::npos) {
            // Tries the market in front, then behind. "AB CD EF" is first market "AB" with share
            // "CD EF", and if that is not found, market "EF" with share "AB CD".
            find(value.substr(0, sp), value.substr(sp + 1));
            if (!market) {
                const size_t last = value.rfind(' ');
                find(value.substr(last + 1), value.substr(0, last));
            }
        }
        // Faults are matched by the share's plain code even if the request used a name with the
        // market's code in it; the raw value serves only when nothing was found.
        a.fault = m_options.faults.due(RequestKind::Fundamentals,
                                       market ? std::string(trimRight(market->slot.codeAt(position))) : value, {});
        if (!market) {
            notFound("no share " + value);
        } else {
            a.contentType = "text/html; charset=utf-8";
            a.body = fundamentalsPage(*market, position, moment);
        }
        return a;
    }
    // Reached when a path serves constituents only and the value lacks their prefix.
    throw BadRequest("the " + route.symbolKey + " parameter does not name constituents");
}

void PriceServer::deliver(const httplib::Request& req, httplib::Response& res, Answer a)
{
    const Fault* f = a.fault;
    // The delay comes first and combines with the other faults. Of the rest, a redirect wins over
    // a status, and both replace the answer entirely.
    if (f && f->delayMs > 0 && !pause(f->delayMs)) {
        res.status = 503;
        return;
    }
    if (f && !f->redirect.empty()) {
        res.set_redirect(f->redirect, 302);
        return;
    }
    if (f && f->status) {
        res.status = f->status;
        res.set_content("Fault " + std::to_string(f->status) + " put in by the server.\n", "text/plain");
        return;
    }
    res.status = a.status;
    // Done before truncating, so the "@" counts towards the length that is halved: a body of 9
    // bytes becomes 10 and is cut to 5.
    if (f && f->at)
        a.body.insert(0, "@");
    if (f && f->truncate) {
        a.body.resize(a.body.size() / 2);
        while (!a.body.empty() && a.body.back() == '\n')
            a.body.pop_back();
    }
    if (!f || (!f->reset && f->dripBytesPerSecond == 0)) {
        res.set_content(std::move(a.body), a.contentType.c_str());
        return;
    }

    // Streamed: at a slow rate, or cut off by a reset half-way.
    auto body = std::make_shared<const std::string>(std::move(a.body));
    // For a reset the headers still announce the full length while only half is sent, so the
    // client can tell that the body is incomplete.
    const size_t stopAt = f->reset ? body->size() / 2 : body->size();
    const long rate = f->dripBytesPerSecond;
    const bool reset = f->reset;
    const int localPort = req.local_port;
    const int remotePort = req.remote_port;
    // The library calls this function after deliver has returned, so it holds its own copies of
    // the values and shares ownership of the body.
    res.set_content_provider(
        body->size(), a.contentType,
        [this, body, stopAt, rate, reset, localPort, remotePort](size_t offset, size_t, httplib::DataSink& sink) {
            // With a reset, the first half has been written by now. Returning false makes the
            // library give up the connection.
            if (offset >= stopAt) {
                if (reset)
                    resetConnection(localPort, remotePort);
                return false;
            }
            size_t chunk = stopAt - offset;
            // At 1000 bytes a second a piece is 50 bytes and the wait 50 * 1000 / 1000 = 50 ms.
            // Below 20 a second, rate / 20 is 0 and single bytes go out: at 10 a second, one each
            // 100 ms.
            if (rate > 0) {
                // A piece every 50 ms.
                chunk = std::min(chunk, size_t(std::max(1L, rate / 20)));
                if (!pause(std::max(1L, long(chunk) * 1000 / rate)) || !sink.is_writable())
                    return false;
            }
            if (!sink.write(body->data() + offset, chunk))
                return false;
            // Counted after a successful write, so the log shows what was sent and not the
            // announced length.
            t_streamed += chunk;
            return true;
        });
}

void PriceServer::logRequest(const httplib::Request& req, const httplib::Response& res)
{
    if (!m_log)
        return;
    const auto now = std::chrono::system_clock::now();
    const time_t t = std::chrono::system_clock::to_time_t(now);
    const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&t, &local);
    char when[96];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d.%03ld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms);
    // Streamed answers leave res.body empty, so their size comes from the counter of this thread,
    // which also ran the content provider.
    const size_t bytes = res.body.empty() ? t_streamed : res.body.size();
    std::string target = req.target;
    // Tabs and line feeds in a target would break the tab-separated, one-line-per-request layout.
    for (char& c : target)
        if (uint8_t(c) < 0x20 || c == 0x7f)
            c = '?';
    // Held for the write alone; the text is prepared outside. Without it, lines from different
    // workers could mix.
    std::lock_guard lock(m_logMutex);
    std::fprintf(m_log, "%s\t%s\t%d\t%zu\n", when, target.c_str(), res.status, bytes);
    // Makes each line readable in the file at once, while the server is still running.
    std::fflush(m_log);
}

} // namespace trendmill::priced
