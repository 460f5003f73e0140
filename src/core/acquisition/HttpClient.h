#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace trendmill {

// How a GET ended.
enum class HttpOutcome {
    // The whole body arrived, with a status below 400 (and, where redirects are
    // not followed, below 300).
    Ok,
    // disconnect() cut the request off: the user cancelled. Callers stop their
    // work at once and change nothing more.
    ConnectionClosed,
    // Anything else: host unknown or unreachable, connection refused, time-out,
    // the server closing the connection before the body was whole, a status of
    // 400 or more, a redirect that was not followed, an answer over the size limit.
    Failed,
};

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::Failed;
    // The HTTP status of the last answer, 0 when none arrived.
    int status = 0;
    // The body, one character per byte. Empty unless the outcome is Ok.
    std::string body;
    // What went wrong, in a few words, for logs and tests. Never holds a password.
    std::string error;

    bool ok() const { return outcome == HttpOutcome::Ok; }
    bool closed() const { return outcome == HttpOutcome::ConnectionClosed; }
};

// The HTTP client every download uses. A client is made for one use and
// destroyed after it; each has its own connection, so clients in different
// threads run side by side. Settings take effect from the next get().
class HttpClient {
  public:
    // Bytes of the current answer's body received so far; called in the
    // downloading thread as data arrives.
    using Progress = std::function<void(uint64_t bytesSoFar)>;

    virtual ~HttpClient() = default;

    // The proxy server to go through; an empty server means none.
    virtual void setProxyServer(const std::string& host) = 0;
    virtual void setProxyPort(uint32_t port) = 0;
    virtual void setProxyUsername(const std::string& name) = 0;
    virtual void setProxyPassword(const std::string& password) = 0;
    // Whether redirects are followed (off: a redirect is a failure).
    virtual void setFollowRedirects(bool follow) = 0;
    virtual void setProgress(Progress progress) = 0;

    // GET of a full URL ("http://host[:port]/path?query").
    virtual HttpResponse get(const std::string& url) = 0;

    // Callable from any thread while another is inside get(): that get() ends
    // promptly with ConnectionClosed. The client stays closed: every later get()
    // ends the same way at once, so a cancel that comes just before a request
    // cannot be missed.
    virtual void disconnect() = 0;
};

// Makes a fresh client, set up as every download needs (the proxy settings read afresh).
using HttpClientFactory = std::function<std::unique_ptr<HttpClient>()>;

} // namespace trendmill
