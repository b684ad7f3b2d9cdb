// The command line of nds read into its options: each value lands in its
// field as the number or enum it stands for, and each refusal keeps its exact
// message.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/NdsCli.h"
#include "cli/Options.h"
#include "nds/nds.h"

namespace {

using nds::cli::OutputFormat;

struct Parsed {
    std::optional<int> Status;
    nds::cli::Options Options;
    std::string Out;
    std::string Err;
};

Parsed Parse(const std::vector<std::string>& args, char localeSeparator = ';') {
    std::vector<const char*> argv{"nds"};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    Parsed parsed;
    parsed.Status = nds::cli::ParseCommandLine(static_cast<int>(argv.size()), argv.data(),
                                               localeSeparator, out, err, parsed.Options);
    parsed.Out = out.str();
    parsed.Err = err.str();
    return parsed;
}

TEST(Options, each_value_lands_in_its_field) {
    struct Case {
        std::vector<std::string> Args;
        nds::Direction Direction;
        int Rate;
        char Separator;
        OutputFormat Format;
        std::vector<std::string> Amounts;
    };
    using nds::Direction;
    const Case cases[] = {
        {{}, Direction::FromGross, 18, ';', OutputFormat::Text, {}},
        {{"--from", "net"}, Direction::FromNet, 18, ';', OutputFormat::Text, {}},
        {{"--from", "gross"}, Direction::FromGross, 18, ';', OutputFormat::Text, {}},
        {{"--rate", "0"}, Direction::FromGross, 0, ';', OutputFormat::Text, {}},
        {{"--rate", "100"}, Direction::FromGross, 100, ';', OutputFormat::Text, {}},
        // Leading zeros are decimal, never octal.
        {{"--rate", "010"}, Direction::FromGross, 10, ';', OutputFormat::Text, {}},
        {{"--rate", "018"}, Direction::FromGross, 18, ';', OutputFormat::Text, {}},
        {{"--rate=20"}, Direction::FromGross, 20, ';', OutputFormat::Text, {}},
        {{"--decimal-separator", "."}, Direction::FromGross, 18, '.', OutputFormat::Text, {}},
        {{"--decimal-separator", "\\"}, Direction::FromGross, 18, '\\', OutputFormat::Text, {}},
        {{"--format", "tsv"}, Direction::FromGross, 18, ';', OutputFormat::Tsv, {}},
        {{"--format", "json"}, Direction::FromGross, 18, ';', OutputFormat::Json, {}},
        {{"--from", " Net", "--format", "TSV "},
         Direction::FromNet,
         18,
         ';',
         OutputFormat::Tsv,
         {}},
        {{"--format", "text"}, Direction::FromGross, 18, ';', OutputFormat::Text, {}},
        {{"1180", "--from", "net", "--", "-5", "--rate"},
         Direction::FromNet,
         18,
         ';',
         OutputFormat::Text,
         {"1180", "-5", "--rate"}},
        // Amounts that begin with "-" need no "--", in their place among
        // the others; a value that begins with "-" stays the option's.
        {{"-.5", "--format=tsv", "-,5", "1", "-1e3", "- 2", "-"},
         Direction::FromGross,
         18,
         ';',
         OutputFormat::Tsv,
         {"-.5", "-,5", "1", "-1e3", "- 2", "-"}},
        // The no-break spaces of pasted figures count as spaces there too.
        {{"-\xC2\xA0"
          "5",
          "- \xE2\x80\xAF"
          "1\xE2\x80\x89"
          "180"},
         Direction::FromGross,
         18,
         ';',
         OutputFormat::Text,
         {"-\xC2\xA0"
          "5",
          "- \xE2\x80\xAF"
          "1\xE2\x80\x89"
          "180"}},
        // The decimal separator in effect counts as well, the locale's...
        {{"-;5"}, Direction::FromGross, 18, ';', OutputFormat::Text, {"-;5"}},
        // ...or the option's, wherever the option stands.
        {{"-\\5", "--decimal-separator", "\\"},
         Direction::FromGross,
         18,
         '\\',
         OutputFormat::Text,
         {"-\\5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const Parsed parsed = Parse(c.Args);
        EXPECT_EQ(parsed.Status, std::nullopt) << parsed.Err;
        EXPECT_EQ(parsed.Options.calculation.direction, c.Direction);
        EXPECT_EQ(parsed.Options.calculation.rate, c.Rate);
        EXPECT_EQ(parsed.Options.calculation.decimalSeparator, c.Separator);
        EXPECT_EQ(parsed.Options.format, c.Format);
        EXPECT_EQ(parsed.Options.amounts, c.Amounts);
        EXPECT_EQ(parsed.Out, "");
        EXPECT_EQ(parsed.Err, "");
    }
}

TEST(Options, rounding_and_style_land_in_their_fields) {
    struct Case {
        std::vector<std::string> Args;
        nds::Rounding Rounding;
        nds::Style Style;
    };
    using nds::Rounding;
    using nds::Style;
    const Case cases[] = {
        {{}, Rounding::Auto, Style::Plain},
        {{"--rounding", "calculator"}, Rounding::Calculator, Style::Plain},
        {{"--rounding=half-up"}, Rounding::HalfUp, Style::Plain},
        {{"--rounding", "auto", "--style", "contract"}, Rounding::Auto, Style::Contract},
        {{"--style", "capital"}, Rounding::Auto, Style::Capital},
        {{"--style", "contract", "--rounding", "half-up"}, Rounding::HalfUp, Style::Contract},
        {{"--style", "plain"}, Rounding::Auto, Style::Plain},
        // Every option's words, as people type them.
        {{"--rounding", "Half-Up", "--style", " CONTRACT "}, Rounding::HalfUp, Style::Contract},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const Parsed parsed = Parse(c.Args);
        EXPECT_EQ(parsed.Status, std::nullopt) << parsed.Err;
        EXPECT_EQ(parsed.Options.calculation.rounding, c.Rounding);
        EXPECT_EQ(parsed.Options.calculation.style, c.Style);
    }
}

TEST(Options, currency_case_and_fraction_land_in_their_fields) {
    struct Case {
        std::vector<std::string> Args;
        nds::Currency Currency;
        nds::GrammaticalCase GrammaticalCase;
        nds::Fraction Fraction;
    };
    using nds::Currency;
    using nds::Fraction;
    using nds::GrammaticalCase;
    const Case cases[] = {
        {{}, Currency::RUB, GrammaticalCase::Nominative, Fraction::Digits},
        {{"--currency", "USD"}, Currency::USD, GrammaticalCase::Nominative, Fraction::Digits},
        {{"--currency= eur "}, Currency::EUR, GrammaticalCase::Nominative, Fraction::Digits},
        {{"--currency", "RUR"}, Currency::RUB, GrammaticalCase::Nominative, Fraction::Digits},
        {{"--case", "Dative"}, Currency::RUB, GrammaticalCase::Dative, Fraction::Digits},
        {{"--case", "предложный"}, Currency::RUB, GrammaticalCase::Prepositional, Fraction::Digits},
        {{"--case", "ТВОРИТЕЛЬНЫЙ", "--fraction", "words", "--currency", "aed"},
         Currency::AED,
         GrammaticalCase::Instrumental,
         Fraction::Words},
        {{"--fraction", "digits"}, Currency::RUB, GrammaticalCase::Nominative, Fraction::Digits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const Parsed parsed = Parse(c.Args);
        EXPECT_EQ(parsed.Status, std::nullopt) << parsed.Err;
        EXPECT_EQ(parsed.Options.calculation.currency, c.Currency);
        EXPECT_EQ(parsed.Options.calculation.grammaticalCase, c.GrammaticalCase);
        EXPECT_EQ(parsed.Options.calculation.fraction, c.Fraction);
    }
}

TEST(Options, start_afresh_whatever_the_options_held_before) {
    nds::cli::Options options;
    options.calculation.rate = 20;
    options.format = OutputFormat::Json;
    options.amounts = {"1"};
    const char* argv[] = {"nds"};
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(nds::cli::ParseCommandLine(1, argv, ',', out, err, options), std::nullopt);
    EXPECT_EQ(options.calculation.rate, nds::StandardVatRate);
    EXPECT_EQ(options.format, OutputFormat::Text);
    EXPECT_TRUE(options.amounts.empty());
    EXPECT_EQ(options.calculation.decimalSeparator, ',');
}

// Every usage error is one line of nds's own, then the pointer to --help.
TEST(Options, usage_errors_are_written_as_nds_messages) {
    const std::string separatorMessage =
        "the decimal separator must be one printable ASCII character other than a digit, "
        "a space, '+', '-', 'e' or 'E'";
    struct Case {
        std::vector<std::string> Args;
        std::string Message;
    };
    const Case cases[] = {
        {{"--rate", "101"}, "--rate: the rate must be a whole number from 0 to 100, not '101'"},
        {{"--rate", "0x10"}, "--rate: the rate must be a whole number from 0 to 100, not '0x10'"},
        {{"--rate", ""}, "--rate: the rate must be a whole number from 0 to 100, not ''"},
        {{"--rate="}, "--rate: the rate must be a whole number from 0 to 100, not ''"},
        {{"--rate", "-5"}, "--rate: the rate must be a whole number from 0 to 100, not '-5'"},
        {{"--rate"}, "--rate needs a value"},
        {{"--rate", "--from", "net"}, "--rate needs a value"},
        {{"--from", "--", "1"}, "--from needs a value"},
        // A bad value is reported before the repetition.
        {{"--rate", "200", "--rate", "30"},
         "--rate: the rate must be a whole number from 0 to 100, not '200'"},
        {{"--rate", "20", "--rate", "30"}, "--rate is given more than once"},
        {{"--from", "nett"}, "--from: 'nett' is not one of: gross, net"},
        // The enum's number is no way round the words.
        {{"--from", "1"}, "--from: '1' is not one of: gross, net"},
        {{"--from", "-x"}, "--from: '-x' is not one of: gross, net"},
        {{"--format", "xml"}, "--format: 'xml' is not one of: text, tsv, json"},
        {{"--format", "2"}, "--format: '2' is not one of: text, tsv, json"},
        {{"--format", "tsv", "--format", "json"}, "--format is given more than once"},
        {{"--rounding", "half_up"},
         "--rounding: 'half_up' is not one of: auto, calculator, half-up"},
        {{"--format", "tsv json"}, "--format: 'tsv json' is not one of: text, tsv, json"},
        {{"--style", "bold"}, "--style: 'bold' is not one of: plain, capital, contract"},
        {{"--style", "plain", "--style=plain"}, "--style is given more than once"},
        {{"--currency", "XYZ"},
         "--currency: 'XYZ' is not one of: RUB, USD, EUR, CNY, BYN, KZT, UAH, GBP, CHF, TRY, "
         "INR, AMD, AED"},
        // The enum's number is no way round the codes either.
        {{"--currency", "1"},
         "--currency: '1' is not one of: RUB, USD, EUR, CNY, BYN, KZT, UAH, GBP, CHF, TRY, "
         "INR, AMD, AED"},
        {{"--case", "ablative"},
         "--case: 'ablative' is not one of: nominative, genitive, dative, accusative, "
         "instrumental, prepositional"},
        {{"--fraction", "cents"}, "--fraction: 'cents' is not one of: digits, words"},
        {{"--fraction", "words", "--fraction", "words"}, "--fraction is given more than once"},
        // Not the character code 44, a comma.
        {{"--decimal-separator", "44"}, "--decimal-separator: " + separatorMessage},
        {{"--decimal-separator", "e"}, "--decimal-separator: " + separatorMessage},
        // The options are checked in a fixed order, not in the order given.
        {{"--format", "xml", "--rate", "101", "--from", "x"},
         "--from: 'x' is not one of: gross, net"},
        {{"--format", "xml", "--rate", "101"},
         "--rate: the rate must be a whole number from 0 to 100, not '101'"},
        {{"--help", "--rate", "101"},
         "--rate: the rate must be a whole number from 0 to 100, not '101'"},
        // What begins with "-" and is neither an option nor an amount.
        {{"--unknown"}, "unknown option '--unknown'"},
        {{"--frm=net"}, "unknown option '--frm'"},
        {{"---format", "tsv", "1"}, "unknown option '---format'"},
        {{"-h5"}, "unknown option '-h5'"},
        {{"-x", "--unknown"}, "unknown option '-x'"},
        {{"--unknown", "-x"}, "unknown option '--unknown'"},
        {{"-e5"}, "unknown option '-e5'"},
        {{"--decimal-separator", ".", "-;5"}, "unknown option '-;5'"},
        {{"--help=1"}, "--help takes no value"},
        {{"--version=1"}, "--version takes no value"},
        // CLI11 reads the values before it looks for strangers.
        {{"--unknown", "--rate", "101"},
         "--rate: the rate must be a whole number from 0 to 100, not '101'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const Parsed parsed = Parse(c.Args);
        EXPECT_EQ(parsed.Status, nds::cli::NdsExitUsage);
        EXPECT_EQ(parsed.Out, "");
        EXPECT_EQ(parsed.Err, "nds: " + c.Message + "\nRun with --help for more information.\n");
    }
}

TEST(Options, help_and_version_end_the_run_successfully) {
    const Parsed version = Parse({"--version", "1180"});
    EXPECT_EQ(version.Status, nds::cli::NdsExitSuccess);
    EXPECT_EQ(version.Out, "nds " NDS_VERSION "\n");
    EXPECT_EQ(version.Err, "");

    const Parsed help = Parse({"--from", "net", "--help"});
    EXPECT_EQ(help.Status, nds::cli::NdsExitSuccess);
    EXPECT_EQ(help.Out.rfind("Russian VAT (НДС) calculator", 0), 0u) << help.Out;
    EXPECT_NE(help.Out.find("\n  --rate PERCENT              VAT rate, a whole number from 0 to "
                            "100; default 18\n"),
              std::string::npos)
        << help.Out;
    EXPECT_EQ(help.Err, "");
    // The figures of the help are the ones the reader and the formats use.
    for (const char* text :
         {"--rounding auto|calculator|half-up", "--style plain|capital|contract",
          "1 MiB (1048576 bytes)", "64 bytes of the line", "…[cut: N bytes]",
          "default auto: calculator at 18 %, else half-up", "\n  3  nds had to stop",
          "\nRounding:\n  auto        calculator at the standard rate of 18 %"}) {
        EXPECT_NE(help.Out.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(Parse({"-h"}).Out, help.Out);
}

// A stream buffer that refuses every byte, as /dev/full does.
class FullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(Options, help_and_version_that_cannot_be_written_fail) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        FullBuffer full;
        std::ostream out(&full);
        std::ostringstream err;
        nds::cli::Options options;
        const char* argv[] = {"nds", option};
        EXPECT_EQ(nds::cli::ParseCommandLine(2, argv, ',', out, err, options),
                  nds::cli::NdsExitAmountFailed);
        EXPECT_EQ(err.str(), std::string("nds: the ") + (option[2] == 'h' ? "help" : "version") +
                                 " could not be written\n");
    }
}

}  // namespace
