/*
 * Runs an update's GETs on clients from a factory, so that a cancel from another thread can cut
 * them off. A channel enters itself in its owner's set when built and leaves it when destroyed, so
 * the owner must outlive its channels. The owner's one mutex covers the set, the cancelled flag
 * and the channels' client pointers, but is not held during a download.
 */
#include "acquisition/HttpChannels.h"

#include <algorithm>
#include <climits>

namespace trendmill {

// One thread's requests: its current client, replaced by newClient.
class HttpChannel : public RequestChannel {
  public:
    explicit HttpChannel(HttpChannels& owner) : m_owner(owner) { m_owner.add(this); }
    ~HttpChannel() override
    {
        // This takes the owner's lock itself, so it must finish before the lock is taken below:
        // the mutex is not recursive.
        m_owner.remove(this);
        // Declared before the guard, so it is destroyed after the guard has released the lock.
        std::unique_ptr<HttpClient> old;
        std::lock_guard<std::mutex> hold(m_owner.m_lock);
        old = std::move(m_client);
    }

    void newClient(bool byteProgress, bool followRedirects) override
    {
        std::unique_ptr<HttpClient> client = m_owner.m_factory ? m_owner.m_factory() : nullptr;
        if (client) {
            client->setFollowRedirects(followRedirects);
            if (byteProgress) {
                UpdateProgress& progress = m_owner.m_progress;
                client->setProgress([&progress](uint64_t bytes) {
                    // Byte counts above INT_MAX are capped, not wrapped to a negative number.
                    progress.setProgress(int(std::min<uint64_t>(bytes, uint64_t(INT_MAX))));
                });
            }
        }
        std::unique_ptr<HttpClient> old;
        {
            std::lock_guard<std::mutex> hold(m_owner.m_lock);
            // cancelAll() reaches only the clients held at that moment. Testing the flag under the
            // same lock that installs the client leaves no gap between the two.
            if (client && m_owner.m_cancelled)
                client->disconnect();
            old = std::move(m_client);
            m_client = std::move(client);
        }
        // The old client is destroyed outside the lock; no other thread uses it now.
    }

    Fetched get(const std::string& url) override
    {
        HttpClient* client;
        {
            // Held only to read the flag and the pointer. Kept through the GET, it would make
            // cancelAll() wait for the download it is meant to end.
            std::lock_guard<std::mutex> hold(m_owner.m_lock);
            if (m_owner.m_cancelled)
                return {FetchStatus::Closed, {}};
            client = m_client.get();
        }
        if (!client)
            return {FetchStatus::Failed, {}};
        // Only this thread replaces or destroys the client, so it lives through the GET.
        HttpResponse response = client->get(url);
        switch (response.outcome) {
        case HttpOutcome::Ok:
            return {FetchStatus::Ok, std::move(response.body)};
        case HttpOutcome::ConnectionClosed:
            return {FetchStatus::Closed, {}};
        case HttpOutcome::Failed:
            break;
        }
        return {FetchStatus::Failed, {}};
    }

    // Under the owner's lock.
    void disconnectLocked()
    {
        if (m_client)
            m_client->disconnect();
    }

  private:
    HttpChannels& m_owner;
    std::unique_ptr<HttpClient> m_client; // guarded by the owner's lock
};

HttpChannels::HttpChannels(HttpClientFactory factory, UpdateProgress& progress)
    : m_factory(std::move(factory)), m_progress(progress)
{
}

HttpChannels::~HttpChannels() = default;

std::unique_ptr<RequestChannel> HttpChannels::openChannel()
{
    return std::make_unique<HttpChannel>(*this);
}

void HttpChannels::cancelAll()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_cancelled = true;
    for (HttpChannel* channel : m_channels)
        channel->disconnectLocked();
}

void HttpChannels::add(HttpChannel* channel)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_channels.insert(channel);
}

void HttpChannels::remove(HttpChannel* channel)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_channels.erase(channel);
}

} // namespace trendmill
