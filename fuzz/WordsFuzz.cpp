// Arbitrary amounts and options through the declined words lines, and
// arbitrary texts through the option words. The first eight bytes are the
// rubles, the ninth the kopecks (any of -128 ... 127, so that the refusals
// are reached), the tenth the currency, the eleventh the case, fraction and
// style, each taken from a few bits so that values naming nothing occur too;
// the rest is the text given to every option's reading in the library's
// table and to SpellAmount.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz/Utf8.h"
#include "nds/nds.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s: [%s]\n", what, detail.c_str());
    std::abort();
}

bool ShouldRefuse(const nds::MoneyAmount& amount, const nds::Options& options) {
    const bool badKopecks = amount.Kopecks < -99 || amount.Kopecks > 99 ||
                            (amount.Rubles < 0 && amount.Kopecks > 0) ||
                            (amount.Rubles > 0 && amount.Kopecks < 0);
    return badKopecks || static_cast<unsigned>(options.currency) > 12 ||
           static_cast<unsigned>(options.grammaticalCase) > 5 ||
           static_cast<unsigned>(options.fraction) > 1 || static_cast<unsigned>(options.style) > 2;
}

void CheckLine(const nds::MoneyAmount& amount, const nds::Options& options) {
    std::string line;
    try {
        line = nds::AmountInWords(amount, options);
    } catch (const std::invalid_argument&) {
        if (!ShouldRefuse(amount, options)) {
            Fail("refused a good amount", std::to_string(amount.Rubles));
        }
        return;
    }
    if (ShouldRefuse(amount, options)) {
        Fail("took a bad amount", line);
    }
    if (!IsValidUtf8(line)) {
        Fail("invalid UTF-8", line);
    }
    if (line.empty() || line.front() == ' ' || line.back() == ' ' ||
        line.find("  ") != std::string::npos) {
        Fail("spaces out of place", line);
    }
    const bool negative = amount.Rubles < 0 || amount.Kopecks < 0;
    if (options.style == nds::Style::Plain && (line.rfind("минус ", 0) == 0) != negative) {
        Fail("sign does not match the amount", line);
    }
    // The default words are the calculator's line.
    if (options.currency == nds::Currency::RUB &&
        options.grammaticalCase == nds::GrammaticalCase::Nominative &&
        options.fraction == nds::Fraction::Digits &&
        line != nds::AmountInWords(amount, options.style, options.decimalSeparator)) {
        Fail("default words differ from the calculator's", line);
    }
}

// A word that parses names its value, and the name parses back to it.
template <typename Parse, typename Name>
void CheckWord(std::string_view text, Parse parse, Name name) {
    const auto value = parse(text);
    if (value && parse(name(*value)) != value) {
        Fail("a name that does not parse back", std::string(text));
    }
}

// A word that the table reads changes its option alone, and writes back
// as a word that reads to the same; a refused one changes nothing.
void CheckTable(std::string_view text) {
    for (const nds::WordOption& option : nds::WordOptions()) {
        const nds::Options before;
        nds::Options options;
        if (!option.read(text, options)) {
            for (const nds::WordOption& other : nds::WordOptions()) {
                if (other.write(options) != other.write(before)) {
                    Fail("a refused word changed an option", std::string(text));
                }
            }
            continue;
        }
        nds::Options again;
        if (!option.read(option.write(options), again) ||
            option.write(again) != option.write(options)) {
            Fail("a written word that does not read back", std::string(text));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 11) {
        return 0;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    nds::MoneyAmount amount;
    amount.Rubles = static_cast<std::int64_t>(bits);
    amount.Kopecks = static_cast<std::int8_t>(data[8]);
    nds::Options options;
    options.decimalSeparator = ',';
    options.currency = static_cast<nds::Currency>(data[9] & 0x0F);
    options.grammaticalCase = static_cast<nds::GrammaticalCase>(data[10] & 0x07);
    options.fraction = static_cast<nds::Fraction>((data[10] >> 3) & 0x03);
    options.style = static_cast<nds::Style>((data[10] >> 5) & 0x03);
    CheckLine(amount, options);

    const std::string_view text(reinterpret_cast<const char*>(data + 11), size - 11);
    CheckWord(text, nds::ParseCurrency, nds::CurrencyName);
    CheckWord(text, nds::ParseCase, nds::CaseName);
    CheckWord(text, nds::ParseCase, nds::CaseRussianName);
    CheckWord(text, nds::ParseFraction, nds::FractionName);
    CheckTable(text);
    if (!ShouldRefuse({}, options)) {
        std::string words = "kept from before";
        const nds::Error error = nds::SpellAmount(text, options, words);
        if ((error == nds::Error::None) == words.empty() || !IsValidUtf8(words)) {
            Fail("a spelt text whose words do not match its error", std::string(text));
        }
    }
    for (const nds::GrammaticalCase grammaticalCase :
         {nds::GrammaticalCase::Nominative, nds::GrammaticalCase::Instrumental}) {
        const std::string words =
            nds::NumberInWords(amount.Rubles, grammaticalCase, nds::Gender::Feminine);
        if (!IsValidUtf8(words) || words.empty() || words.back() == ' ') {
            Fail("malformed number words", words);
        }
    }
    return 0;
}
