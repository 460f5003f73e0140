#pragma once

#include "support/TempDir.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace trendmill::test {

struct ChildOutcome {
    bool exited = false; // ended by itself, with exitCode
    int exitCode = -1;
    bool timedOut = false; // still running at the deadline: it was killed
};

// Runs `body` in a forked copy of the test process and waits for it, at most
// `timeout`. The child ends with body's return value as its exit code; it
// never returns into the test framework. For code that may hang (a reader
// waiting on a FIFO) or that must be cut short (a kill during a save).
ChildOutcome runInChild(const std::function<int()>& body, std::chrono::milliseconds timeout);

// Starts `body` in a forked child, waits `delay` and kills it with SIGKILL
// (if it has not ended by then), then reaps it. True when the kill landed
// before the child ended by itself.
bool killChildAfter(const std::function<int()>& body, std::chrono::microseconds delay);

// A program a test starts; its standard output goes to a file, its standard
// error to the test's. Stopped (SIGTERM, then SIGKILL) when the object goes.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // The first line of the output that holds `text`, waiting for it up to
    // `timeout`; nothing when the program ends or the time runs out first.
    std::optional<std::string> waitForLine(const std::string& text,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::string output() const;
    // Stops the program; its exit status, or -1 when a signal ended it.
    int stop();

  private:
    TempDir m_dir;
    pid_t m_pid = -1;
    int m_status = 0;
};

// A loopback port that was free a moment ago.
int freeLoopbackPort();

} // namespace trendmill::test
