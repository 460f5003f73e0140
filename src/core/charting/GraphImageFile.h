#pragma once

#include <string_view>

namespace trendmill {

// The picture formats the graph is saved in.
enum class GraphImageFormat { None, Bitmap, Jpeg };

// The format of a graph image file by the extension of its name: ".bmp" a
// bitmap, ".jpg" or ".jpeg" a JPEG image, in any letter case; anything else
// (no extension too) none.
GraphImageFormat graphImageFormatOf(std::string_view fileName);

} // namespace trendmill
