/*
 * Turns stored proxy settings into calls on a download client, and the proxy dialog's boxes into
 * the one number that is stored. Both directions share a single packing of two flags and a port,
 * so encodeProxyOptions and decodeProxyOptions must change together. Port text goes through one
 * digit parser, with a limit chosen by the caller.
 */
#include "acquisition/ProxySettings.h"

#include "acquisition/HttpClient.h"

#include <charconv>

namespace trendmill {

namespace {

// The largest port the 30 bits of "Options" above the flags can hold.
constexpr uint32_t kMaxStoredPort = 0x3FFFFFFF;

std::optional<uint32_t> parseDigits(std::string_view text, uint32_t max)
{
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    // Read into 64 bits, so that "4294967296" is turned down by the limit instead of wrapping to
    // 0; a number too long even for 64 bits comes back from from_chars as an error.
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > max)
        return std::nullopt;
    return uint32_t(value);
}

} // namespace

uint32_t encodeProxyOptions(const ProxyOptions& o)
{
    // With both flags set and port 8080 this gives 1 + 2 + 32320 = 32323. The mask keeps the 30
    // port bits that still fit after the multiplication by 4.
    return (o.useProxy ? 1u : 0u) + (o.authorise ? 2u : 0u) + 4u * (o.port & kMaxStoredPort);
}

ProxyOptions decodeProxyOptions(uint32_t options)
{
    return {(options & 1u) != 0, (options & 2u) != 0, options >> 2};
}

void applyProxySettings(HttpClient& client, const ProxySettingsSource& settings)
{
    if (!settings.keyExists() || !settings.hasOptions())
        return;
    const std::optional<uint32_t> stored = settings.options();
    if (!stored)
        return;
    const ProxyOptions o = decodeProxyOptions(*stored);
    if (!o.useProxy)
        return;
    const std::optional<std::string> address = settings.address();
    if (!address)
        return;
    client.setProxyServer(*address);
    client.setProxyPort(o.port);
    if (!o.authorise)
        return;
    const std::optional<std::string> username = settings.username();
    if (!username)
        return;
    client.setProxyUsername(*username);
    const std::optional<std::string> password = settings.password();
    if (!password)
        return;
    client.setProxyPassword(*password);
}

std::optional<uint32_t> parseProxyPort(std::string_view text)
{
    return parseDigits(text, 65535);
}

ProxyFormCheck checkProxyForm(bool useProxy, bool authorise, std::string_view portText, std::string_view username,
                              std::string_view password)
{
    ProxyFormCheck r;
    uint32_t port = 0;
    if (useProxy) {
        const std::optional<uint32_t> p = parseProxyPort(portText);
        if (!p) {
            r.error = "Invalid port number.";
            return r;
        }
        port = *p;
        if (authorise) {
            if (username.empty()) {
                r.error = "Username missing.";
                return r;
            }
            if (password.empty()) {
                r.error = "Password missing.";
                return r;
            }
        }
    } else {
        // "70000" is kept here, though it is refused when the proxy is in use, because the limit
        // is the storage width and not the port range.
        port = parseDigits(portText, kMaxStoredPort).value_or(0);
    }
    r.options = encodeProxyOptions({useProxy, authorise, port});
    return r;
}

} // namespace trendmill
