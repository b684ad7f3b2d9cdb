// Speed of the calculator's own work: reading an amount, the VAT
// calculation, the words, and one whole calculation from the entered text to
// the six texts of the window. ICU's Russian spell-out of the same numbers
// runs in the same process as the reference.
//
// Run by hand (not part of the test suite), from a Release build:
//   nds_bench [--benchmark_repetitions=5 ...]
// After the table it prints the ratios the goals are stated in.

#include <benchmark/benchmark.h>
#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/BenchSupport.h"
#include "nds/nds.h"

namespace {

using namespace nds;

void BM_ParseAmountText(benchmark::State& state) {
    const Amounts& amounts = TheAmounts();
    std::string normalised;
    std::size_t i = 0;
    for (auto _ : state) {
        double value = ParseAmountText(amounts.Texts[i], normalised, ',');
        benchmark::DoNotOptimize(value);
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_ParseAmountText);

void BM_CalculateFromGross(benchmark::State& state) {
    const Amounts& amounts = TheAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        auto result = CalculateFromGross(amounts.Values[i]);
        benchmark::DoNotOptimize(result);
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_CalculateFromGross);

void BM_NumberInWords(benchmark::State& state) {
    const Amounts& amounts = TheAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        std::string words = NumberInWords(amounts.Values[i].Rubles);
        benchmark::DoNotOptimize(words.data());
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_NumberInWords);

void BM_AmountInWords(benchmark::State& state) {
    const Amounts& amounts = TheAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        std::string line = AmountInWords(amounts.Values[i]);
        benchmark::DoNotOptimize(line.data());
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_AmountInWords);

// ICU spells the rubles alone, without the currency words and kopecks that
// AmountInWords adds, and into its native UTF-16 with no conversion to UTF-8:
// the comparison favours ICU.
void BM_IcuSpellOut(benchmark::State& state) {
    const Amounts& amounts = TheAmounts();
    UErrorCode status = U_ZERO_ERROR;
    icu::RuleBasedNumberFormat format(icu::URBNF_SPELLOUT, icu::Locale("ru"), status);
    if (U_SUCCESS(status)) {
        format.setDefaultRuleSet(icu::UnicodeString(u"%spellout-cardinal-masculine"), status);
    }
    if (U_FAILURE(status)) {
        state.SkipWithError(u_errorName(status));
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        icu::UnicodeString words;
        format.format(static_cast<int64_t>(amounts.Values[i].Rubles), words);
        benchmark::DoNotOptimize(words.getBuffer());
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_IcuSpellOut);

// Calculates the amounts one after the other, a new result each time.
void CalculateEach(benchmark::State& state, const Options& options) {
    const Amounts& amounts = TheAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        Result result = Calculate(amounts.Texts[i], options);
        benchmark::DoNotOptimize(result.vat.words.data());
        i = (i + 1) & AmountMask;
    }
}

Options CommaOptions() {
    Options options;
    options.decimalSeparator = ',';
    return options;
}

// One calculation from the gross amount as the window and nds run it: the
// text of the box to the six texts.
void BM_WholeCalculation(benchmark::State& state) {
    CalculateEach(state, CommaOptions());
}
BENCHMARK(BM_WholeCalculation);

// The same into one result whose strings keep their capacity, as nds does.
void BM_WholeCalculationReused(benchmark::State& state) {
    const Amounts& amounts = TheAmounts();
    const Options options = CommaOptions();
    Result result;
    std::size_t i = 0;
    for (auto _ : state) {
        Calculate(amounts.Texts[i], options, result);
        benchmark::DoNotOptimize(result.vat.words.data());
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_WholeCalculationReused);

// The same in exact decimal arithmetic, at today's general rate.
void BM_WholeCalculationHalfUp(benchmark::State& state) {
    Options options = CommaOptions();
    options.rate = 22;
    options.rounding = Rounding::HalfUp;
    CalculateEach(state, options);
}
BENCHMARK(BM_WholeCalculationHalfUp);

void Summary(std::FILE* out, const RecordingReporter& times) {
    const double icu = times.Nanoseconds("BM_IcuSpellOut");
    const double amountWords = times.Nanoseconds("BM_AmountInWords");
    const double numberWords = times.Nanoseconds("BM_NumberInWords");
    const double whole = times.Nanoseconds("BM_WholeCalculation");
    const double halfUp = times.Nanoseconds("BM_WholeCalculationHalfUp");
    if (icu > 0 && amountWords > 0) {
        PrintGoal(out, "AmountInWords, times faster than ICU", icu / amountWords, "x", ">= 20x",
                  icu / amountWords >= 20);
    }
    if (icu > 0 && numberWords > 0) {
        std::fprintf(out, "  %-44s %8.2f x\n", "NumberInWords, times faster than ICU",
                     icu / numberWords);
    }
    if (whole > 0) {
        PrintGoal(out, "whole calculation, text to six texts", whole / 1000, "us", "< 1 us",
                  whole < 1000);
    }
    if (halfUp > 0) {
        PrintGoal(out, "the same in half-up mode", halfUp / 1000, "us", "< 1 us", halfUp < 1000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!InitBenchmarks(argc, argv)) {
        return 1;
    }
    RunBenchmarks(Summary);
    return 0;
}
