#include "cli/Options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/Formats.h"
#include "cli/LineReader.h"
#include "cli/NdsCli.h"
#include "lib/money/Money.h"

namespace nds::cli {

namespace {

// The output formats are nds's own; the words of the calculation's options
// are the library's.
struct FormatWord {
    std::string_view text;
    OutputFormat value;
};

constexpr std::array<FormatWord, 3> FormatWords{{
    {"text", OutputFormat::Text},
    {"tsv", OutputFormat::Tsv},
    {"json", OutputFormat::Json},
}};

// Matched as the library matches its words: ignoring ASCII case and the
// spaces around the word.
std::optional<OutputFormat> ParseFormat(std::string_view text) {
    constexpr std::string_view Spaces = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(Spaces);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(Spaces) - first + 1);
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (const FormatWord& word : FormatWords) {
        if (std::equal(text.begin(), text.end(), word.text.begin(), word.text.end(),
                       [&](char a, char b) { return lower(a) == b; })) {
            return word.value;
        }
    }
    return std::nullopt;
}

// "text, tsv, json", in the form of the library's lists of words, or with
// another separator: "text|tsv|json" for the help.
std::string FormatList(std::string_view separator = ", ") {
    std::string list;
    for (const FormatWord& word : FormatWords) {
        if (!list.empty()) {
            list += separator;
        }
        list += word.text;
    }
    return list;
}

// Turns one of the words into the number of its enum value, which CLI11 then
// stores into the enum the option is bound to; anything else is refused with
// a message that names every word, in the list the library gives every front
// end. CLI::CheckedTransformer does the same with another message.
template <typename Enum>
CLI::Validator WordOf(std::optional<Enum> (*parse)(std::string_view), std::string list) {
    return CLI::Validator(
        [parse, list = std::move(list)](std::string& text) -> std::string {
            if (const std::optional<Enum> value = parse(text)) {
                text = std::to_string(static_cast<int>(*value));
                return {};
            }
            return "'" + text + "' is not one of: " + list;
        },
        "");
}

// Reads a words option into its field of the options, by the library's table,
// which also words the refusal. Read in a validator, as the rate is, so that
// a bad word is reported before a repeated option.
CLI::Validator ReadWord(const nds::WordOption& option, nds::Options& calculation) {
    return CLI::Validator(
        [&option, &calculation](const std::string& text) -> std::string {
            if (!option.read(text, calculation)) {
                return nds::WordRefusal(option, text);
            }
            return {};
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
            const std::optional<int> value = nds::ParseRate(text);
            if (!value) {
                return std::string(nds::RateRule()) + ", not '" + text + "'";
            }
            rate = *value;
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
                return std::string(nds::SeparatorRule());
            }
            return {};
        },
        "");
}

constexpr const char* Description =
    "Russian VAT (НДС) calculator: from an amount with VAT (gross), the amount\n"
    "without VAT (net) and the VAT; or from the net amount, the gross and the VAT.\n"
    "Each as a number and in Russian words.";

// The figures come from the constants that the reader and the formats use,
// so that the help cannot tell another story.
std::string HelpFooter() {
    return R"(Amounts:
  With no AMOUNT, one amount is read from each line of standard input (a
  trailing carriage return is dropped, and so is a UTF-8 byte order mark at
  the very start of the input; an input that starts with a UTF-16 byte order
  mark is read as UTF-16) and each result is written as soon as it is
  calculated. In an amount both "." and "," stand for the decimal separator
  and spaces are ignored.
  An argument that begins with "-" is an amount when a digit, ".", "," or
  the decimal separator follows the "-" (-5, -.5, -1e3); put "--" before
  any other amount that begins with "-". Any other argument that begins
  with "-" and is not an option is a usage error.
  A line longer than )" +
           std::to_string(MaxLineBytes >> 20) + " MiB (" + std::to_string(MaxLineBytes) +
           R"( bytes) is not calculated: its row has
  the error «Неверный формат входных данных!», and its input is the first
  )" + std::to_string(CutLineShownBytes) +
           R"( bytes of the line followed by "…[cut: N bytes]", N being the length
  of the line.

Rounding:
)" + std::string(nds::RoundingHelp()) +
           R"(
Words:
  plain     одна тысяча сто восемьдесят рублей 00 копеек
  capital   Одна тысяча сто восемьдесят рублей 00 копеек
  contract  1 180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек
  --currency CODE   )" +
           std::string(nds::CurrencyWords()) + R"(
                    (RUR for RUB): «одна тысяча сто восемьдесят долларов США 00
                    центов»
  --case CASE       nominative, genitive, dative, accusative, instrumental,
                    prepositional, or in Russian (родительный ...): «одной
                    тысячи ста восьмидесяти рублей 00 копеек» in the genitive
  --fraction words  «одна тысяча сто восемьдесят рублей ноль копеек»
  The words of every option are matched ignoring case and the spaces around
  them: --currency usd, --case " Родительный ", --from Net.
  The style, currency, case and fraction change the three words fields in
  every format; the TSV header and the JSON keys stay.

Output:
  text  For each amount: the amount with VAT, without VAT and the VAT, each
        as a number and in words. A failed amount is reported on standard
        error as: nds: [line N: ]"<input>": <message>. In <input>, control
        characters, bytes that are not UTF-8 and invisible characters are
        escaped (\t, \x1b, \xff, \u00a0, \ufeff), and an input longer than
        about 60 bytes is cut, marked "...".
  tsv   A header line, then one row per amount in input order:
        input, gross, gross_words, net, net_words, vat, vat_words, error.
        The error field is empty on success; on failure the six result
        fields are empty. Tab, line feed, carriage return, backslash and NUL
        in a field are written as \t, \n, \r, \\ and \0.
  json  One JSON object per line: {"input", "gross", "net", "vat"}, each
        amount as {"amount", "words"}; or {"input", "error"}. Bytes of the
        input that are not valid UTF-8 are replaced by U+FFFD.
  In tsv and json a failed amount is a row on standard output, like any other.
  A row is written whole or not at all: when the output fails half way
  through one (a full disk), a regular file is cut back to the end of the
  last whole row; a pipe or a terminal keeps the part already written. The
  output is UTF-8 whatever the locale's character set.

Exit status:
  0  every amount was calculated
  1  at least one amount failed (the others are still calculated), or the
     output (results, help or version) could not be written
  2  usage error; nothing was calculated
  3  nds had to stop: out of memory, or standard input could not be read.
     Standard error names the input line it stopped at; the rows before it
     are complete, that line and the ones after it have none.
)";
}

// An argument that begins with "-" and would read as an amount: the amount
// grammar wants a digit or the separator right after the sign, and the
// normalisation of the amount turns "." and "," into the separator and drops
// spaces. Nothing else can follow a "-" in an amount, and no option begins
// with any of these.
bool LooksLikeNegativeAmount(std::string_view argument, char separator) {
    // The spaces that the amount's reading drops, the no-break ones of
    // pasted figures too ("-\u00A05"), may stand between the sign and the
    // number.
    std::size_t next = 1;
    while (const std::size_t space = nds::detail::SpaceLength(argument.substr(next))) {
        next += space;
    }
    if (next == argument.size()) {
        return argument.size() == 1;  // "-" alone: no option, an amount that fails
    }
    const char c = argument[next];
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == separator;
}

// The command line split before CLI11 sees it. CLI11 takes "-.5" for the
// short option "." and "---format" for an amount; so the amounts are picked
// out here by the rules of the help, and CLI11 gets only the options, each
// with its value in a form it cannot mistake for another option.
struct SplitCommandLine {
    std::vector<std::string> optionArguments;  // for CLI11, the program name first
    std::vector<std::string> amounts;
    // "-" arguments whose fate depends on the decimal separator, which is
    // known only once the options are read: their index in amounts and
    // their position on the command line.
    std::vector<std::pair<std::size_t, int>> undecided;
    std::string error;  // reported before anything CLI11 finds
    // Reported only when CLI11 finds nothing, as it reported unexpected
    // arguments after the values it refused; with the argument's position.
    std::vector<std::pair<int, std::string>> deferred;
};

SplitCommandLine Split(int argc, const char* const* argv, const CLI::App& app) {
    SplitCommandLine split;
    split.optionArguments.emplace_back(argc > 0 ? argv[0] : "nds");
    bool amountsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (amountsOnly || argument.empty() || argument[0] != '-') {
            split.amounts.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            amountsOnly = true;
            continue;
        }
        if (argument.substr(0, 2) != "--") {
            if (argument == "-h") {
                split.optionArguments.emplace_back(argument);
            } else if (LooksLikeNegativeAmount(argument, '\0')) {
                split.amounts.emplace_back(argument);
            } else {
                split.undecided.emplace_back(split.amounts.size(), i);
                split.amounts.emplace_back(argument);
            }
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name(argument.substr(0, equals));
        const CLI::Option* option = app.get_option_no_throw(name);
        if (option == nullptr) {
            split.deferred.emplace_back(i, "unknown option '" + name + "'");
            continue;
        }
        if (option->get_items_expected_max() == 0) {
            if (equals != std::string_view::npos) {
                split.deferred.emplace_back(i, name + " takes no value");
            } else {
                split.optionArguments.emplace_back(name);
            }
            continue;
        }
        std::string value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--") {
            value = argv[++i];
        } else {
            split.error = name + " needs a value";
            return split;
        }
        // CLI11 reads "--rate=" as "--rate" without a value; an empty value
        // goes as an argument of its own, which CLI11 cannot take for an
        // option.
        if (value.empty()) {
            split.optionArguments.push_back(name);
            split.optionArguments.emplace_back();
        } else {
            std::string joined = name;
            joined += '=';
            joined += value;
            split.optionArguments.push_back(std::move(joined));
        }
    }
    return split;
}

// Writes the help or the version; output that cannot be written fails like
// the results do.
int WriteInformation(const CLI::App& app, const CLI::Error& e, std::ostream& out, std::ostream& err,
                     const char* what) {
    app.exit(e, out, err);
    out.flush();
    if (out.fail()) {
        err << "nds: the " << what << " could not be written\n";
        err.flush();
        return nds::cli::NdsExitAmountFailed;
    }
    return nds::cli::NdsExitSuccess;
}

// Writes a usage error the way every message of nds looks.
int UsageError(std::ostream& err, std::string_view message) {
    err << "nds: " << message << "\nRun with --help for more information.\n";
    err.flush();
    return nds::cli::NdsExitUsage;
}

// Turns what CLI11 refused into our words. Only the options reach it, so it
// can refuse a value (the validators' messages, already ours, prefixed with
// the option) or an option given more than once.
std::string UsageMessage(const CLI::ParseError& e, const CLI::App& app) {
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        // CLI11 checks the options in the order they were added, so the
        // first one given twice is the one it refused.
        for (const CLI::Option* option : app.get_options()) {
            if (option->count() > 1) {
                return option->get_name() + " is given more than once";
            }
        }
    }
    return e.what();
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, char localeSeparator,
                                    std::ostream& out, std::ostream& err, Options& options) {
    options = Options{};
    options.calculation.decimalSeparator = localeSeparator;

    // CLI11 checks the options in the order they are added, whatever their
    // order on the command line: the order decides which of two bad options
    // is reported.
    CLI::App app{Description, "nds"};
    // The words options from the library's table, in its order, the rate,
    // separator and format after the first: the amount's direction is nds's
    // first option, under the name it has always had.
    for (const nds::WordOption& option : nds::WordOptions()) {
        const std::string name =
            option.name == "direction" ? "--from" : "--" + std::string(option.name);
        app.add_option(name)
            ->description(std::string(option.help))
            ->type_name(std::string(option.alternatives))
            ->check(ReadWord(option, options.calculation));
        if (option.name != "direction") {
            continue;
        }
        app.add_option("--rate", "VAT rate, a whole number from 0 to 100; default 18")
            ->type_name("PERCENT")
            ->check(ReadRate(options.calculation.rate));
        app.add_option("--decimal-separator", options.calculation.decimalSeparator,
                       "Decimal separator; default from the locale")
            ->type_name("C")
            ->check(DecimalSeparator());
        app.add_option("--format", options.format, "Output format; default text")
            ->type_name(FormatList("|"))
            ->transform(WordOf(&ParseFormat, FormatList()));
    }
    app.add_option("AMOUNT", options.amounts, "Amounts; with none, read standard input")
        ->type_name("");
    app.set_version_flag("--version", "nds " NDS_VERSION);
    app.footer(HelpFooter());

    SplitCommandLine split = Split(argc, argv, app);
    if (!split.error.empty()) {
        return UsageError(err, split.error);
    }
    std::vector<const char*> optionArgv;
    for (const std::string& argument : split.optionArguments) {
        optionArgv.push_back(argument.c_str());
    }
    try {
        app.parse(static_cast<int>(optionArgv.size()), optionArgv.data());
    } catch (const CLI::CallForHelp& e) {
        return WriteInformation(app, e, out, err, "help");
    } catch (const CLI::CallForAllHelp& e) {
        return WriteInformation(app, e, out, err, "help");
    } catch (const CLI::CallForVersion& e) {
        return WriteInformation(app, e, out, err, "version");
    } catch (const CLI::ParseError& e) {
        return UsageError(err, UsageMessage(e, app));
    }
    for (const auto& [index, position] : split.undecided) {
        if (!LooksLikeNegativeAmount(split.amounts[index], options.calculation.decimalSeparator)) {
            split.deferred.emplace_back(position, "unknown option '" + split.amounts[index] + "'");
        }
    }
    if (!split.deferred.empty()) {
        return UsageError(err,
                          std::min_element(split.deferred.begin(), split.deferred.end())->second);
    }
    options.amounts = std::move(split.amounts);
    return std::nullopt;
}

}  // namespace nds::cli
