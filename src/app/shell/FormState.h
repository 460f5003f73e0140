#pragma once

#include "charting/Averaging.h"

#include <string>

namespace trendmill {

// The share whose graph, price grid and title are shown.
struct CurrentShare {
    int slot = -1;
    int position = -1;
    std::string name;      // its display name
    bool selected = false; // a share is selected: the grid is enabled and the graph drawn
};

// Settings that shape every share list.
struct ListSettings {
    int filterFlags = 0; // bit 1: price filter on; bit 0: 0 excludes below, 1 above the threshold
    int threshold = 50;
};

} // namespace trendmill
