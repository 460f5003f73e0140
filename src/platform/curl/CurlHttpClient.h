#pragma once

#include "acquisition/HttpClient.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace trendmill {

// Limits that keep a download from hanging or growing without bound.
struct HttpLimits {
    // Giving up on a connection that is not made in this time.
    long connectTimeoutMs = 15000;
    // A request fails when it receives fewer than `lowSpeedBytes` bytes a second
    // for `lowSpeedSeconds` seconds (a server that stops sending).
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 60;
    // The largest answer body accepted (the biggest history is a few megabytes).
    uint64_t maxBodyBytes = uint64_t(64) << 20;
    long maxRedirects = 10;
};

// The user agent every request names: "Trendmill/<version>".
const char* httpUserAgent();

// Sets up the HTTP library for the whole process; call once at start, before
// any thread makes a client (making a client calls it too, once).
void initHttp();

// The HTTP client on libcurl: one easy handle per client, kept for its
// lifetime so that its requests share one connection, driven through its own
// multi handle so that disconnect() from another thread wakes a waiting
// transfer at once. Only http and https URLs are fetched, also on redirects.
class CurlHttpClient : public HttpClient {
  public:
    explicit CurlHttpClient(HttpLimits limits = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void setProxyServer(const std::string& host) override { m_proxyServer = host; }
    void setProxyPort(uint32_t port) override { m_proxyPort = port; }
    void setProxyUsername(const std::string& name) override { m_proxyUsername = name; }
    void setProxyPassword(const std::string& password) override;
    void setFollowRedirects(bool follow) override { m_followRedirects = follow; }
    void setProgress(Progress progress) override { m_progress = std::move(progress); }
    HttpResponse get(const std::string& url) override;
    void disconnect() override;

  private:
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    bool configure(const std::string& url, std::string& error);

    HttpLimits m_limits;
    void* m_easy = nullptr;  // CURL*
    void* m_multi = nullptr; // CURLM*
    std::atomic<bool> m_closed{false};

    std::string m_proxyServer;
    uint32_t m_proxyPort = 0;
    std::string m_proxyUsername;
    std::string m_proxyPassword;
    bool m_followRedirects = false;
    Progress m_progress;

    // The answer being received.
    std::string m_body;
    bool m_tooLarge = false;
    char m_errorText[256] = {};
};

} // namespace trendmill
