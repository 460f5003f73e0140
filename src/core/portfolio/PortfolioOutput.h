#pragma once

#include "portfolio/Portfolio.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trendmill::portfolio {

// "Export portfolio...": the header texts and every row in table column
// order, separated by "," without quoting, each line ending with CR LF, in
// the Windows single-byte character set (the fraction glyphs are the bytes
// 0xBC-0xBE). Price Now and Price Paid are written as formatPrice of their
// value ("n/a" becomes 0).
std::string portfolioCsv(const Portfolio& p, char decimalSeparator = '.');
// Writes the bytes to the file; false when it cannot be created or written.
bool writeExportFile(const std::filesystem::path& file, const std::string& bytes);
inline constexpr const char* kExportFailedMessage =
    "Could not save portfolio. Please check that the target file is not already open.";

// UTF-8 text in the Windows single-byte character set: characters it has
// become their byte, others "?"; bytes that are not UTF-8 stay as they are.
std::string toWindows1252(std::string_view utf8);

// "Print portfolio...": what goes where on the printed pages, in printer
// device units, from the measures of the printer's fonts.
enum class PrintFont {
    Title,   // 14 point, underlined
    Heading, // 10 point, underlined
    Cell,    // 10 point
};
struct PrintText {
    int x = 0;
    int y = 0;
    std::string text;
    PrintFont font = PrintFont::Cell;
};
struct PrintMetrics {
    // Width of a text in a font.
    std::function<int(const std::string&, PrintFont)> textWidth;
    // Height of "W" in the title font: the distance between printed rows.
    int lineHeight = 0;
    int pageWidth = 0;
    int pageHeight = 0;
};
inline constexpr const char* kPrintNameHeading = "Share name/symbol";

// "Portfolio "<name>" on <date>"
std::string printTitle(const std::string& name, const std::string& date);

// The title centred at the top of the first page; the headings at y 350 on
// every page; rows from y 500, one line height apart, with every cell centred
// on its column (the width of its heading; the name column that of "Share
// name/symbol"; 50 units between columns, the first at x 150). A new page
// starts when the next row would come within 100 units of the page's foot.
std::vector<std::vector<PrintText>> layoutPortfolioPrint(const std::string& title, const Portfolio& p,
                                                         const PrintMetrics& m);

} // namespace trendmill::portfolio
