#pragma once

#include "Answers.h"
#include "Faults.h"
#include "Master.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace trendmill::priced {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8431; // 0: any free port
    // The moment answers are given for; nothing: the last day of the master
    // after every market has closed.
    std::optional<Moment> now;
    // Read the machine's local clock at every request instead.
    bool clock = false;
    std::filesystem::path log; // empty: no request log
    FaultList faults;
    int threads = 32;
};

// The reference price server: answers the program's requests from a master
// folder, as the markets list it serves lays them out.
class PriceServer {
  public:
    PriceServer(Master master, ServerOptions options);
    ~PriceServer();
    PriceServer(const PriceServer&) = delete;
    PriceServer& operator=(const PriceServer&) = delete;

    // Binds the address and port; the port bound, or -1 (the reason in `error`).
    int bind(std::string& error);
    // Serves until stop() is called (from another thread).
    void run();
    void stop();

    const Master& master() const { return m_master; }
    Moment now() const;

  private:
    struct Answer;
    void handle(const httplib::Request& req, httplib::Response& res);
    Answer answer(const httplib::Request& req);
    void deliver(const httplib::Request& req, httplib::Response& res, Answer a);
    void logRequest(const httplib::Request& req, const httplib::Response& res);
    // Sleeps up to `ms`; false when the server is stopping.
    bool pause(long ms);

    Master m_master;
    ServerOptions m_options;
    std::unique_ptr<httplib::Server> m_server;
    std::atomic<bool> m_stopping{false};
    std::mutex m_logMutex;
    std::FILE* m_log = nullptr;
};

} // namespace trendmill::priced
