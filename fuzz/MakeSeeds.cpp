// Writes the seed inputs of the fuzz targets from the sample data of the
// repository: price files cut from the sample markets, the markets list, and
// the CSV files of the import tests, and portfolio files of both layouts,
// each behind the option byte its target reads first.
//   fuzz_seeds REPOSITORY OUT
#include "portfolio/PortfolioFile.h"
#include "sample/SampleData.h"
#include "store/MarketsList.h"
#include "store/PriceFile.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace trendmill;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeSeed(const fs::path& dir, const std::string& name, const std::string& bytes)
{
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string asText(const std::vector<uint8_t>& b)
{
    return {b.begin(), b.end()};
}

// The first shares and the last days of a market, as a small price file.
MarketSlot cutDown(const MarketSlot& s, int shares, size_t days)
{
    MarketSlot c;
    shares = std::min(shares, s.shareCount());
    const size_t m = std::min(days, s.days.size());
    c.days.assign(s.days.end() - long(m), s.days.end());
    c.codes = s.codes.substr(0, size_t(shares) * 9);
    for (int i = 0; i < shares; ++i) {
        const auto& p = s.series[size_t(i)];
        const size_t l = std::min(p.size(), m);
        c.series.emplace_back(p.end() - long(l), p.end());
    }
    c.delisted = uint16_t(std::min<int>(s.delisted, std::max(0, shares - 1)));
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: fuzz_seeds REPOSITORY OUT\n";
        return 2;
    }
    const fs::path repo = argv[1], out = argv[2];

    // The markets list we ship, as a file and as text.
    std::string text;
    {
        std::ifstream in(repo / "data" / "indices.txt", std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            text += line + "\r\n";
        }
    }
    const auto list = compressMarketsList(text);
    if (!list) {
        std::cerr << "fuzz_seeds: data/indices.txt is not a markets list\n";
        return 1;
    }
    writeSeed(out / "markets_list", "indices.lst", std::string(1, '\0') + asText(*list));
    writeSeed(out / "markets_list", "indices.txt", std::string(1, '\1') + text);

    // Price files: the sample markets, cut down to a few shares and days.
    const fs::path sample = out / "sample-data";
    fs::remove_all(sample);
    fs::create_directories(sample);
    std::ofstream(out / "indices.lst", std::ios::binary) << asText(*list);
    sample::SampleOptions options;
    options.marketsList = out / "indices.lst";
    for (const fs::path& file : sample::writeSampleData(sample, options)) {
        if (file.extension() != ".mkt")
            continue;
        MarketSlot s;
        if (!readPriceFile(file, s))
            continue;
        const std::string stem = file.stem().string();
        writeSeed(out / "price_file", stem + "-3x20.mkt", asText(encodePriceFile(cutDown(s, 3, 20))));
        writeSeed(out / "price_file", stem + "-12x60.mkt", asText(encodePriceFile(cutDown(s, 12, 60))));
    }
    fs::remove_all(sample);
    fs::remove(out / "indices.lst");
    writeSeed(out / "price_file", "empty.mkt", asText(encodePriceFile(MarketSlot{})));

    // CSV imports: the history files behind each option byte, the one-day
    // files behind a choice of days and market shapes.
    const fs::path csv = repo / "tests" / "data" / "importexport";
    for (const char* name : {"ABC.csv", "CLS.csv", "PLN.txt", "SHORT.csv"})
        for (char option : {'\0', '\1'})
            writeSeed(out / "csv_history", std::string(name) + "-" + std::to_string(int(option)),
                      std::string(1, option) + readText(csv / name));
    std::vector<std::string> days = {readText(csv / "LSE_20080314.csv"), readText(csv / "LSE_20080317.csv"),
                                     "Symbol,Date,Close,Volume\nS1,x,1.5,1\nS2,x,2.25,1\nS9,x,3,1\n",
                                     "S1.L,x,1.5,1\nS2.L,x,2,1\nS3.L,x,3,1\nS4.L,x,4,1\n"};
    for (size_t i = 0; i < days.size(); ++i)
        for (int option : {0x00, 0x02, 0x08, 0x10, 0x18, 0x20, 0x28, 0x2b, 0x45, 0x80})
            writeSeed(out / "csv_oneday", "day" + std::to_string(i) + "-" + std::to_string(option),
                      std::string(1, char(option)) + days[i]);

    // Portfolios: rows of the fuzz target's markets in the current layout,
    // and a file of the legacy layout (quarter prices, no market codes).
    namespace pf = trendmill::portfolio;
    const std::vector<pf::Record> records = {{padCode("RISE"), padCode("^LSE"), 150.25f, 0x3063, 100},
                                             {padCode("ONE"), padCode("^NYS"), 40, 0, -5},
                                             {padCode("GAP"), std::string(9, ' '), 0.5f, 0x4c2f, 2000000},
                                             {padCode("NOPE"), padCode("^OLD"), 1e9f, 0xffff, 0}};
    pf::ColumnLayout moved;
    moved.position = {0, 2, 1, 3, 4, 9, 6, 7, 8, 5};
    moved.width[3] = 300;
    std::string legacy = {'\x10', '\x32', '\x54', '\x76', '\x98'};
    for (const char* share : {"RISE     ", "DEAD     "})
        legacy += std::string(share) + std::string("\x61\x40\x63\x30\x0a\x00\x00\x00", 8);
    for (int option : {0, 1, 2, 3}) {
        const std::string o(1, char(option)), n = std::to_string(option);
        writeSeed(out / "portfolio_file", "current-" + n, o + asText(pf::encodePortfolioFile({}, records)));
        writeSeed(out / "portfolio_file", "moved-" + n, o + asText(pf::encodePortfolioFile(moved, records)));
        writeSeed(out / "portfolio_file", "legacy-" + n, o + legacy);
    }
    return 0;
}
