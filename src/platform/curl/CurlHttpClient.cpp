/*
 * Fetches one address at a time over HTTP with libcurl and keeps the answer in memory up to a size
 * limit. get() configures the easy handle anew, drives it through the multi handle and collects
 * the body in onBody(), which curl calls from within curl_multi_perform(). The multi interface is
 * used because its wait can be interrupted: disconnect() sets m_closed and wakes the loop. Body,
 * error text and size flag are members shared by these steps, so calls of get() must not overlap.
 */
#include "platform/curl/CurlHttpClient.h"

#include <curl/curl.h>
#include <mutex>
#include <string.h>

#ifndef TRENDMILL_VERSION
#define TRENDMILL_VERSION "0"
#endif

namespace trendmill {

namespace {

static_assert(sizeof(char[256]) >= CURL_ERROR_SIZE, "the error buffer holds a curl message");

CURL* easy(void* p)
{
    return static_cast<CURL*>(p);
}

CURLM* multi(void* p)
{
    return static_cast<CURLM*>(p);
}

// explicit_bzero() is used because a compiler may drop a plain memset() on memory that is not read
// again. It has to run before clear(), which sets the size to 0.
void wipe(std::string& secret)
{
    if (!secret.empty())
        explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

} // namespace

const char* httpUserAgent()
{
    return "Trendmill/" TRENDMILL_VERSION;
}

void initHttp()
{
    // Each client calls this too, so the global setup is guarded to run once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttpClient::CurlHttpClient(HttpLimits limits) : m_limits(limits)
{
    initHttp();
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient()
{
    // get() takes the easy handle out of the multi handle before it returns, so the two can be
    // freed separately.
    if (m_multi)
        curl_multi_cleanup(multi(m_multi));
    if (m_easy)
        curl_easy_cleanup(easy(m_easy));
    wipe(m_proxyPassword);
}

void CurlHttpClient::setProxyPassword(const std::string& password)
{
    wipe(m_proxyPassword);
    m_proxyPassword = password;
}

void CurlHttpClient::disconnect()
{
    // Set before the wakeup, so that the loop in get() finds it when the poll returns. A wakeup
    // sent while nothing is polling makes the next poll return at once.
    m_closed = true;
    if (m_multi)
        curl_multi_wakeup(multi(m_multi));
}

size_t CurlHttpClient::onBody(char* data, size_t size, size_t count, void* self)
{
    auto* c = static_cast<CurlHttpClient*>(self);
    const size_t n = size * count;
    // Returning fewer bytes than were offered makes curl abort the transfer with a write error.
    if (c->m_closed)
        return 0;
    // Catches bodies whose length was not announced. A body of exactly maxBodyBytes still fits.
    if (c->m_body.size() + n > c->m_limits.maxBodyBytes) {
        c->m_tooLarge = true;
        return 0;
    }
    c->m_body.append(data, n);
    if (c->m_progress)
        c->m_progress(c->m_body.size());
    return n;
}

bool CurlHttpClient::configure(const std::string& url, std::string& error)
{
    CURL* e = easy(m_easy);
    // Clears the options of the previous request, so each one needed has to be set again below.
    curl_easy_reset(e);
    bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
    // The two lists hold the request and its redirects to http and https. If curl rejects an
    // option, the request is given up instead of running without that limit.
    ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!ok) {
        error = "not an http or https address";
        return false;
    }
    // Keeps curl from using signals for its timeouts, which is needed in a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, httpUserAgent());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, m_followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, m_limits.maxRedirects);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, m_limits.connectTimeoutMs);
    // A transfer slower than this for lowSpeedSeconds is aborted. There is no limit on the total
    // time, so a large but steady download can finish.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, m_limits.lowSpeedBytes);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, m_limits.lowSpeedSeconds);
    // Refuses an answer whose announced length is too large before its body is read.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_limits.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlHttpClient::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    // curl keeps this pointer and writes to it during the transfer, so the buffer must outlive it.
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_errorText);

    // Only the stored settings decide about a proxy: an empty server means a
    // direct connection, whatever the environment says.
    curl_easy_setopt(e, CURLOPT_PROXY, m_proxyServer.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    if (!m_proxyServer.empty()) {
        if (m_proxyPort > 65535) {
            error = "the proxy port is out of range";
            return false;
        }
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(e, CURLOPT_PROXYPORT, long(m_proxyPort));
        if (!m_proxyUsername.empty() || !m_proxyPassword.empty()) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, m_proxyUsername.c_str());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, m_proxyPassword.c_str());
            curl_easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
        }
    }
    return true;
}

HttpResponse CurlHttpClient::get(const std::string& url)
{
    HttpResponse r;
    if (m_closed || !m_easy || !m_multi) {
        r.outcome = m_closed ? HttpOutcome::ConnectionClosed : HttpOutcome::Failed;
        r.error = m_closed ? "connection closed" : "the HTTP library could not be set up";
        return r;
    }
    m_body.clear();
    m_tooLarge = false;
    // curl may fail without writing a message, and an old one would then be reported.
    m_errorText[0] = 0;
    if (!configure(url, r.error))
        return r;

    CURL* e = easy(m_easy);
    CURLM* m = multi(m_multi);
    curl_multi_add_handle(m, e);
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done && !m_closed) {
        int running = 0;
        if (curl_multi_perform(m, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(m, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
                // Copied out at once, because removing the handle invalidates the message.
                result = msg->data.result;
                done = true;
            }
        }
        // Waits up to a second, less when the sockets have work or disconnect() wakes it.
        if (!done && !m_closed)
            curl_multi_poll(m, nullptr, 0, 1000, nullptr);
    }
    // Taking the handle out in the middle of a transfer closes its connection.
    curl_multi_remove_handle(m, e);

    long status = 0;
    // Stays 0 when no response arrived.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    r.status = int(status);
    // Tested first, because a transfer aborted by onBody() would otherwise be reported as a write
    // error.
    if (m_closed) {
        r.outcome = HttpOutcome::ConnectionClosed;
        r.error = "connection closed";
    } else if (result != CURLE_OK) {
        // An abort in onBody() arrives as a write error, so m_tooLarge is what tells the real
        // cause.
        r.error = m_tooLarge || result == CURLE_FILESIZE_EXCEEDED
                      ? "the answer is larger than " + std::to_string(m_limits.maxBodyBytes) + " bytes"
                  : m_errorText[0] ? std::string(m_errorText)
                                   : std::string(curl_easy_strerror(result));
    } else if (status >= 400) {
        r.error = "HTTP status " + std::to_string(status);
    } else if (status >= 300) {
        // Reached, for example, by a 302 when redirects are not followed.
        r.error = "HTTP status " + std::to_string(status) + ": redirected";
    } else {
        r.outcome = HttpOutcome::Ok;
        r.body = std::move(m_body);
    }
    // Drops a partial body after a failure and gives the moved-from string a known state.
    m_body.clear();
    return r;
}

} // namespace trendmill
