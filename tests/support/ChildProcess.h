#pragma once

#include <chrono>
#include <functional>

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

} // namespace trendmill::test
