#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trendmill {

class HttpClient;

// The proxy settings are kept per user under organisation "Brackfern",
// application "Proxy", in four values.
namespace proxyValueNames {
inline constexpr const char* options = "Options";
inline constexpr const char* address = "Address";
inline constexpr const char* username = "Username";
inline constexpr const char* password = "Password";
} // namespace proxyValueNames

// "Options" packs two flags and the port: use + 2 x authorise + 4 x port.
struct ProxyOptions {
    bool useProxy = false;
    bool authorise = false;
    uint32_t port = 0;
};
uint32_t encodeProxyOptions(const ProxyOptions& o);
// The port is read back with an unsigned shift, so the flags never leak into it.
ProxyOptions decodeProxyOptions(uint32_t options);

// The stored proxy settings, read one value at a time. A read gives nothing
// when it fails (a value of another type, settings that cannot be read, a
// password that cannot be unprotected, a missing "Options"); a missing text
// value reads as empty text.
class ProxySettingsSource {
  public:
    virtual ~ProxySettingsSource() = default;
    virtual bool keyExists() const = 0;
    virtual bool hasOptions() const = 0;
    virtual std::optional<uint32_t> options() const = 0;
    virtual std::optional<std::string> address() const = 0;
    virtual std::optional<std::string> username() const = 0;
    // The password itself: unprotected, or a plain stored string as it stands.
    virtual std::optional<std::string> password() const = 0;
};

// Sets up one client from the stored settings: nothing without the key or the
// "Options" value or with bit 0 clear; otherwise the proxy server and port, and
// with bit 1 the user name and password as well. A read that fails stops there:
// the client keeps what was set so far and the download goes ahead.
void applyProxySettings(HttpClient& client, const ProxySettingsSource& settings);

// The port box of the proxy dialog: a whole decimal number from 0 to 65535
// (digits only); nothing otherwise.
std::optional<uint32_t> parseProxyPort(std::string_view text);

// What the proxy dialog's OK does with its boxes: the message to show, or the
// "Options" value to store.
struct ProxyFormCheck {
    std::string error; // "Invalid port number.", "Username missing.", "Password missing."; empty when fine
    uint32_t options = 0;
    bool ok() const { return error.empty(); }
};
// With "Use proxy server" ticked the port must be valid, and with "With
// authorization" also ticked the user name and then the password must not be
// empty. Unticked, nothing is checked and the port box's number is stored as it
// stands (0 when it holds no whole number that fits).
ProxyFormCheck checkProxyForm(bool useProxy, bool authorise, std::string_view portText, std::string_view username,
                              std::string_view password);

} // namespace trendmill
