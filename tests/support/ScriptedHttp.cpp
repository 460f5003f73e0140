/*
 * Answers HTTP requests from a table keyed by URL, then from a fallback function, and otherwise
 * with an error. Clients made here share one script and its mutex, while each keeps its own
 * settings, which are copied into the request log on every get.
 */
#include "support/ScriptedHttp.h"

namespace trendmill::test {

void ScriptedHttp::answer(const std::string& url, std::string body)
{
    std::lock_guard lock(m_mutex);
    HttpResponse r;
    r.outcome = HttpOutcome::Ok;
    r.status = 200;
    r.body = std::move(body);
    // A later script entry for the same URL replaces the earlier one, whichever method set it.
    m_answers[url] = std::move(r);
}

void ScriptedHttp::fail(const std::string& url, int status)
{
    std::lock_guard lock(m_mutex);
    HttpResponse r;
    r.outcome = HttpOutcome::Failed;
    r.status = status;
    r.error = status ? "HTTP status " + std::to_string(status) : "could not connect";
    m_answers[url] = std::move(r);
}

void ScriptedHttp::closeOn(const std::string& url)
{
    std::lock_guard lock(m_mutex);
    HttpResponse r;
    r.outcome = HttpOutcome::ConnectionClosed;
    r.error = "connection closed";
    m_answers[url] = std::move(r);
}

void ScriptedHttp::answerWith(std::function<HttpResponse(const std::string&)> fn)
{
    std::lock_guard lock(m_mutex);
    m_fallback = std::move(fn);
}

std::unique_ptr<HttpClient> ScriptedHttp::makeClient()
{
    std::lock_guard lock(m_mutex);
    return std::make_unique<ScriptedHttpClient>(*this, ++m_clients);
}

HttpClientFactory ScriptedHttp::factory()
{
    // The factory holds a plain pointer to this script, so the script must outlive it and its
    // clients.
    return [this] { return makeClient(); };
}

std::vector<ScriptedHttp::Request> ScriptedHttp::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::string> ScriptedHttp::urls() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const Request& r : m_requests)
        out.push_back(r.url);
    return out;
}

int ScriptedHttp::clientsMade() const
{
    std::lock_guard lock(m_mutex);
    return m_clients;
}

HttpResponse ScriptedHttp::respond(const Request& r)
{
    // Copied under the lock but called after its release, so the function may take its time or
    // call back into this script without deadlock.
    std::function<HttpResponse(const std::string&)> fallback;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(r);
        auto it = m_answers.find(r.url);
        if (it != m_answers.end())
            return it->second;
        fallback = m_fallback;
    }
    if (fallback)
        return fallback(r.url);
    HttpResponse none;
    none.error = "no answer scripted for " + r.url;
    return none;
}

HttpResponse ScriptedHttpClient::get(const std::string& url)
{
    ScriptedHttp::Request r = m_settings;
    r.url = url;
    r.client = m_number;
    // Once disconnected, a client stays closed, and its later requests are not recorded.
    if (m_closed) {
        HttpResponse closed;
        closed.outcome = HttpOutcome::ConnectionClosed;
        closed.error = "connection closed";
        return closed;
    }
    HttpResponse response = m_script.respond(r);
    // Progress is reported once, with the full body size, and only for a successful response.
    if (response.ok() && m_progress)
        m_progress(response.body.size());
    return response;
}

} // namespace trendmill::test
