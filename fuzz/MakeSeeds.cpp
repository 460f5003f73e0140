// Writes the seed inputs of the fuzz targets from the sample data of the
// repository: price files cut from the sample markets, the markets list, and
// the CSV files of the import tests, and portfolio files of both layouts,
// each behind the option byte its target reads first; and the answers of the
// reference price server on the sample markets, behind the market they are
// read into.
//   fuzz_seeds REPOSITORY OUT
#include "Answers.h"
#include "Master.h"
#include "portfolio/PortfolioFile.h"
#include "sample/SampleData.h"
#include "store/MarketsList.h"
#include "store/PriceFile.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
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

// The market without its day `i`.
MarketSlot withoutDay(MarketSlot s, size_t i)
{
    const size_t n = s.days.size();
    s.days.erase(s.days.begin() + long(i));
    for (auto& p : s.series)
        if (p.size() + i >= n)
            p.erase(p.end() - long(n - i));
    return s;
}

// A market ahead of a download answer: its price file's length, low byte
// first, and the price file.
std::string withMarket(const MarketSlot& s)
{
    const std::vector<uint8_t> file = encodePriceFile(s);
    return std::string{char(file.size() & 0xff), char(file.size() >> 8)} + asText(file);
}

std::string dayBytes(DayDate day)
{
    return {char(day & 0xff), char(day >> 8)};
}

// The answers of the reference price server on one of the sample markets: its
// quotes, histories and constituents pages, behind the cut-down market each
// target reads them into.
void writeAnswerSeeds(const fs::path& out, const priced::ServedMarket& m)
{
    const auto& days = m.slot.days;
    if (days.size() < 30 || m.slot.shareCount() < 6)
        return;
    const DayDate last = days.back();
    const priced::Moment closed{last, 2359}, open{last, 0};
    const std::string& code = m.code;

    for (const auto& [name, answer] :
         {std::pair{"closed", priced::quoteAnswer(m, closed)}, std::pair{"open", priced::quoteAnswer(m, open)},
          std::pair{"stale", priced::quoteAnswer(m, closed, {true, std::nullopt})}})
        if (answer)
            writeSeed(out / "quote_answer", code + "-" + name, *answer);

    // Histories into the last 20 days, of which the update brings the last
    // ten (option bits 3-4: a half), all (none), or five (three quarters);
    // with a day missing from the market, its records go to the new days.
    const MarketSlot cut = cutDown(m.slot, 6, 20);
    const MarketSlot gap = withoutDay(cut, 14);
    const std::vector<DayDate>& d = cut.days;
    struct History {
        const char* name;
        int option;
        int position;
        DayDate from, to;
        const MarketSlot* market;
    };
    const History histories[] = {
        {"index-half", 0x08, 0, d[10], last, &cut},  {"index-closing", 0x0c, 0, d[10], d[18], &cut},
        {"index-all", 0x00, 0, d[0], last, &cut},    {"index-quarter-close", 0x1e, 0, d[15], d[18], &cut},
        {"share1-half", 0x09, 1, d[10], last, &cut}, {"share1-quoted", 0x0d, 1, d[10], d[18], &cut},
        {"share2-all", 0x01, 2, d[0], last, &cut},   {"share3-quarter", 0x1b, 3, d[15], last, &cut},
        {"share4-gap", 0x09, 4, d[10], last, &gap},  {"share5-gap-all", 0x03, 5, d[0], last, &gap},
    };
    for (const History& h : histories)
        writeSeed(out / "history_answer", code + "-" + h.name,
                  std::string(1, char(h.option)) + withMarket(*h.market) +
                      priced::historyAnswer(m, h.position, closed, {h.from, h.to}));

    // Constituents pages of the last day, into the market of the days before
    // it with its first twelve shares.
    const MarketSlot before = cutDown(withoutDay(m.slot, days.size() - 1), 12, 20);
    for (const auto& [name, now, offset] :
         {std::tuple{"closed", closed, 0}, std::tuple{"closed-51", closed, 51}, std::tuple{"open", open, 0}})
        if (const auto page = priced::constituentsPage(m, now, size_t(offset)))
            for (int option : {0x00, 0x01, 0x02})
                writeSeed(out / "constituents_page", code + "-" + name + "-" + std::to_string(option),
                          std::string(1, char(option)) + dayBytes(last) + withMarket(before) + *page);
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

    // The answers that open an update: the server locator's page and the
    // markets list.
    writeSeed(out / "opening_answer", "list", std::string(1, '\0') + asText(*list));
    writeSeed(out / "opening_answer", "locator", std::string(1, '\1') + "127.0.0.1:8080\r\n");
    writeSeed(out / "opening_answer", "locator-name", std::string(1, '\1') + " prices.trendmill.invalid\n");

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
    for (const priced::ServedMarket& m : priced::loadMaster(sample, {}).markets)
        writeAnswerSeeds(out, m);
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
