/*
 * Checks that the last extension of a file name, in any mix of capitals, decides between bitmap,
 * JPEG and no format.
 */
#include "charting/GraphImageFile.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace trendmill {
namespace {

TEST(GraphImageFile, TheExtensionInAnyLetterCaseGivesTheFormat)
{
    // The dot is required and the whole extension must match: ALDjpg has no dot, .jpe is cut
    // short, and ALD.jpg.txt is judged by its .txt.
    const std::pair<std::string, GraphImageFormat> cases[] = {
        {"ALD.bmp", GraphImageFormat::Bitmap}, {"ALD.BMP", GraphImageFormat::Bitmap},
        {"ALD.Bmp", GraphImageFormat::Bitmap}, {"/tmp/x/ALD.jpg", GraphImageFormat::Jpeg},
        {"ALD.JPG", GraphImageFormat::Jpeg},   {"ALD.jpeg", GraphImageFormat::Jpeg},
        {"ALD.Jpeg", GraphImageFormat::Jpeg},  {"ALD.JPEG", GraphImageFormat::Jpeg},
        {"ALD.png", GraphImageFormat::None},   {"ALD", GraphImageFormat::None},
        {"ALDjpg", GraphImageFormat::None},    {"ALD.jpg.txt", GraphImageFormat::None},
        {".jpe", GraphImageFormat::None},      {"", GraphImageFormat::None},
    };
    for (const auto& [name, format] : cases)
        EXPECT_EQ(graphImageFormatOf(name), format) << name;
}

} // namespace
} // namespace trendmill
