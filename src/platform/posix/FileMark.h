#pragma once

#include <filesystem>

namespace trendmill {

// The read-only mark of a file is the absence of every write permission bit.
// Deliberately not access(): the owner may be root, who can write anything.
bool isReadOnly(const std::filesystem::path& file);
// Clears every write bit (read-only) or gives the owner write permission back.
bool setReadOnly(const std::filesystem::path& file, bool readOnly);

} // namespace trendmill
