#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trendmill {

// The few string helpers the program needs.

// Text without the given trailing character (spaces by default).
std::string trimRight(std::string_view s, char c = ' ');
std::string trim(std::string_view s);
// ASCII case mapping (codes and names are ASCII).
std::string toUpper(std::string_view s);
std::string toLower(std::string_view s);
// Text with every occurrence of c removed.
std::string removeChar(std::string_view s, char c);
// Every occurrence of `from` replaced by `to`.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
// Fields between separators; n separators give n + 1 fields.
std::vector<std::string> split(std::string_view s, char sep);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

// Shortest text that reads back to the same 32-bit value.
std::string shortestFloat(float v);

// Whole decimal number with optional sign; false on anything else or overflow.
bool parseInt(std::string_view s, long& out);

} // namespace trendmill
