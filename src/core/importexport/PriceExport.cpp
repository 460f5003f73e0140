/*
 * Turns one market's price table into CSV text and writes it to one or several files. The column
 * count decides the number of parts, which in turn decides the file names, and each part's text is
 * built whole in memory before its file is opened. Building text only reads the store; touching
 * the disk and reporting a failure are left to exportMarket, which stops at the first part it
 * cannot write.
 */
#include "importexport/PriceExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace trendmill {

namespace fs = std::filesystem;

int exportColumnCount(const MarketSlot& slot)
{
    return slot.shareCount();
}

int exportPartCount(int columns)
{
    // Also covers a market with no columns: the division below would give 0 parts, but one file
    // with the dates is still written.
    if (columns <= kExportColumnsPerFile)
        return 1;
    // Rounds up: 256 columns give 510 / 255 = 2 parts, 510 give 764 / 255 = 2, and 511 give 765 /
    // 255 = 3.
    return (columns + kExportColumnsPerFile - 1) / kExportColumnsPerFile;
}

std::string proposedExportName(const std::string& marketCode, int columns)
{
    return marketCode + (exportPartCount(columns) > 1 ? " (1)" : "") + ".csv";
}

std::vector<fs::path> exportFileNames(const fs::path& chosen, int parts)
{
    std::vector<fs::path> names{chosen};
    std::string stem = chosen.stem().string();
    const std::string ext = chosen.extension().string();
    const std::string first = " (1)";
    // With 3 parts, "AB (1).csv" leads to "AB (2).csv" and "AB (3).csv"; without the cut the
    // second would be "AB (1) (2).csv".
    if (stem.size() >= first.size() && stem.compare(stem.size() - first.size(), first.size(), first) == 0)
        stem.resize(stem.size() - first.size());
    for (int part = 2; part <= parts; ++part)
        names.push_back(chosen.parent_path() / (stem + " (" + std::to_string(part) + ")" + ext));
    return names;
}

namespace {

void appendInteger(std::string& out, int64_t v)
{
    // to_chars writes no terminating zero, so the end comes from res.ptr; an int64_t needs at most
    // 20 characters.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// Rounds half away from zero on the exact value: a float times 100 (or 10) is
// exact in double, so this agrees with rounding the full decimal expansion.
void appendExportPrice(std::string& out, float value)
{
    // Drops the sign, so a carried-forward price, stored negative, is written like any other.
    const double a = std::fabs(double(value));
    if (std::trunc(a) == a) {
        if (a < 9.0e15) {
            appendInteger(out, int64_t(a));
        } else {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.0f", a);
            out += buf;
        }
        return;
    }
    // A value with a fraction is below 2^23, so it has at most 7 digits before the point;
    // 7 significant digits leave 2, 1 or 0 decimals, always written as two.
    int64_t scaled;
    int decimals;
    if (a < 100000.0) {
        decimals = 2;
        scaled = int64_t(std::round(a * 100.0));
    } else if (a < 1000000.0) {
        decimals = 1;
        scaled = int64_t(std::round(a * 10.0));
    } else {
        decimals = 0;
        scaled = int64_t(std::round(a));
    }
    // Example: 123456.7 is scaled to 1234567 with one decimal, giving whole 123456 and cents 70,
    // written as 123456.70.
    int64_t whole = scaled, cents = 0;
    if (decimals == 2) {
        whole = scaled / 100;
        cents = scaled % 100;
    } else if (decimals == 1) {
        whole = scaled / 10;
        cents = (scaled % 10) * 10;
    }
    appendInteger(out, whole);
    out += '.';
    out += char('0' + cents / 10);
    out += char('0' + cents % 10);
}

} // namespace

std::string formatExportPrice(float value)
{
    std::string s;
    appendExportPrice(s, value);
    return s;
}

std::string exportPartText(const MarketStore& store, int slot, int firstColumn, int columnCount)
{
    const MarketSlot& s = store.slots[size_t(slot)];
    const int n = int(s.days.size());
    std::string out;
    out.reserve(size_t(n + 1) * size_t(columnCount + 1) * 7);
    out += "Date";
    const std::string affix = store.marketAffix(slot);
    for (int c = firstColumn; c < firstColumn + columnCount; ++c) {
        out += ',';
        out += store.displayName(s.codeAt(c), affix);
    }
    out += "\r\n";
    for (int p = 0; p < n; ++p) {
        out += formatDayDate(s.days[size_t(p)]);
        for (int c = firstColumn; c < firstColumn + columnCount; ++c) {
            const PriceSeries& series = s.series[size_t(c)];
            // Series are right-aligned: with 10 days and 7 prices the offset is 3, so days 0 to 2
            // print 0 and day 3 reads element 0.
            const int offset = n - int(series.size());
            out += ',';
            if (p < offset)
                out += '0'; // before the share's first price
            else
                appendExportPrice(out, series[size_t(p - offset)]);
        }
        out += "\r\n";
    }
    return out;
}

ExportResult exportMarket(const MarketStore& store, int slot, const fs::path& chosen, Prompts& prompts)
{
    ExportResult result;
    const int columns = exportColumnCount(store.slots[size_t(slot)]);
    const int parts = exportPartCount(columns);
    const std::vector<fs::path> names = exportFileNames(chosen, parts);
    for (int part = 0; part < parts; ++part) {
        const int first = part * kExportColumnsPerFile;
        // The last part takes what remains: 600 columns give runs of 255, 255 and 90.
        const int count = std::min(kExportColumnsPerFile, columns - first);
        const std::string text = exportPartText(store, slot, first, count);
        std::ofstream out(names[size_t(part)], std::ios::binary | std::ios::trunc);
        if (out)
            out.write(text.data(), std::streamsize(text.size()));
        // Closing flushes the buffer, so a write error such as a full disk may show up only here;
        // the check has to come after it.
        if (out)
            out.close();
        if (!out) {
            prompts.showError("Could not export prices. Please check that the target file is not already open.");
            result.ok = false;
            return result;
        }
        result.written.push_back(names[size_t(part)]);
    }
    return result;
}

} // namespace trendmill
