#pragma once

#include "support/TempDir.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace trendmill::test {

// A program a test starts; its standard output goes to a file, its standard
// error to the test's. Stopped (SIGTERM, then SIGKILL) when the object goes.
class StartedProgram {
  public:
    StartedProgram(const std::string& program, const std::vector<std::string>& args);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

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
