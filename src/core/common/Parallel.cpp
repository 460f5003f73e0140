#include "common/Parallel.h"

namespace trendmill {

int coreCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}

} // namespace trendmill
