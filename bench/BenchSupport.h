#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "lib/money/Money.h"
#include "nds/nds.h"

// What the benchmarks share: one fixed set of amounts and a summary, printed
// after the table, that states the goals in the ratios they are set in.

// A power of two, so that a loop cycles through the set with a mask; the
// whole set stays in the cache, as the boxes of one window would.
inline constexpr std::size_t AmountCount = 4096;
inline constexpr std::size_t AmountMask = AmountCount - 1;

struct Amounts {
    std::vector<nds::MoneyAmount> Values;
    std::vector<std::string> Texts;  // as typed: rubles, ",", two kopeck digits
};

// Returns the set, drawn on first use with a fixed seed (and the same on every
// machine): a quarter small (under 100 rubles), half typical (100 to 999 999
// rubles), a quarter large (7 to 15 digits, up to 10^15 - 1, evenly over the
// lengths), each with kopecks 0 ... 99.
const Amounts& TheAmounts();

// Passes every report on to the reporter the command line chose and keeps
// the time per iteration of each benchmark: the median when repeated, the
// last run otherwise.
class RecordingReporter : public benchmark::BenchmarkReporter {
public:
    explicit RecordingReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // Returns the time per iteration in ns of the benchmark function `name`,
    // or 0 when it did not run.
    double Nanoseconds(const std::string& name) const;

private:
    benchmark::BenchmarkReporter* display_;
    std::map<std::string, std::pair<double, bool>> nanoseconds_;  // ns, is a median
};

// Reads the benchmark options from the command line and removes them; returns
// false (after a message) when one is unknown.
bool InitBenchmarks(int& argc, char** argv);

// Runs the benchmarks that the command line selects, then calls summary with
// the stream it may print to: stdout, or stderr when stdout carries JSON or
// CSV.
void RunBenchmarks(
    const std::function<void(std::FILE* out, const RecordingReporter& times)>& summary);

// Prints one summary line: what, the figure, the goal and whether it is met.
void PrintGoal(std::FILE* out, const char* what, double figure, const char* unit, const char* goal,
               bool met);
