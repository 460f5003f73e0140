// trendmill-priced: the reference price server. Serves the markets of a folder
// of price files to Trendmill's Update command.
#include "Faults.h"
#include "Master.h"
#include "PriceServer.h"
#include "common/Text.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

using namespace trendmill;
using namespace trendmill::priced;

const char* const kUsage = R"(Usage: trendmill-priced --master DIR [options]

The reference price server of Trendmill. It answers the Update command's
requests from a master folder of price files (<market>.mkt, as a Trendmill data
folder holds them) and serves the markets list named by --list. The hosts,
paths and parameters of the quote, history and constituents requests are those
that the served markets list's header lines name, so the list and the server
always agree; the shipped list points at 127.0.0.1 port 8431.

Requests answered:
  /getPrices431.php?t=ACCOUNT&m=yymmdd
                     the markets list file when the program's list is older
                     than the served one (by last-modified date), else nothing
  /source.htm        this server's own host and port
  quote of an index  last price, date m/d/yyyy and time ("4:35pm"): the day's
                     price so far before the market's closing time, the close
                     after it
  index and share histories (&a= &b= &c= start, &d= &e= &f= &g=d end; months
                     from 0): a header line, then Date,Open,High,Low,Close,
                     Volume,Adj Close newest first, one line per day the share
                     has a price of its own
  constituents pages 51 lines from the page offset: code, last price, date,
                     time, change, volume of every share quoted at "now"
                     (live ones first, then those that went later)
  fundamentals page  a small HTML page about a share
Unknown markets, shares, pages and offsets get 404, malformed requests 400.
Only days that are over at "now" are served.

Options:
  --master DIR       the folder of price files to serve (never written)
  --list FILE        the markets list file to serve (default DIR/indices.lst)
  --bind ADDR        the address to listen on (default 127.0.0.1, this machine
                     only; give another address only when others should reach it)
  --port N           the port (default 8431; 0: any free port)
  --now "yyyy-mm-dd hh:mm"
                     the moment to answer for (default: the master's last day,
                     after every market has closed); "clock": this machine's
                     local time at each request
  --log FILE         append one line per request: time, path and query,
                     status, body bytes (tab-separated)
  --fault WHAT=HOW[,HOW...]
                     put a fault into answers, for tests (may be repeated; the
                     first that matches a request applies). WHAT: open, locator,
                     quote, history, index-history, share-history, constituents,
                     fundamentals or any, with :CODE for one share or market
                     only. HOW: delay:MS, status:NNN (or just 500), truncate (half
                     the body, no final line feed), reset (half the body, then a
                     connection reset), drip:BYTES-PER-SECOND, at (an "@" before
                     the body), stale or stale:yyyy-mm-dd (quotes: the close of
                     the day before, or of that day), redirect:TARGET (a 302
                     to TARGET), after:N (spare the first N
                     matching requests), times:N (then only N)
  --threads N        requests served at once (default 32)
  --help             this text

On start it prints one line, "trendmill-priced: serving N markets from DIR on
http://ADDR:PORT", and serves until it gets SIGINT or SIGTERM.
)";

// A mistake on the command line. It has a type of its own so that main can answer it with exit
// code 2 and a pointer to --help, while failures at start or while serving give exit code 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the fixed 16-character form and throws UsageError on anything else. The time becomes one
// hhmm number, not a count of minutes: "2026-12-11 16:35" gives 16 * 100 + 35 = 1635, and 09:05
// gives 905.
Moment parseMoment(const std::string& text)
{
    // "yyyy-mm-dd hh:mm"
    CivilDate d;
    long h = -1, m = -1;
    // The length is tested first because the character tests and substr calls after it rely on all
    // 16 positions being there. The hour and minute ranges need their own test, since two digits
    // can also spell 75.
    if (text.size() != 16 || text[10] != ' ' || text[13] != ':' || !parseIsoDate(text.substr(0, 10), d) ||
        !parseInt(text.substr(11, 2), h) || !parseInt(text.substr(14, 2), m) || h < 0 || h > 23 || m < 0 || m > 59 ||
        d.year < 1900 || d.year > 2027)
        throw UsageError("--now needs \"yyyy-mm-dd hh:mm\" (years 1900 to 2027) or \"clock\"");
    return {encodeDayDate(d), int(h * 100 + m)};
}

} // namespace

// Works in two stages: the options are read and checked in full, then the master is loaded and
// served. Exit codes are 0 after --help or a normal stop, 2 for a usage error and 1 for a failure
// in the second stage.
int main(int argc, char** argv)
{
    std::filesystem::path master, list;
    ServerOptions options;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Takes the argument after the current option and moves i past it, so each option must
            // call this exactly once. The next argument is taken whatever it looks like: "--log
            // --port" makes "--port" the log's name.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc)
                    throw UsageError(arg + " needs a value");
                return argv[++i];
            };
            // Returns at once, so help works without --master, but a bad option standing before it
            // is still reported first.
            if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                return 0;
            } else if (arg == "--master") {
                master = value();
            } else if (arg == "--list") {
                list = value();
            } else if (arg == "--bind") {
                options.bind = value();
            } else if (arg == "--port") {
                long p = -1;
                // The range is tested on the long, before the narrowing to int. 0 passes, as it
                // asks for any free port.
                if (!parseInt(value(), p) || p < 0 || p > 65535)
                    throw UsageError("--port needs a number from 0 to 65535");
                options.port = int(p);
            } else if (arg == "--now") {
                const std::string v = value();
                if (v == "clock")
                    options.clock = true;
                else
                    options.now = parseMoment(v);
            } else if (arg == "--log") {
                options.log = value();
            } else if (arg == "--fault") {
                // Faults are added in command-line order, which matters because the first one that
                // matches a request applies. Only invalid_argument is reworded here; the
                // UsageError for a lacking value is no invalid_argument and goes straight to the
                // outer handler.
                try {
                    options.faults.add(parseFault(value()));
                } catch (const std::invalid_argument& e) {
                    throw UsageError(std::string("--fault: ") + e.what());
                }
            } else if (arg == "--threads") {
                long n = 0;
                if (!parseInt(value(), n) || n < 1 || n > 1000)
                    throw UsageError("--threads needs a number from 1 to 1000");
                options.threads = int(n);
            } else {
                throw UsageError("unknown option " + arg);
            }
        }
        // Tested after the loop so that the options may come in any order. An empty --master value
        // is refused too.
        if (master.empty())
            throw UsageError("--master DIR is required");
    } catch (const UsageError& e) {
        std::cerr << "trendmill-priced: " << e.what() << "\n(trendmill-priced --help explains the options)\n";
        return 2;
    }

    // Signals are taken by one thread that stops the server; every other thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the server and the stopper thread are created, because a new thread
    // inherits the mask of its creator. A thread with these signals unblocked could receive one
    // and end the process by the default action, without stop() being called.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up in the middle of an answer then causes a failed write instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        std::error_code ec;
        if (!options.log.empty()) {
            const auto logDir =
                std::filesystem::weakly_canonical(std::filesystem::absolute(options.log).parent_path(), ec);
            const auto masterDir = std::filesystem::weakly_canonical(std::filesystem::absolute(master), ec);
            // The added slash makes the prefix test respect folder names: a log in /data/master2
            // gives "/data/master2/", which does not start with "/data/master/". A log directly in
            // the master folder gives two equal strings and is refused.
            const std::string l = logDir.string() + "/", m = masterDir.string() + "/";
            if (startsWith(l, m))
                throw std::runtime_error("the request log must not be in the master folder, which is never written");
        }
        // Copied because options is moved into the server on the next line, while the address is
        // still needed for the start message.
        const std::string bindAddress = options.bind;
        PriceServer server(loadMaster(master, list), std::move(options));
        std::string error;
        // Binding comes before the message, so the line shows the real port even with --port 0.
        // The std::endl flushes it, so a program reading through a pipe sees it while the server
        // runs.
        const int port = server.bind(error);
        if (port < 0)
            throw std::runtime_error(error);
        const bool v6 = bindAddress.find(':') != std::string::npos;
        std::cout << "trendmill-priced: serving " << server.master().markets.size() << " markets from "
                  << master.string() << " on http://" << (v6 ? "[" + bindAddress + "]" : bindAddress) << ':' << port
                  << std::endl;

        // Holds the server by reference, so this thread must be joined before the server goes out
        // of scope. sigwait needs the signals blocked, which the mask set above ensures.
        std::thread stopper([&server, stopSignals] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            server.stop();
        });
        server.run();
        // Stopped from elsewhere than a signal: let the signal thread go.
        pthread_kill(stopper.native_handle(), SIGTERM);
        // Destroying a thread that was not joined would end the process. When run() returned
        // without a signal, the SIGTERM sent above wakes the thread, which then calls stop() on a
        // server that is no longer running.
        stopper.join();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "trendmill-priced: " << e.what() << '\n';
        return 1;
    }
}
