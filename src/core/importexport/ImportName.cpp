/*
 * Sorts an import file's name by its first underscore: without one it means a history, with one a
 * single day, written yyyymmdd after the market code.
 */
#include "importexport/ImportName.h"

#include "importexport/CsvText.h"
#include "store/Codes.h"

namespace trendmill {

ImportName classifyImportName(std::string_view fileName)
{
    ImportName r;
    const size_t underscore = fileName.find('_');
    if (underscore == std::string_view::npos) {
        r.kind = ImportName::Kind::History;
        const size_t dot = fileName.rfind('.');
        // Only the last dot ends the code: "A.B.csv" gives "A.B"; without a dot, npos takes the
        // whole name.
        r.marketCode = std::string(fileName.substr(0, dot));
        return r;
    }
    r.kind = ImportName::Kind::OneDay;
    r.marketCode = std::string(fileName.substr(0, underscore));
    // A shorter rest gives fewer than 8 characters, so all three parts become -1; anything after
    // the eight is ignored: "X_20240315.csv" gives 2024, 3, 15.
    const std::string_view digits = fileName.substr(underscore + 1, 8);
    const int year = digits.size() == 8 ? parseDigits(digits.substr(0, 4)) : -1;
    const int month = digits.size() == 8 ? parseDigits(digits.substr(4, 2)) : -1;
    const int day = digits.size() == 8 ? parseDigits(digits.substr(6, 2)) : -1;
    r.dayValid = isStorableDate(year, month, day);
    r.dayTooLate = year > 2027 && isRealDate(year, month, day);
    r.dayTooEarly = year < 1900 && isRealDate(year, month, day);
    r.day = r.dayValid ? encodeDayDate(day, month, year) : 0;
    return r;
}

bool isImportableMarketCode(std::string_view code)
{
    // A code of exactly kCodeWidth bytes still passes.
    return code.size() <= size_t(kCodeWidth) && code.find(' ') == std::string_view::npos && isSafeMarketCode(code);
}

} // namespace trendmill
