/*
 * Turns a portfolio into what leaves the program: comma-separated text in a single-byte character
 * set, and positioned texts for printed pages. Both take their columns from the portfolio's
 * layout, so the output follows the table order rather than the logical one. The print layout only
 * computes coordinates from the supplied font measures and draws nothing itself.
 */
#include "portfolio/PortfolioOutput.h"

#include "portfolio/PortfolioText.h"
#include "store/PriceText.h"

#include <cstdio>

namespace trendmill::portfolio {

namespace {

// Windows-1252 bytes 0x80-0x9F and the characters they stand for.
constexpr char32_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char byteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The zeros in the table mark bytes without a character; they never match here because c = 0
    // has already returned above.
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

std::string toWindows1252(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = (unsigned char)s[i];
        // The lead byte gives the length of the sequence, and 0 marks a byte that cannot start
        // one.
        size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        bool valid = len > 0 && i + len <= s.size();
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; valid && k < len; ++k) {
            const auto cont = (unsigned char)s[i + k];
            valid = (cont & 0xC0) == 0x80;
            // Each continuation byte adds six bits: 0xC2 0xBD gives (2 << 6) | 0x3D = 0xBD, the
            // one-half sign, which is written as the single byte 0xBD.
            c = (c << 6) | (cont & 0x3F);
        }
        if (!valid) {
            // Only the one offending byte is copied, and decoding resumes at the next, so a broken
            // sequence does not swallow valid characters behind it.
            out += char(b);
            ++i;
            continue;
        }
        out += byteOf(c);
        i += len;
    }
    return out;
}

std::string portfolioCsv(const Portfolio& p, char decimalSeparator)
{
    std::string text;
    auto line = [&](const std::array<std::string, kColumnCount>& cells) {
        for (int i = 0; i < kColumnCount; ++i) {
            if (i)
                text += ',';
            text += cells[size_t(i)];
        }
        text += "\r\n";
    };
    line(p.columns.headerRow());
    // The row is taken by copy because the two prices are rewritten for the export while the
    // portfolio must keep its texts. This happens before the reordering, as the indexes are
    // logical columns.
    for (Row row : p.rows) {
        for (int c : {ColPriceNow, ColPricePaid})
            row[size_t(c)] = formatPrice(parsePriceText(row[size_t(c)], decimalSeparator), decimalSeparator);
        line(p.columns.inTableOrder(row));
    }
    return toWindows1252(text);
}

bool writeExportFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts too, since buffered bytes may reach the disk only then.
    return (std::fclose(f) == 0) && written;
}

std::string printTitle(const std::string& name, const std::string& date)
{
    return "Portfolio \"" + name + "\" on " + date;
}

std::vector<std::vector<PrintText>> layoutPortfolioPrint(const std::string& title, const Portfolio& p,
                                                         const PrintMetrics& m)
{
    const auto headers = p.columns.headerRow();
    std::array<int, kColumnCount> widths{};
    // Widths are indexed by table position. Position 0 can take the fixed name heading because the
    // layout keeps the name there.
    widths[0] = m.textWidth(kPrintNameHeading, PrintFont::Heading);
    for (int c = 1; c < kColumnCount; ++c)
        widths[size_t(c)] = m.textWidth(headers[size_t(c)], PrintFont::Heading);

    std::vector<std::vector<PrintText>> pages(1);
    pages[0].push_back({(m.pageWidth - m.textWidth(title, PrintFont::Title)) / 2, 100, title, PrintFont::Title});
    auto headings = [&] {
        int x = 150;
        pages.back().push_back({x, 350, kPrintNameHeading, PrintFont::Heading});
        for (int c = 1; c < kColumnCount; ++c) {
            x += widths[size_t(c - 1)] + 50;
            pages.back().push_back({x, 350, headers[size_t(c)], PrintFont::Heading});
        }
    };
    headings();
    int y = 500;
    for (size_t r = 0; r < p.rows.size(); ++r) {
        const auto cells = p.columns.inTableOrder(p.rows[r]);
        int x = 150;
        for (int c = 0; c < kColumnCount; ++c) {
            const std::string& text = cells[size_t(c)];
            // Half the spare width goes on each side: a text of 60 in a column of 120 starts 30
            // in. A text wider than its heading gets a negative offset and hangs over both sides
            // equally.
            pages.back().push_back(
                {x + (widths[size_t(c)] - m.textWidth(text, PrintFont::Cell)) / 2, y, text, PrintFont::Cell});
            x += widths[size_t(c)] + 50;
        }
        // y is now where the next row would go. With a page height of 3000 and a line height of
        // 100, rows run from 500 to 2900, 25 to a page.
        y += m.lineHeight;
        // A page with no row after it is not started.
        if (m.pageHeight < y + 100 && r + 1 < p.rows.size()) {
            pages.emplace_back();
            headings();
            y = 500;
        }
    }
    return pages;
}

} // namespace trendmill::portfolio
