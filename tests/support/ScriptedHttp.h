#pragma once

#include "acquisition/HttpClient.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace trendmill::test {

// A scripted stand-in for the HTTP client in core tests: answers by URL from a
// script shared by every client it makes (so a factory can hand out several,
// one per worker thread), and records what was asked and how each client was
// set up. A URL without an answer fails as an unreachable host would.
class ScriptedHttp {
  public:
    // One request as a client made it, with the client's settings at the time.
    struct Request {
        std::string url;
        int client = 0; // the number of the client, from 1 in the order made
        bool followRedirects = false;
        std::string proxyServer;
        uint32_t proxyPort = 0;
        std::string proxyUsername;
        std::string proxyPassword;
    };

    // The body for a URL (status 200).
    void answer(const std::string& url, std::string body);
    // A failure for a URL (status 0 for a connection failure, or an HTTP status >= 400).
    void fail(const std::string& url, int status = 0);
    // The URL ends as a cancelled request does (as if disconnect() was called during it).
    void closeOn(const std::string& url);
    // Computes the answer of any URL without a scripted one; runs in the requesting thread.
    void answerWith(std::function<HttpResponse(const std::string& url)> fn);

    // A new client on this script.
    std::unique_ptr<HttpClient> makeClient();
    HttpClientFactory factory();

    std::vector<Request> requests() const;
    std::vector<std::string> urls() const;
    int clientsMade() const;

  private:
    friend class ScriptedHttpClient;
    HttpResponse respond(const Request& r);

    mutable std::mutex m_mutex;
    std::map<std::string, HttpResponse> m_answers;
    std::function<HttpResponse(const std::string&)> m_fallback;
    std::vector<Request> m_requests;
    int m_clients = 0;
};

// A client of a ScriptedHttp; also usable alone to see what applyProxySettings set.
class ScriptedHttpClient : public HttpClient {
  public:
    ScriptedHttpClient(ScriptedHttp& script, int number) : m_script(script), m_number(number) {}

    void setProxyServer(const std::string& host) override { m_settings.proxyServer = host; }
    void setProxyPort(uint32_t port) override { m_settings.proxyPort = port; }
    void setProxyUsername(const std::string& name) override { m_settings.proxyUsername = name; }
    void setProxyPassword(const std::string& password) override { m_settings.proxyPassword = password; }
    void setFollowRedirects(bool follow) override { m_settings.followRedirects = follow; }
    void setProgress(Progress progress) override { m_progress = std::move(progress); }
    HttpResponse get(const std::string& url) override;
    void disconnect() override { m_closed = true; }

    // The settings as they stand (url empty).
    const ScriptedHttp::Request& settings() const { return m_settings; }

  private:
    ScriptedHttp& m_script;
    int m_number;
    ScriptedHttp::Request m_settings;
    Progress m_progress;
    std::atomic<bool> m_closed{false};
};

} // namespace trendmill::test
