/*
 * Makes libcurl clients that already carry the stored proxy settings; the factory runs that setup
 * again on every call.
 */
#include "app/acquisition/HttpClients.h"

#include "app/acquisition/ProxySettingsStore.h"
#include "platform/curl/CurlHttpClient.h"

namespace trendmill {

std::unique_ptr<HttpClient> makeHttpClient()
{
    auto client = std::make_unique<CurlHttpClient>();
    applyProxySettings(*client, ProxySettingsStore());
    return client;
}

HttpClientFactory httpClientFactory()
{
    return [] { return makeHttpClient(); };
}

} // namespace trendmill
