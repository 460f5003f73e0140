/*
 * Keeps the fastest time of a benchmark as the library reports its runs, then prints figures and
 * ratios from what was kept. Printing therefore has to wait until the benchmarks have run. A name
 * without a kept time reads as zeros, and the collector then prints nothing for it.
 */
#include "BenchReport.h"

#include <cstdio>

namespace trendmill::bench {

void printResult(const std::string& name, double value, const std::string& unit, double ratio,
                 const std::string& against)
{
    if (ratio > 0)
        std::printf("RESULT\t%s\t%.4g\t%s\t%.3f\t%s\n", name.c_str(), value, unit.c_str(), ratio, against.c_str());
    else
        std::printf("RESULT\t%s\t%.4g\t%s\t-\t\n", name.c_str(), value, unit.c_str());
    std::fflush(stdout);
}

static void keepFastest(std::map<std::string, TimeCollector::Times>& map, const std::string& key,
                        const TimeCollector::Times& t)
{
    auto it = map.find(key);
    // Real time alone decides, and the CPU time comes along from that same run, so it need not be
    // the lowest CPU time seen.
    if (it == map.end() || t.real < it->second.real)
        map[key] = t;
}

static std::string shortName(const std::string& name)
{
    // "fast/1260/0/repeats:5/process_time/real_time" reads "fast/1260/0".
    std::string s = name;
    // Repetition counts other than 3, 5 and 7 are not listed here.
    for (const char* tail : {"/real_time", "/process_time", "/repeats:3", "/repeats:5", "/repeats:7"})
        if (const size_t at = s.find(tail); at != std::string::npos)
            s.erase(at, std::char_traits<char>::length(tail));
    return s;
}

void TimeCollector::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& r : runs) {
        // Means, medians and other aggregates are not single runs and would distort the minimum.
        if (r.run_type != Run::RT_Iteration || r.error_occurred)
            continue;
        const Times t{r.GetAdjustedRealTime(), r.GetAdjustedCPUTime(), benchmark::GetTimeUnitString(r.time_unit)};
        keepFastest(m_byName, r.benchmark_name(), t);
        keepFastest(m_byName, shortName(r.benchmark_name()), t);
        // Runs with different arguments share this key, so it holds the fastest of all of them.
        keepFastest(m_byFunction, r.run_name.function_name, t);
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
    // The CPU ratio shows as 0.00 when b has no CPU time to divide by.
    std::printf("%-24s / %-18s = %6.2f (cpu %.2f)\n", a.c_str(), b.c_str(), ta.real / tb.real,
                tb.cpu > 0 ? ta.cpu / tb.cpu : 0.0);
    printResult(m_program + "/" + shortName(a), ta.real, ta.unit, ta.real / tb.real, shortName(b));
}

void TimeCollector::printFigure(const std::string& a) const
{
    const Times ta = times(a);
    if (ta.real > 0)
        printResult(m_program + "/" + shortName(a), ta.real, ta.unit);
}

} // namespace trendmill::bench
