/*
 * Common ground of the fuzz targets: it turns input bytes into a market or a scratch file, and
 * checks the markets that come out. Each check ends in require, which aborts the process so that
 * the fuzzer keeps the input as a crash. The scratch folder is the only shared state, made at
 * first use and kept until the process exits.
 */
#include "FuzzSupport.h"

#include "store/PriceFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace trendmill::fuzz {

namespace fs = std::filesystem;

void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

namespace {

struct Scratch {
    fs::path path;
    Scratch()
    {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "trendmill-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        path = pattern;
    }
    // Runs when the static object is destroyed at a normal exit. An abort skips it, so the folder
    // then stays with the last file written.
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

} // namespace

const fs::path& scratchFolder()
{
    static Scratch scratch;
    return scratch.path;
}

fs::path writeScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    const fs::path p = scratchFolder() / name;
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    require(fd >= 0, "the scratch file can be written");
    // write may take fewer bytes than it was offered, so the loop goes on from where it stopped.
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        require(put > 0, "the scratch file can be written");
        data += put;
        size -= size_t(put);
    }
    ::close(fd);
    return p;
}

MarketSlot takeMarket(std::span<const uint8_t>& input)
{
    MarketSlot market;
    if (input.size() < 2) {
        input = {};
        return market;
    }
    // The length is stored low byte first and cut to what is there: bytes 0x10 0x01 ask for 272,
    // but an input of 100 bytes gives 98 and leaves nothing for the caller.
    const size_t length = std::min(size_t(input[0] | input[1] << 8), input.size() - 2);
    if (!decodePriceFile(input.subspan(2, length), market))
        market = MarketSlot();
    // The prices a download brings are numbers; a file's own are kept out of
    // what the targets check.
    const bool numbers = std::all_of(market.series.begin(), market.series.end(), [](const PriceSeries& s) {
        return std::all_of(s.begin(), s.end(), [](float p) { return std::isfinite(p); });
    });
    if (!numbers)
        market = MarketSlot();
    input = input.subspan(2 + length);
    return market;
}

void requireMarketReadsBack(const MarketSlot& s)
{
    require(s.codes.size() % kCodeWidth == 0, "codes are whole 9-byte pieces");
    require(s.series.size() == size_t(s.shareCount()), "one series per share");
    // With three shares `delisted` may be 0 to 2, so at least one position always lies outside the
    // block.
    require(s.shareCount() == 0 ? s.delisted == 0 : s.delisted < s.shareCount(), "the delisted block fits");
    for (const auto& series : s.series)
        require(series.size() <= s.days.size(), "no series is longer than the day list");
    const std::vector<uint8_t> bytes = encodePriceFile(s);
    MarketSlot back;
    require(decodePriceFile(bytes, back), "the market reads back from its price file");
    // Encoding the decoded market must give the same bytes again, which covers everything the
    // format stores without comparing field by field.
    require(encodePriceFile(back) == bytes, "the price file holds the market");
}

void requireStoreReadsBack(const MarketStore& store)
{
    for (const MarketSlot& s : store.slots)
        requireMarketReadsBack(s);
}

void requirePrintableCodes(const MarketSlot& s)
{
    for (size_t at = 0; at < s.codes.size(); at += kCodeWidth) {
        const std::string_view code = std::string_view(s.codes).substr(at, kCodeWidth);
        require(code.find_first_not_of(' ') != std::string_view::npos, "no share code is blank");
        // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
        // test, though they are allowed here.
        for (const char c : code)
            require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "no share code holds a control character");
    }
}

void requirePrintableCodes(const MarketStore& store)
{
    for (const MarketSlot& s : store.slots)
        requirePrintableCodes(s);
}

} // namespace trendmill::fuzz
