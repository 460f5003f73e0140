#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace trendmill::bench {

// Prints the runs as the console reporter does and keeps, for every benchmark,
// the fastest of its repetitions (real and CPU time, in the benchmark's unit):
// the machine may be shared, and interference only ever adds time.
class TimeCollector : public benchmark::ConsoleReporter {
  public:
    struct Times {
        double real = 0;
        double cpu = 0;
    };

    void ReportRuns(const std::vector<Run>& runs) override;

    // Times of a benchmark by its full name ("fast/1260/0/repeats:5/real_time"),
    // or by its function name alone; zeros when it did not run.
    Times times(const std::string& name) const;
    double real(const std::string& name) const { return times(name).real; }

    // Prints "a / b = ratio" (real time, and CPU time beside it) when both ran.
    void printRatio(const std::string& a, const std::string& b) const;

  private:
    std::map<std::string, Times> m_byName;
    std::map<std::string, Times> m_byFunction;
};

} // namespace trendmill::bench
