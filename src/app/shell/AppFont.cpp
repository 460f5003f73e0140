/*
 * Builds the window font, hinting at sans-serif in case the family is missing.
 */
#include "app/shell/AppFont.h"

namespace trendmill {

QFont windowFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

} // namespace trendmill
