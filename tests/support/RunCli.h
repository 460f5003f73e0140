#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trendmill::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built trendmill-cli with the given arguments (already shell-quoted
// where needed) and collects its output and exit code.
CliRun runCli(const std::string& args);

// Output split at line ends, without the empty piece after the last one.
std::vector<std::string> outputLines(const std::string& out);

// Tests of commands that read one sample data folder, made once for the suite
// (seed 7) and shared by its tests: they must not change it.
class SampleFolderTest : public testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // "--data <folder> "
    static std::string data();
    static const TempDir& sampleFolder() { return *s_dir; }

  private:
    static TempDir* s_dir;
};

} // namespace trendmill::test
