#pragma once

#include "support/StartedProgram.h"
#include "support/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace trendmill::test {

// The reference price server (trendmill-priced) on a master folder, started on
// a free loopback port and stopped when the object goes. Every request it
// answers is in its log.
class PricedServer {
  public:
    explicit PricedServer(const std::filesystem::path& master, const std::vector<std::string>& extraArgs = {});

    int port() const { return m_port; }
    // "127.0.0.1:PORT", as markets lists name it.
    std::string hostPort() const { return "127.0.0.1:" + std::to_string(m_port); }
    // "http://127.0.0.1:PORT" followed by a path and query.
    std::string url(const std::string& target) const { return "http://" + hostPort() + target; }
    // The request log: one line per request (time, path and query, status, bytes).
    std::vector<std::string> log() const;
    // The path and query of every request logged, in order.
    std::vector<std::string> targets() const;
    StartedProgram& process() { return *m_process; }

  private:
    TempDir m_dir;
    std::unique_ptr<StartedProgram> m_process;
    int m_port = -1;
};

// The markets list text we ship (data/indices.txt, lines ended by CR LF) with
// its hosts on `hostPort` in place of 127.0.0.1:8431.
std::string shippedMarketsListText(const std::string& hostPort);
// Writes a markets list file (length and zlib stream) for a text.
void writeMarketsListFile(const std::filesystem::path& file, const std::string& text);

} // namespace trendmill::test
