/*
 * Runs a program as a child process with its standard output going to a file in a temporary
 * folder, which the caller reads or polls while the program runs. m_pid is positive only while the
 * child has not been reaped. Whichever of running() and stop() reaps it keeps the status in
 * m_status and sets m_pid to -1, so the pid is not signalled or waited for again.
 */
#include "support/StartedProgram.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace trendmill::test {

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& args)
{
    const std::string out = (m_dir / "stdout").string();
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // The pointers refer to the strings in argv, so argv must not change from here on; execvp
    // needs the null entry at the end.
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::close(fd);
        }
        const int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0)
            ::dup2(in, 0);
        ::execvp(cargv[0], cargv.data());
        ::_exit(127);
    }
}

StartedProgram::~StartedProgram()
{
    stop();
}

bool StartedProgram::running()
{
    if (m_pid <= 0)
        return false;
    if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

std::string StartedProgram::output() const
{
    std::ifstream in(m_dir / "stdout", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<std::string> StartedProgram::waitForLine(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::istringstream lines(output());
        for (std::string line; std::getline(lines, line);)
            if (line.find(text) != std::string::npos)
                return line;
        if (!running() || std::chrono::steady_clock::now() > until)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int StartedProgram::stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        // 500 rounds of 10 ms give the program about 5 seconds to end before SIGKILL.
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &m_status, 0);
            m_pid = -1;
        }
    }
    // A second call comes straight here and answers from the stored status.
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

} // namespace trendmill::test
