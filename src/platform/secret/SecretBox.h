#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trendmill {

// Protects a short secret (the proxy password) so that only this user account
// can turn it back: libsodium's secret box (XSalsa20 and Poly1305) under a
// random key kept in a file that only the user may read (mode 0600), made on
// first use. The protected form is a format byte, a random nonce and the
// sealed text; the secret never appears in it.
class SecretBox {
  public:
    explicit SecretBox(std::filesystem::path keyFile);

    // The protected form; nothing when no key can be read or made.
    std::optional<std::vector<uint8_t>> protect(std::string_view secret) const;
    // The secret again; nothing when the bytes are damaged, were sealed under
    // another key, or the key file is missing or not the user's own.
    std::optional<std::string> unprotect(std::span<const uint8_t> sealed) const;

    const std::filesystem::path& keyFile() const { return m_keyFile; }

  private:
    bool readKey(unsigned char* key) const;
    bool makeKey(unsigned char* key) const;

    std::filesystem::path m_keyFile;
};

} // namespace trendmill
