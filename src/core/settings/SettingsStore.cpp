/*
 * Moves the window settings between a SettingsStore and a WindowSettings. Most settings travel
 * packed into 32-bit integers by the encode and decode functions, while the minimum bet and the
 * URL are stored as text. Reading works in stages and returns at the first value that fails, so
 * earlier stages keep their effect; writing stores the same values under the same names.
 */
#include "settings/SettingsStore.h"

#include "common/Text.h"

#include <optional>

namespace trendmill {

namespace {

// A 32-bit integer value; text that is a whole decimal number counts, since
// text-based stores keep every value as text.
std::optional<uint32_t> readInteger(const SettingsStore& store, std::string_view name)
{
    const StoredValue v = store.value(name);
    int64_t n = 0;
    switch (v.kind) {
    case StoredValue::Kind::Integer:
        n = v.integer;
        break;
    case StoredValue::Kind::Text: {
        long parsed = 0;
        if (!parseInt(trim(v.text), parsed))
            return std::nullopt;
        n = parsed;
        break;
    }
    default:
        return std::nullopt;
    }
    // Both signed and unsigned forms are accepted, because the writer casts to int32_t: a packed
    // value with bit 31 set is stored as negative. -1 and 4294967295 both come back as the same 32
    // bits.
    if (n < INT32_MIN || n > int64_t(UINT32_MAX))
        return std::nullopt;
    return uint32_t(n);
}

std::optional<std::string> readText(const SettingsStore& store, std::string_view name)
{
    // Unlike readInteger, this converts nothing: an integer under a text name counts as a failure.
    const StoredValue v = store.value(name);
    if (v.kind != StoredValue::Kind::Text)
        return std::nullopt;
    return v.text;
}

bool present(const SettingsStore& store, std::string_view name)
{
    return store.value(name).kind != StoredValue::Kind::Missing;
}

} // namespace

SettingsReadResult readWindowSettings(const SettingsStore& store, const WindowSettings& start)
{
    namespace n = settingNames;
    SettingsReadResult r;
    r.settings = start;
    if (!store.keyExists())
        return r;
    r.keyFound = true;
    WindowSettings& s = r.settings;

    // All three are read before any is decoded, so if one is missing the settings stay exactly as
    // in `start`.
    auto defaults = readInteger(store, n::defaults);
    auto flags = readInteger(store, n::flags);
    auto xy = readInteger(store, n::xy);
    if (!defaults || !flags || !xy)
        return r;
    decodeDefaults(*defaults, s);
    decodeXy(*xy, s);
    decodeFlags(*flags, s);

    // Absence is tested apart from a failed read: an absent value is skipped and reading goes on,
    // but one of the wrong type stops it.
    if (present(store, n::colours)) {
        auto colours = readInteger(store, n::colours);
        if (!colours)
            return r;
        decodeColours(*colours, s);
    }

    // Once `backtest` is present, the three values after it are required. Each is applied as soon
    // as it is read, so a missing `minbet` still leaves the first two in effect.
    if (present(store, n::backtest)) {
        auto backtest = readInteger(store, n::backtest);
        if (!backtest)
            return r;
        decodeBacktest(*backtest, s);
        auto betOptions = readInteger(store, n::betOptions);
        if (!betOptions)
            return r;
        decodeBetOptions(*betOptions, s);
        auto minBet = readText(store, n::minBet);
        if (!minBet)
            return r;
        s.minBet = *minBet;
        auto betOptions2 = readInteger(store, n::betOptions2);
        if (!betOptions2)
            return r;
        decodeBetOptions2(*betOptions2, s);
    }

    if (present(store, n::url)) {
        auto url = readText(store, n::url);
        if (!url)
            return r;
        s.url = *url;
    }
    // Reached only when no stage failed; the early returns above leave `complete` false with
    // `keyFound` true.
    r.complete = true;
    return r;
}

void writeWindowSettings(SettingsStore& store, const WindowSettings& s, std::string_view defaultUrl)
{
    namespace n = settingNames;
    store.setInteger(n::defaults, int32_t(encodeDefaults(s)));
    // An unset size is written as 0 and comes back as a set size of 0, not as unset.
    store.setInteger(n::xy, int32_t(encodeXy(s.width.value_or(0), s.height.value_or(0))));
    store.setInteger(n::flags, int32_t(encodeFlags(s)));
    store.setInteger(n::colours, int32_t(encodeColours(s)));
    store.setInteger(n::backtest, int32_t(encodeBacktest(s)));
    store.setInteger(n::betOptions, int32_t(encodeBetOptions(s)));
    store.setText(n::minBet, s.minBet);
    store.setInteger(n::betOptions2, int32_t(encodeBetOptions2(s)));
    // An unset URL is removed too, so the next read keeps the one in its `start` settings.
    if (s.url && *s.url != defaultUrl)
        store.setText(n::url, *s.url);
    else
        store.remove(n::url);
}

} // namespace trendmill
