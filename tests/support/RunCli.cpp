/*
 * Runs the command line program through the shell with both output streams sent to temporary
 * files, then returns their contents with the exit code. The suite fixture uses the same call to
 * build one sample folder that its tests read.
 */
#include "support/RunCli.h"

#include "support/TempDir.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace trendmill::test {

static std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

CliRun runCli(const std::string& args)
{
    TempDir tmp;
    std::string cmd =
        std::string(TRENDMILL_CLI) + " " + args + " >" + (tmp / "out").string() + " 2>" + (tmp / "err").string();
    int status = std::system(cmd.c_str());
    CliRun r;
    // A status that is not a normal exit becomes -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(tmp / "out");
    r.err = slurp(tmp / "err");
    return r;
}

std::vector<std::string> outputLines(const std::string& out)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        lines.push_back(out.substr(start, end - start));
        // Blank lines inside the text are kept: "a\n\nb\n" gives "a", "" and "b".
        start = end + 1;
    }
    return lines;
}

TempDir* SampleFolderTest::s_dir = nullptr;

void SampleFolderTest::SetUpTestSuite()
{
    s_dir = new TempDir;
    CliRun r = runCli("sample --out " + s_dir->path().string() + " --seed 7");
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

void SampleFolderTest::TearDownTestSuite()
{
    delete s_dir;
    s_dir = nullptr;
}

std::string SampleFolderTest::data()
{
    // The trailing space lets callers append further arguments directly.
    return "--data " + s_dir->path().string() + " ";
}

} // namespace trendmill::test
