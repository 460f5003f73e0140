#pragma once

#include "settings/WindowSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace trendmill {

// One value as the settings store holds it.
struct StoredValue {
    enum class Kind { Missing, Integer, Text, Other };
    Kind kind = Kind::Missing;
    int64_t integer = 0;
    std::string text;
};

// Where the settings are kept between runs: a flat set of named values under
// one key. The window installs one backed by the platform's settings; tests
// use a map.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // False when the key itself does not exist (a first run).
    virtual bool keyExists() const = 0;
    virtual StoredValue value(std::string_view name) const = 0;
    virtual void setInteger(std::string_view name, int32_t v) = 0;
    virtual void setText(std::string_view name, std::string_view v) = 0;
    virtual void remove(std::string_view name) = 0;
};

// The value names.
namespace settingNames {
inline constexpr const char* defaults = "defaults";
inline constexpr const char* flags = "flags";
inline constexpr const char* xy = "xy";
inline constexpr const char* colours = "colours";
inline constexpr const char* backtest = "backtest";
inline constexpr const char* betOptions = "betoptions";
inline constexpr const char* minBet = "minbet";
inline constexpr const char* betOptions2 = "betoptions2";
inline constexpr const char* url = "url";
} // namespace settingNames

// The settings as they stand after reading: the values read replace the
// defaults of `start`, in this order: `defaults`, `flags` and `xy` together;
// `colours` only when present; `backtest` only when present, and then
// `betoptions`, `minbet` and `betoptions2`; `url` only when present. A value
// that is needed but missing, or that has the wrong type, ends the reading
// there: what was read before it stays, the rest keeps its defaults.
struct SettingsReadResult {
    WindowSettings settings;
    bool keyFound = false; // false: nothing was read (first run)
    bool complete = false; // every value that was looked for was read
};
SettingsReadResult readWindowSettings(const SettingsStore& store, const WindowSettings& start = {});

// Writes every value. `url` is written only when it differs from the built-in
// default (and removed when it equals it, so that an old value cannot come back).
void writeWindowSettings(SettingsStore& store, const WindowSettings& s, std::string_view defaultUrl);

} // namespace trendmill
