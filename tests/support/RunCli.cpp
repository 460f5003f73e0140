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
    std::string cmd = std::string(TRENDMILL_CLI) + " " + args + " >" + (tmp / "out").string() + " 2>" +
                      (tmp / "err").string();
    int status = std::system(cmd.c_str());
    CliRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(tmp / "out");
    r.err = slurp(tmp / "err");
    return r;
}

} // namespace trendmill::test
