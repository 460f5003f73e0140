/*
 * Asks Qt's default locale for its decimal point and narrows it to one char.
 */
#include "app/shell/Locale.h"

#include <QLocale>
#include <QString>

namespace trendmill {

char localeDecimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point.at(0).unicode() < 128 ? char(point.at(0).unicode()) : '.';
}

} // namespace trendmill
