// Speed of the calculator's own work: reading an amount, the VAT
// calculation, the words, and one whole calculation from the entered text to
// the six texts of the window. ICU's Russian spell-out of the same numbers
// runs in the same process as the reference, and the C library's strtold_l
// as the reference of the text reader.
//
// Run by hand (not part of the test suite), from a Release build:
//   nds_bench [--benchmark_repetitions=5 ...]
// After the table it prints the ratios the goals are stated in.

#include <benchmark/benchmark.h>
#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "lib/money/Money.h"
#include "lib/text/ReadNumber.h"
#include "nds/c.h"
#include "nds/nds.h"

namespace {

using namespace nds;

void BM_ParseAmountText(benchmark::State& state) {
    const Amounts& amounts = TheAmounts();
    std::string normalised;
    std::size_t i = 0;
    for (auto _ : state) {
        double value = 0;
        const Error error = detail::ParseAmountText(amounts.Texts[i], normalised, ',', value);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(value);
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_ParseAmountText);

void BM_CalculateFromGross(benchmark::State& state) {
    const Amounts& amounts = TheAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        detail::VatAmounts result;
        const Error error = detail::CalculateFromGross(amounts.Values[i], StandardVatRate, result);
        benchmark::DoNotOptimize(error);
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

// The words line through the options, with the default ones: the
// calculator's line, as BM_AmountInWords writes it, after the options'
// checks.
void BM_AmountLineDefault(benchmark::State& state) {
    const Amounts& amounts = TheAmounts();
    const Options options;
    std::size_t i = 0;
    for (auto _ : state) {
        std::string line = AmountInWords(amounts.Values[i], options);
        benchmark::DoNotOptimize(line.data());
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_AmountLineDefault);

// A declined line of another currency with its kopecks in words too, the
// most words a line can have: "ста двадцати пяти тысяч восьмисот одного
// доллара США пятидесяти центов".
void BM_AmountLineGenitiveUsdWords(benchmark::State& state) {
    const Amounts& amounts = TheAmounts();
    Options options;
    options.currency = Currency::USD;
    options.grammaticalCase = GrammaticalCase::Genitive;
    options.fraction = Fraction::Words;
    std::size_t i = 0;
    for (auto _ : state) {
        std::string line = AmountInWords(amounts.Values[i], options);
        benchmark::DoNotOptimize(line.data());
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_AmountLineGenitiveUsdWords);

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

// Texts of 1 to 19 digits, evenly over the lengths, with "." before the last
// two from three digits up ("7", "42", "1.80" ... "12345678901234567.89"):
// the digits that the reader's fast path takes whole, from a fixed seed.
const std::vector<std::string>& NumberTexts() {
    static const std::vector<std::string> texts = [] {
        std::mt19937_64 random(20260101);
        std::vector<std::string> set;
        set.reserve(AmountCount);
        for (std::size_t i = 0; i < AmountCount; ++i) {
            const std::size_t digits = 1 + i % 19;
            std::string text;
            for (std::size_t d = 0; d < digits; ++d) {
                if (digits >= 3 && d == digits - 2) {
                    text.push_back('.');
                }
                const auto low = d == 0 && digits > 1 ? 1u : 0u;
                text.push_back(static_cast<char>('0' + low + random() % (10 - low)));
            }
            set.push_back(std::move(text));
        }
        return set;
    }();
    return texts;
}

// The calculator's reading of a text to the nearest extended value.
void BM_ReadExtended(benchmark::State& state) {
    const std::vector<std::string>& texts = NumberTexts();
    std::size_t i = 0;
    for (auto _ : state) {
        detail::Extended value;
        const bool read = detail::ReadExtended(texts[i], '.', value);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(value);
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_ReadExtended);

// The same texts through the C library's correctly rounded reading into a
// long double, in a C locale object of its own: the process locale is
// neither read nor changed.
void BM_StrtoldC(benchmark::State& state) {
    const std::vector<std::string>& texts = NumberTexts();
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c == static_cast<locale_t>(nullptr)) {
        state.SkipWithError("no C locale object");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        char* end = nullptr;
        const long double value = strtold_l(texts[i].c_str(), &end, c);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(end);
        i = (i + 1) & AmountMask;
    }
    freelocale(c);
}
BENCHMARK(BM_StrtoldC);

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

// The texts of BM_WholeCalculation through the C interface, as a C program
// calls it: into the caller's fixed fields, which it copies the six texts
// to from one reused result of its own.
void BM_CWholeCalculation(benchmark::State& state) {
    const Amounts& amounts = TheAmounts();
    nds_options options;
    nds_options_default(&options);
    options.decimal_separator = ',';
    nds_result result;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& text = amounts.Texts[i];
        const int error = nds_calculate(text.data(), text.size(), &options, &result);
        benchmark::DoNotOptimize(error);
        char* words = result.vat.words;
        benchmark::DoNotOptimize(words);
        i = (i + 1) & AmountMask;
    }
}
BENCHMARK(BM_CWholeCalculation);

void Summary(std::FILE* out, const RecordingReporter& times) {
    const double icu = times.Nanoseconds("BM_IcuSpellOut");
    const double amountWords = times.Nanoseconds("BM_AmountInWords");
    const double numberWords = times.Nanoseconds("BM_NumberInWords");
    const double whole = times.Nanoseconds("BM_WholeCalculation");
    const double halfUp = times.Nanoseconds("BM_WholeCalculationHalfUp");
    const double c = times.Nanoseconds("BM_CWholeCalculation");
    const double readExtended = times.Nanoseconds("BM_ReadExtended");
    const double strtold = times.Nanoseconds("BM_StrtoldC");
    if (icu > 0 && amountWords > 0) {
        PrintGoal(out, "AmountInWords, times faster than ICU", icu / amountWords, "x", ">= 20x",
                  icu / amountWords >= 20);
    }
    const double lineDefault = times.Nanoseconds("BM_AmountLineDefault");
    const double lineDeclined = times.Nanoseconds("BM_AmountLineGenitiveUsdWords");
    if (lineDefault > 0 && lineDeclined > 0) {
        PrintGoal(out, "genitive USD line, words, over the default", lineDeclined / lineDefault,
                  "x", "<= 1.5x", lineDeclined / lineDefault <= 1.5);
    }
    // The options' checks on the way to the calculator's own line.
    if (lineDefault > 0 && amountWords > 0) {
        std::fprintf(out, "  %-44s %8.2f x\n", "default line by the options, over today's",
                     lineDefault / amountWords);
    }
    if (icu > 0 && numberWords > 0) {
        std::fprintf(out, "  %-44s %8.2f x\n", "NumberInWords, times faster than ICU",
                     icu / numberWords);
    }
    if (whole > 0) {
        PrintGoal(out, "whole calculation, text to six texts", whole / 1000, "us", "< 0.4 us",
                  whole < 400);
    }
    if (halfUp > 0) {
        PrintGoal(out, "the same in half-up mode", halfUp / 1000, "us", "< 1 us", halfUp < 1000);
    }
    if (c > 0 && whole > 0) {
        PrintGoal(out, "nds_calculate, its time over Calculate's", c / whole, "x", "<= 1.05x",
                  c / whole <= 1.05);
    }
    if (readExtended > 0 && strtold > 0) {
        PrintGoal(out, "ReadExtended, times faster than strtold_l", strtold / readExtended, "x",
                  ">= 2.5x", strtold / readExtended >= 2.5);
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
