/*
 * Runs a function in a forked child and reports how the child ended, either polling up to a
 * deadline or killing it after a delay. Both paths reap the child, so no zombie is left behind.
 */
#include "support/ChildProcess.h"

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace trendmill::test {

namespace {

pid_t startChild(const std::function<int()>& body)
{
    // The child leaves through _exit, so exit handlers and stdio buffers inherited from the parent
    // do not run or flush twice. A body that throws ends with 111.
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 111;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    return pid;
}

} // namespace

ChildOutcome runInChild(const std::function<int()>& body, std::chrono::milliseconds timeout)
{
    ChildOutcome out;
    const pid_t pid = startChild(body);
    if (pid < 0)
        return out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            out.timedOut = true;
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    out.exited = WIFEXITED(status);
    out.exitCode = out.exited ? WEXITSTATUS(status) : -1;
    return out;
}

bool killChildAfter(const std::function<int()>& body, std::chrono::microseconds delay)
{
    const pid_t pid = startChild(body);
    if (pid < 0)
        return false;
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // False if the child exited before the signal.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace trendmill::test
