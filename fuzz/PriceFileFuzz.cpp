// The price file reader on any bytes: the in-memory decoder and the file
// reader agree, and a file either reader accepts is exactly the file the
// writer makes of what was read.
#include "FuzzSupport.h"
#include "store/PriceFile.h"

#include <sys/mman.h>
#include <unistd.h>

using namespace trendmill;

namespace {

// The bytes as a file, without touching the disk: a memory file opened by name.
std::filesystem::path asFile(const uint8_t* data, size_t size)
{
    static const int fd = ::memfd_create("price-file", MFD_CLOEXEC);
    fuzz::require(fd >= 0, "a memory file can be made");
    fuzz::require(::ftruncate(fd, 0) == 0 && (size == 0 || ::pwrite(fd, data, size, 0) == ssize_t(size)),
                  "the memory file takes the bytes");
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    MarketSlot decoded;
    decoded.codes = "untouched";
    const bool ok = decodePriceFile(bytes, decoded);
    if (!ok)
        fuzz::require(decoded.codes == "untouched", "a refused file leaves the slot alone");

    MarketSlot read;
    read.codes = "untouched";
    const bool readOk = readPriceFile(asFile(data, size), read);
    fuzz::require(readOk == ok, "the file reader and the decoder agree on what is damaged");
    if (!ok) {
        fuzz::require(read.codes == "untouched", "a refused file leaves the slot alone");
        return 0;
    }
    const std::vector<uint8_t> again = encodePriceFile(decoded);
    fuzz::require(again == std::vector<uint8_t>(bytes.begin(), bytes.end()), "the writer gives back the same bytes");
    fuzz::require(encodePriceFile(read) == again, "the file reader reads what the decoder does");
    fuzz::requireStoreReadsBack([&] {
        MarketStore store;
        store.slots.push_back(decoded);
        return store;
    }());
    return 0;
}
