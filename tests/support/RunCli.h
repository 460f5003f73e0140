#pragma once

#include <string>

namespace trendmill::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built trendmill-cli with the given arguments (already shell-quoted
// where needed) and collects its output and exit code.
CliRun runCli(const std::string& args);

} // namespace trendmill::test
