#include "cli/Options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include <CLI/CLI.hpp>

#include "cli/NdsCli.h"

namespace nds::cli {

namespace {

template <typename Enum>
struct Word {
    std::string_view text;
    Enum value;
};

constexpr std::array<Word<nds::Direction>, 2> DirectionWords{{
    {"gross", nds::Direction::FromGross},
    {"net", nds::Direction::FromNet},
}};

constexpr std::array<Word<OutputFormat>, 3> FormatWords{{
    {"text", OutputFormat::Text},
    {"tsv", OutputFormat::Tsv},
    {"json", OutputFormat::Json},
}};

// Turns one of the words into the number of its enum value, which CLI11 then
// stores into the enum the option is bound to; anything else is refused with
// a message that names every word. CLI::CheckedTransformer does the same with
// another message.
template <typename Enum, std::size_t N>
CLI::Validator WordOf(const std::array<Word<Enum>, N>& words) {
    return CLI::Validator(
        [&words](std::string& text) -> std::string {
            const auto* found =
                std::find_if(words.begin(), words.end(),
                             [&text](const Word<Enum>& w) { return w.text == text; });
            if (found != words.end()) {
                text = std::to_string(static_cast<int>(found->value));
                return {};
            }
            std::string message = "'" + text + "' is not one of";
            for (const Word<Enum>& word : words) {
                message += ' ';
                message += word.text;
            }
            return message;
        },
        "");
}

// Reads the rate into `rate`: exactly a whole number from 0 to 100, digits
// only. The rate is read here, in a validator, and not by binding the option
// to an int: CLI11 converts integers with base 0, so "010" would be octal;
// and it runs validators on each value before its one-value rule, so a bad
// value keeps being reported before a repeated option.
CLI::Validator ReadRate(int& rate) {
    return CLI::Validator(
        [&rate](const std::string& text) -> std::string {
            const char* first = text.data();
            const char* last = first + text.size();
            int value = -1;
            const bool digitsOnly = !text.empty() && std::all_of(first, last, [](char c) {
                return c >= '0' && c <= '9';
            });
            if (digitsOnly) {
                const auto [end, error] = std::from_chars(first, last, value);
                if (error != std::errc() || end != last) {
                    value = -1;
                }
            }
            if (value < 0 || value > 100) {
                return "the rate must be a whole number from 0 to 100, not '" + text + "'";
            }
            rate = value;
            return {};
        },
        "");
}

// Accepts one character that IsValidDecimalSeparator allows; CLI11 then
// stores it into the bound char. Without this check CLI11 would take a longer
// text as a character code ("44" as ',').
CLI::Validator DecimalSeparator() {
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (text.size() != 1 || !nds::IsValidDecimalSeparator(text[0])) {
                return "the decimal separator must be one printable ASCII character other than "
                       "a digit, '+', '-', 'e' or 'E'";
            }
            return {};
        },
        "");
}

constexpr const char* Description =
    "Russian VAT (НДС) calculator: from an amount with VAT (gross), the amount\n"
    "without VAT (net) and the VAT; or from the net amount, the gross and the VAT.\n"
    "Each as a number and in Russian words.";

constexpr const char* HelpFooter = R"(Amounts:
  With no AMOUNT, one amount is read from each line of standard input (a
  trailing carriage return is dropped) and each result is written as soon as
  it is calculated. In an amount both "." and "," stand for the decimal
  separator and spaces are ignored. Put "--" before amounts that begin
  with "-".

Output:
  text  For each amount: the amount with VAT, without VAT and the VAT, each
        as a number and in words. A failed amount is reported on standard
        error as: nds: [line N: ]"<input>": <message>
  tsv   A header line, then one row per amount in input order:
        input, gross, gross_words, net, net_words, vat, vat_words, error.
        The error field is empty on success; on failure the six result
        fields are empty. Tab, line feed, carriage return, backslash and NUL
        in a field are written as \t, \n, \r, \\ and \0.
  json  One JSON object per line: {"input", "gross", "net", "vat"}, each
        amount as {"amount", "words"}; or {"input", "error"}. Bytes of the
        input that are not valid UTF-8 are replaced by U+FFFD.
  In tsv and json a failed amount is a row on standard output, like any other.

Exit status:
  0  every amount was calculated
  1  at least one amount failed (the others are still calculated), or the
     results could not be written
  2  usage error; nothing was calculated
)";

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, char localeSeparator,
                                    std::ostream& out, std::ostream& err, Options& options) {
    options = Options{};
    options.calculation.decimalSeparator = localeSeparator;

    // CLI11 checks the options in the order they are added, whatever their
    // order on the command line: the order decides which of two bad options
    // is reported.
    CLI::App app{Description, "nds"};
    app.add_option("--from", options.calculation.direction,
                   "Amounts include VAT (gross, default) or not (net)")
        ->type_name("gross|net")
        ->transform(WordOf(DirectionWords));
    app.add_option("--rate", "VAT rate, a whole number from 0 to 100; default 18")
        ->type_name("PERCENT")
        ->check(ReadRate(options.calculation.rate));
    app.add_option("--decimal-separator", options.calculation.decimalSeparator,
                   "Decimal separator; default from the locale")
        ->type_name("C")
        ->check(DecimalSeparator());
    app.add_option("--format", options.format, "Output format; default text")
        ->type_name("text|tsv|json")
        ->transform(WordOf(FormatWords));
    app.add_option("AMOUNT", options.amounts, "Amounts; with none, read standard input")
        ->type_name("");
    app.set_version_flag("--version", "nds " NDS_VERSION);
    app.footer(HelpFooter);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here too, with status 0.
        const int status = app.exit(e, out, err);
        out.flush();
        return status == 0 ? NdsExitSuccess : NdsExitUsage;
    }
    return std::nullopt;
}

}  // namespace nds::cli
