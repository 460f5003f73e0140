/*
 * Picks the picture format from the end of a file name, ignoring letter case.
 */
#include "charting/GraphImageFile.h"

#include <cctype>

namespace trendmill {

namespace {

bool endsWithNoCase(std::string_view s, std::string_view tail)
{
    if (s.size() < tail.size())
        return false;
    s.remove_prefix(s.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != tail[i])
            return false;
    return true;
}

} // namespace

GraphImageFormat graphImageFormatOf(std::string_view fileName)
{
    if (endsWithNoCase(fileName, ".bmp"))
        return GraphImageFormat::Bitmap;
    if (endsWithNoCase(fileName, ".jpg") || endsWithNoCase(fileName, ".jpeg"))
        return GraphImageFormat::Jpeg;
    return GraphImageFormat::None;
}

} // namespace trendmill
