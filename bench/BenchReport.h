#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace trendmill::bench {

// One figure as one machine-readable line, which scripts/bench collects:
//   RESULT <tab> name <tab> value <tab> unit <tab> ratio <tab> against
// ratio is "-" (and against empty) for a figure without a comparison.
void printResult(const std::string& name, double value, const std::string& unit, double ratio = 0,
                 const std::string& against = std::string());

// Prints the runs as the console reporter does and keeps, for every benchmark,
// the fastest of its repetitions (real and CPU time, in the benchmark's unit):
// the machine may be shared, and interference only ever adds time.
class TimeCollector : public benchmark::ConsoleReporter {
  public:
    struct Times {
        double real = 0;
        double cpu = 0;
        std::string unit;
    };

    // `program` prefixes the names of the machine-readable lines.
    explicit TimeCollector(std::string program = std::string()) : m_program(std::move(program)) {}

    void ReportRuns(const std::vector<Run>& runs) override;

    // Times of a benchmark by its full name ("fast/1260/0/repeats:5/real_time"),
    // by that name without its repetitions and "real_time" ("fast/1260/0"), or
    // by its function name alone; zeros when it did not run.
    Times times(const std::string& name) const;
    double real(const std::string& name) const { return times(name).real; }

    // Prints "a / b = ratio" (real time, and CPU time beside it) when both
    // ran, and a's machine-readable line with that ratio.
    void printRatio(const std::string& a, const std::string& b) const;
    // a's machine-readable line without a ratio.
    void printFigure(const std::string& a) const;

  private:
    std::string m_program;
    std::map<std::string, Times> m_byName;
    std::map<std::string, Times> m_byFunction;
};

} // namespace trendmill::bench
