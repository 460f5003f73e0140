#pragma once

#include "acquisition/HttpClient.h"

#include <memory>

namespace trendmill {

// A fresh HTTP client as every download of the program uses: libcurl, set up
// from the stored proxy settings, which are read afresh for each client.
std::unique_ptr<HttpClient> makeHttpClient();
HttpClientFactory httpClientFactory();

} // namespace trendmill
