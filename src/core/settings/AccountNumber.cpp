/*
 * Makes and checks account numbers, and reads or sets one in the text of a settings file. Both
 * text functions walk the lines while tracking whether they are inside [General], so an account
 * line in another section is neither read nor replaced.
 */
#include "settings/AccountNumber.h"

#include "common/Text.h"

#include <random>

namespace trendmill {

std::string makeAccountNumber()
{
    std::random_device device;
    std::uniform_int_distribution<long> digits(100000000L, 999999999L);
    return std::to_string(digits(device));
}

bool isAccountNumber(std::string_view text)
{
    // The length is limited as well as the digits, so empty text is refused before the loop could
    // accept it.
    if (text.empty() || text.size() > 18)
        return false;
    for (char ch : text)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}

namespace {

// Drops one '\r', so files with Windows line ends compare equal. The result points into the
// caller's line and must not outlive it.
std::string_view stripLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

std::optional<std::string> accountInSettingsText(std::string_view text)
{
    bool general = false;
    for (const std::string& raw : split(text, '\n')) {
        const std::string_view line = stripLine(raw);
        if (startsWith(line, "[")) {
            general = line == "[General]";
            continue;
        }
        if (general && startsWith(line, "account=")) {
            std::string value = trim(line.substr(8));
            // The size test keeps a single quote character from counting as both opening and
            // closing quote.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // A value that is not a number does not end the search; a later account line in
            // [General] may still supply one.
            if (isAccountNumber(value))
                return value;
        }
    }
    return std::nullopt;
}

std::string settingsTextWithAccount(std::string_view text, const std::string& account)
{
    std::vector<std::string> lines = split(text, '\n');
    // Text ending in a line break leaves an empty last piece, which would otherwise come out as an
    // extra blank line.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    std::string out;
    bool done = false, general = false;
    for (const std::string& raw : lines) {
        const std::string_view line = stripLine(raw);
        if (startsWith(line, "[")) {
            // [General] ends here without an account line, so it is added before the next header
            // is written.
            if (general && !done) {
                out += "account=" + account + "\n";
                done = true;
            }
            general = line == "[General]";
        } else if (general && startsWith(line, "account=")) {
            // The first account line is replaced where it stands, and repeats are dropped.
            if (!done)
                out += "account=" + account + "\n";
            done = true;
            continue;
        }
        out += raw + "\n";
    }
    // Covers [General] being the last section, where no later header triggers the insertion.
    if (general && !done) {
        out += "account=" + account + "\n";
        done = true;
    }
    // Without a [General] section, a new one goes in front, with a blank line before any existing
    // text.
    if (!done)
        out = "[General]\naccount=" + account + "\n" + (out.empty() ? "" : "\n" + out);
    return out;
}

} // namespace trendmill
