// The command line of nds read into its options: each value lands in its
// field as the number or enum it stands for, and each refusal keeps its exact
// message.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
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
        {{"--format", "text"}, Direction::FromGross, 18, ';', OutputFormat::Text, {}},
        {{"1180", "--from", "net", "--", "-5", "--rate"},
         Direction::FromNet,
         18,
         ';',
         OutputFormat::Text,
         {"1180", "-5", "--rate"}},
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

TEST(Options, usage_errors_keep_their_messages) {
    const std::string separatorMessage =
        "the decimal separator must be one printable ASCII character other than a digit, "
        "'+', '-', 'e' or 'E'";
    struct Case {
        std::vector<std::string> Args;
        std::string Message;
    };
    const Case cases[] = {
        {{"--rate", "101"}, "--rate: the rate must be a whole number from 0 to 100, not '101'"},
        {{"--rate", "0x10"}, "--rate: the rate must be a whole number from 0 to 100, not '0x10'"},
        {{"--rate", ""}, "--rate: the rate must be a whole number from 0 to 100, not ''"},
        {{"--rate"}, "--rate: 1 required PERCENT missing"},
        // A bad value is reported before the repetition.
        {{"--rate", "200", "--rate", "30"},
         "--rate: the rate must be a whole number from 0 to 100, not '200'"},
        {{"--rate", "20", "--rate", "30"}, "--rate: At Most 1 required but received 2"},
        {{"--from", "Net"}, "--from: 'Net' is not one of gross net"},
        // The enum's number is no way round the words.
        {{"--from", "1"}, "--from: '1' is not one of gross net"},
        {{"--format", "xml"}, "--format: 'xml' is not one of text tsv json"},
        {{"--format", "2"}, "--format: '2' is not one of text tsv json"},
        {{"--format", "tsv", "--format", "json"}, "--format: At Most 1 required but received 2"},
        // Not the character code 44, a comma.
        {{"--decimal-separator", "44"}, "--decimal-separator: " + separatorMessage},
        {{"--decimal-separator", "e"}, "--decimal-separator: " + separatorMessage},
        // The options are checked in a fixed order, not in the order given.
        {{"--format", "xml", "--rate", "101", "--from", "x"},
         "--from: 'x' is not one of gross net"},
        {{"--format", "xml", "--rate", "101"},
         "--rate: the rate must be a whole number from 0 to 100, not '101'"},
        {{"--help", "--rate", "101"},
         "--rate: the rate must be a whole number from 0 to 100, not '101'"},
        {{"--unknown"}, "The following argument was not expected: --unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const Parsed parsed = Parse(c.Args);
        EXPECT_EQ(parsed.Status, NdsExitUsage);
        EXPECT_EQ(parsed.Out, "");
        EXPECT_EQ(parsed.Err, c.Message + "\nRun with --help for more information.\n");
    }
}

TEST(Options, help_and_version_end_the_run_successfully) {
    const Parsed version = Parse({"--version", "1180"});
    EXPECT_EQ(version.Status, NdsExitSuccess);
    EXPECT_EQ(version.Out, "nds " NDS_VERSION "\n");
    EXPECT_EQ(version.Err, "");

    const Parsed help = Parse({"--from", "net", "--help"});
    EXPECT_EQ(help.Status, NdsExitSuccess);
    EXPECT_EQ(help.Out.rfind("Russian VAT (НДС) calculator", 0), 0u) << help.Out;
    EXPECT_NE(help.Out.find("\n  --rate PERCENT              VAT rate, a whole number from 0 to "
                            "100; default 18\n"),
              std::string::npos)
        << help.Out;
    EXPECT_EQ(help.Err, "");
}

}  // namespace
