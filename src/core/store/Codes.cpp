/*
 * Pads market and share codes to the fixed stored width and decides which codes may name a file or
 * be shown, with the same verdict for padded and unpadded text.
 */
#include "store/Codes.h"

namespace trendmill {

std::string padCode(std::string_view text)
{
    std::string r(text);
    if (r.size() < size_t(kCodeWidth))
        r.append(size_t(kCodeWidth) - r.size(), ' ');
    return r;
}

bool isSafeMarketCode(std::string_view code)
{
    // Files are named after the code without its trailing spaces.
    code = code.substr(0, code.find_last_not_of(' ') + 1);
    // For all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the code arrives
    // here empty.
    if (code.empty() || code == "." || code.find("..") != std::string_view::npos)
        return false;
    for (unsigned char ch : code)
        if (ch < 0x20 || ch == 0x7f || ch == '/' || ch == '\\')
            return false;
    return true;
}

bool isShowableShareCode(std::string_view code)
{
    bool blank = true;
    for (unsigned char ch : code) {
        if (ch < 0x20 || ch == 0x7f)
            return false;
        blank = blank && ch == ' ';
    }
    return !blank;
}

} // namespace trendmill
