/*
 * Checks how proxy settings are packed into one number, applied to an HTTP client and validated
 * from a form. Use and authorisation take the two lowest bits and the port the bits above them, so
 * the tests write expected values as flags plus four times the port. Applying reads from a
 * ProxySettingsSource, here a table whose values can be made unreadable one by one. The form check
 * yields either an error text or the packed number.
 */
#include "acquisition/ProxySettings.h"

#include "support/ScriptedHttp.h"

#include <gtest/gtest.h>

namespace trendmill {
namespace {

using test::ScriptedHttp;
using test::ScriptedHttpClient;

// Stored proxy settings as a table: a value that is nothing fails to read.
struct TableSource : ProxySettingsSource {
    bool key = true;
    bool hasOpts = true;
    std::optional<uint32_t> opts;
    std::optional<std::string> addr = "127.0.0.1";
    std::optional<std::string> user = "ann";
    std::optional<std::string> pass = "s3cret";

    bool keyExists() const override { return key; }
    bool hasOptions() const override { return hasOpts; }
    std::optional<uint32_t> options() const override { return opts; }
    std::optional<std::string> address() const override { return addr; }
    std::optional<std::string> username() const override { return user; }
    std::optional<std::string> password() const override { return pass; }
};

TEST(ProxySettings, OptionsPackFlagsAndPort)
{
    // Use alone sets bit 0, giving 1 + 32320 = 32321; authorisation adds bit 1, giving 32323.
    EXPECT_EQ(encodeProxyOptions({true, false, 8080}), 1u + 4u * 8080);
    EXPECT_EQ(encodeProxyOptions({true, true, 8080}), 3u + 4u * 8080);
    // 3 + 4 * 65535 is 262143: the low two bits give both flags, and shifting right by two gives
    // back 65535.
    const ProxyOptions o = decodeProxyOptions(3u + 4u * 65535);
    EXPECT_TRUE(o.useProxy);
    EXPECT_TRUE(o.authorise);
    EXPECT_EQ(o.port, 65535u);
    // An unsigned shift: the top bit of a negative 32-bit value is part of the port.
    EXPECT_EQ(decodeProxyOptions(0xFFFFFFFFu).port, 0x3FFFFFFFu);
}

TEST(ProxySettings, ApplyFollowsTheStoredValues)
{
    struct Case {
        const char* name;
        TableSource source;
        std::string server;
        uint32_t port;
        std::string user;
        std::string pass;
    };
    // Starts from a working proxy on port 8080 without authorisation and lets the case change what
    // it is about, so each row shows just its difference.
    auto with = [](auto change) {
        TableSource s;
        s.opts = 1 + 4 * 8080;
        change(s);
        return s;
    };
    // A missing or unreadable Options value, or a clear bit 0, leaves the client without a proxy
    // even though an address is stored. Credentials are read in order: without a user name the
    // password is not applied either, while a missing password still leaves the user name in
    // place.
    const Case cases[] = {
        {"proxy without authorisation", with([](TableSource&) {}), "127.0.0.1", 8080, "", ""},
        {"proxy with authorisation", with([](TableSource& s) { s.opts = 3 + 4 * 8080; }), "127.0.0.1", 8080, "ann",
         "s3cret"},
        {"bit 0 clear with an address", with([](TableSource& s) { s.opts = 2 + 4 * 8080; }), "", 0, "", ""},
        {"no key", with([](TableSource& s) { s.key = false; }), "", 0, "", ""},
        {"no Options value", with([](TableSource& s) { s.hasOpts = false; }), "", 0, "", ""},
        {"Options unreadable", with([](TableSource& s) { s.opts.reset(); }), "", 0, "", ""},
        {"user name unreadable", with([](TableSource& s) { s.opts = 3 + 4 * 3128, s.user.reset(); }), "127.0.0.1", 3128,
         "", ""},
        {"password unreadable", with([](TableSource& s) { s.opts = 3 + 4 * 3128, s.pass.reset(); }), "127.0.0.1", 3128,
         "ann", ""},
    };
    ScriptedHttp script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so that settings from an earlier row cannot pass for this
        // row's result.
        ScriptedHttpClient client(script, 1);
        applyProxySettings(client, c.source);
        EXPECT_EQ(client.settings().proxyServer, c.server);
        EXPECT_EQ(client.settings().proxyPort, c.port);
        EXPECT_EQ(client.settings().proxyUsername, c.user);
        EXPECT_EQ(client.settings().proxyPassword, c.pass);
    }
}

TEST(ProxySettings, FormChecksPortAndCredentialsOnlyWhenTicked)
{
    struct Case {
        bool use, auth;
        const char *port, *user, *pass;
        const char* error;
        uint32_t options;
    };
    // The port must be plain digits from 0 to 65535, so a sign, a space or a trailing letter is
    // refused. Checks run in the order port, user name, password, and the first failure is the one
    // reported: "80a" with empty credentials gives the port error. Text that is no plain number is
    // stored as 0 when the proxy is unticked, while 65536 is kept and packs to 262144.
    const Case cases[] = {
        {true, false, "65535", "", "", "", 1 + 4 * 65535},
        {true, false, "0", "", "", "", 1},
        {true, false, "65536", "", "", "Invalid port number.", 0},
        {true, false, "-1", "", "", "Invalid port number.", 0},
        {true, false, "80a", "", "", "Invalid port number.", 0},
        {true, false, "", "", "", "Invalid port number.", 0},
        {true, false, " 80", "", "", "Invalid port number.", 0},
        {true, false, "+80", "", "", "Invalid port number.", 0},
        {true, true, "80a", "", "", "Invalid port number.", 0},
        {true, true, "8080", "", "", "Username missing.", 0},
        {true, true, "8080", "", "pw", "Username missing.", 0},
        {true, true, "8080", "ann", "", "Password missing.", 0},
        {true, true, "8080", "ann", "pw", "", 3 + 4 * 8080},
        // Unticked: nothing is checked, the port box's number is stored as it stands.
        {false, false, "65536", "", "", "", 4 * 65536},
        {false, false, "80a", "", "", "", 0},
        {false, false, "-1", "", "", "", 0},
        {false, false, "", "", "", "", 0},
        {false, false, "3128", "ann", "", "", 4 * 3128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " use " + std::to_string(c.use) + " auth " + std::to_string(c.auth));
        const ProxyFormCheck r = checkProxyForm(c.use, c.auth, c.port, c.user, c.pass);
        EXPECT_EQ(r.error, c.error);
        // The packed number is compared for accepted forms only; the 0 in the rejected rows is a
        // filler.
        if (r.ok()) {
            EXPECT_EQ(r.options, c.options);
        }
    }
}

} // namespace
} // namespace trendmill
