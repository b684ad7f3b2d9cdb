/*
 * Builds the benchmark programs' shared amounts and turns the library's reports into a closing
 * summary. InitBenchmarks runs first and settles where the summary will go. RunBenchmarks then
 * puts a RecordingReporter between the library and its display reporter, so times are stored while
 * the table prints. Once the runs end, the summary callback reads them back by function name.
 */
#include "bench/BenchSupport.h"

#include <cstdint>
#include <random>
#include <string_view>

namespace {

// Returns a uniformly drawn integer in [low, high); the bias of the modulo is
// irrelevant here, and unlike a standard distribution it gives the same
// numbers with every standard library.
std::int64_t Draw(std::mt19937_64& random, std::int64_t low, std::int64_t high) {
    // Needs high > low, since an empty range would make the modulo divide by zero. For [100,
    // 1000000) the span is 999900, so the largest result is 999999.
    const auto span = static_cast<std::uint64_t>(high - low);
    return low + static_cast<std::int64_t>(random() % span);
}

bool summaryOnStdout = true;

}  // namespace

const Amounts& TheAmounts() {
    static const Amounts amounts = [] {
        // One generator feeds every draw, so adding or reordering a draw changes all the amounts
        // after it.
        std::mt19937_64 random(20180101);
        Amounts set;
        set.Values.reserve(AmountCount);
        set.Texts.reserve(AmountCount);
        for (std::size_t i = 0; i < AmountCount; ++i) {
            nds::MoneyAmount amount;
            switch (i % 4) {
                case 0:
                    amount.Rubles = Draw(random, 0, 100);
                    break;
                case 1:
                case 2:
                    amount.Rubles = Draw(random, 100, 1'000'000);
                    break;
                default: {
                    // The length is drawn before the value, otherwise nearly all amounts would
                    // have 15 digits. For 7 digits low becomes 1000000 and the draw covers 1000000
                    // to 9999999.
                    const std::int64_t digits = Draw(random, 7, 16);
                    std::int64_t low = 1;
                    for (std::int64_t d = 1; d < digits; ++d) {
                        low *= 10;
                    }
                    amount.Rubles = Draw(random, low, low * 10);
                    break;
                }
            }
            amount.Kopecks = Draw(random, 0, 100);
            set.Values.push_back(amount);
            set.Texts.push_back(nds::detail::FormatAmount(amount, ','));
        }
        return set;
    }();
    return amounts;
}

bool RecordingReporter::ReportContext(const Context& context) {
    return display_->ReportContext(context);
}

void RecordingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // A failed run leaves no entry, so Nanoseconds gives 0 for it, but the display still
        // receives it below.
        if (run.error_occurred) {
            continue;
        }
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Iteration || median) {
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto& entry = nanoseconds_[run.run_name.function_name];
            // A median replaces whatever is stored, while a plain run never replaces a median.
            if (median || !entry.second) {
                entry = {seconds * 1e9, median};
            }
        }
    }
    display_->ReportRuns(runs);
}

void RecordingReporter::Finalize() {
    display_->Finalize();
}

double RecordingReporter::Nanoseconds(const std::string& name) const {
    const auto found = nanoseconds_.find(name);
    return found == nanoseconds_.end() ? 0 : found->second.first;
}

bool InitBenchmarks(int& argc, char** argv) {
    // Must come before Initialize, which removes the options it recognises from argv.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        constexpr std::string_view formatOption = "--benchmark_format=";
        if (arg.starts_with(formatOption) && arg.substr(formatOption.size()) != "console") {
            summaryOnStdout = false;
        }
    }
    benchmark::Initialize(&argc, argv);
    return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

void RunBenchmarks(
    const std::function<void(std::FILE* out, const RecordingReporter& times)>& summary) {
    // The library keeps the reporter it creates for the whole run.
    RecordingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Pushes out the buffered table before the summary, which may go to a different stream.
    std::fflush(stdout);
    std::FILE* out = summaryOnStdout ? stdout : stderr;
    std::fprintf(out, "\nSummary (median when repeated)\n");
    summary(out, reporter);
    std::fflush(out);
}

void PrintGoal(std::FILE* out, const char* what, double figure, const char* unit, const char* goal,
               bool met) {
    // The verdict is the caller's: goal is only printed, never compared with figure.
    std::fprintf(out, "  %-44s %8.2f %-3s (goal %s): %s\n", what, figure, unit, goal,
                 met ? "met" : "MISSED");
}
