#pragma once

#include <string>
#include <vector>

namespace trendmill {

// One list box's contents as built: its caption (empty for a list without
// one) and its items in the order the list box shows them.
struct ScreenList {
    std::string caption;
    std::vector<std::string> items;
};

// "Shares (12)": a caption with the number of items.
std::string countCaption(const char* title, size_t count);

} // namespace trendmill
