#pragma once

#include "acquisition/ProxySettings.h"

#include <QSettings>

#include <filesystem>
#include <string>

namespace trendmill {

// The proxy settings as stored for the user: QSettings of organisation
// "Brackfern", application "Proxy", with the values "Options" (a 32-bit
// integer), "Address" and "Username" (text) and "Password" (binary: the
// password protected by a SecretBox whose key file lies beside the settings;
// a plain text "Password" is read as it stands). Each object reads afresh.
class ProxySettingsStore : public ProxySettingsSource {
  public:
    ProxySettingsStore();

    bool keyExists() const override;
    bool hasOptions() const override;
    std::optional<uint32_t> options() const override;
    std::optional<std::string> address() const override;
    std::optional<std::string> username() const override;
    std::optional<std::string> password() const override;

    // Writes "Address", "Options", "Username" and "Password", in that order.
    // The password is stored protected only: when it cannot be protected, no
    // password is stored. Failures are not reported.
    void write(const std::string& address, uint32_t options, const std::string& username, const std::string& password);

    // The key file that protects the password: "Proxy.key" beside the settings file.
    std::filesystem::path keyFile() const;

  private:
    std::optional<std::string> text(const char* name) const;
    mutable QSettings m_settings;
};

} // namespace trendmill
