#include "BenchReport.h"

#include <cstdio>

namespace trendmill::bench {

static void keepFastest(std::map<std::string, TimeCollector::Times>& map, const std::string& key, double real,
                        double cpu)
{
    auto it = map.find(key);
    if (it == map.end() || real < it->second.real)
        map[key] = {real, cpu};
}

void TimeCollector::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& r : runs) {
        if (r.run_type != Run::RT_Iteration || r.error_occurred)
            continue;
        keepFastest(m_byName, r.benchmark_name(), r.GetAdjustedRealTime(), r.GetAdjustedCPUTime());
        keepFastest(m_byFunction, r.run_name.function_name, r.GetAdjustedRealTime(), r.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
}

TimeCollector::Times TimeCollector::times(const std::string& name) const
{
    if (auto it = m_byName.find(name); it != m_byName.end())
        return it->second;
    if (auto it = m_byFunction.find(name); it != m_byFunction.end())
        return it->second;
    return {};
}

void TimeCollector::printRatio(const std::string& a, const std::string& b) const
{
    Times ta = times(a), tb = times(b);
    if (ta.real <= 0 || tb.real <= 0)
        return;
    std::printf("%-24s / %-18s = %6.2f (cpu %.2f)\n", a.c_str(), b.c_str(), ta.real / tb.real,
                tb.cpu > 0 ? ta.cpu / tb.cpu : 0.0);
}

} // namespace trendmill::bench
