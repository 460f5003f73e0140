#pragma once

#include "acquisition/HttpClient.h"
#include "acquisition/UpdateChannel.h"

#include <memory>
#include <mutex>
#include <set>

namespace trendmill {

class HttpChannel;

// The channels of an update on real HTTP clients: each step that makes a new
// client gets a fresh one from the factory (proxy settings read afresh), and
// cancelAll() disconnects every client in use and every one made after it.
class HttpChannels : public ChannelFactory {
  public:
    HttpChannels(HttpClientFactory factory, UpdateProgress& progress);
    ~HttpChannels() override;

    std::unique_ptr<RequestChannel> openChannel() override;
    void cancelAll() override;

  private:
    friend class HttpChannel;
    void add(HttpChannel* channel);
    void remove(HttpChannel* channel);

    HttpClientFactory m_factory;
    UpdateProgress& m_progress;
    std::mutex m_lock; // guards m_channels, m_cancelled and each channel's current client
    std::set<HttpChannel*> m_channels;
    bool m_cancelled = false;
};

} // namespace trendmill
