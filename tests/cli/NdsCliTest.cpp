#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Formats.h"
#include "cli/LineReader.h"
#include "cli/NdsCli.h"
#include "nds/nds.h"

namespace {

using namespace std::string_literals;

using Json = nlohmann::ordered_json;
using Row = std::vector<std::string>;

constexpr const char* TsvHeader =
    "input\tgross\tgross_words\tnet\tnet_words\tvat\tvat_words\terror";
constexpr const char* EmptyAmount = "Введите число!";
constexpr const char* BadFormat = "Неверный формат входных данных!";

struct RunResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs the calculator in-process on the arguments (without the program name)
// and the given standard input. The locale's separator is pinned: no test may
// depend on the machine's locale.
RunResult RunCliOn(const std::vector<std::string>& args, nds::cli::InputSource& in,
                   char localeSeparator = ',') {
    std::vector<const char*> argv{"nds"};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    RunResult result;
    result.Status =
        nds::cli::RunNds(static_cast<int>(argv.size()), argv.data(), in, out, err, localeSeparator);
    result.Out = out.str();
    result.Err = err.str();
    return result;
}

RunResult RunCli(const std::vector<std::string>& args, const std::string& input = {},
                 char localeSeparator = ',') {
    nds::cli::MemorySource in(input);
    return RunCliOn(args, in, localeSeparator);
}

std::vector<std::string> Split(const std::string& text, char delimiter) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find(delimiter, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Splits output into its lines; every line, the last included, must end in
// "\n".
std::vector<std::string> Lines(const std::string& out) {
    EXPECT_TRUE(out.empty() || out.back() == '\n') << "output does not end in a newline";
    if (out.empty()) {
        return {};
    }
    std::vector<std::string> lines = Split(out, '\n');
    lines.pop_back();
    return lines;
}

// Returns the data rows of TSV output after checking the header and that
// every row has the eight fields.
std::vector<Row> TsvRows(const std::string& out) {
    const std::vector<std::string> lines = Lines(out);
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) {
        return {};
    }
    EXPECT_EQ(lines[0], TsvHeader);
    std::vector<Row> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        rows.push_back(Split(lines[i], '\t'));
        EXPECT_EQ(rows.back().size(), 8u) << "row " << i << ": " << lines[i];
        rows.back().resize(8);
    }
    return rows;
}

Row ErrorRow(const std::string& input, const std::string& message) {
    return {input, "", "", "", "", "", "", message};
}

class NdsCli : public ::testing::Test {};

TEST_F(NdsCli, text_shows_gross_net_and_vat_with_words) {
    const RunResult run = RunCli({"1180"});
    EXPECT_EQ(run.Status, nds::cli::NdsExitSuccess);
    EXPECT_EQ(run.Out,
              "Сумма с НДС:     1180,00\n"
              "                 одна тысяча сто восемьдесят рублей 00 копеек\n"
              "Сумма без НДС:   1000,00\n"
              "                 одна тысяча рублей 00 копеек\n"
              "НДС составляет:  180,00\n"
              "                 сто восемьдесят рублей 00 копеек\n");
    EXPECT_EQ(run.Err, "");
}

TEST_F(NdsCli, text_separates_amounts_by_a_blank_line_and_reports_errors_on_stderr) {
    const RunResult run = RunCli({"1180", "abc", "100"});
    EXPECT_EQ(run.Status, nds::cli::NdsExitAmountFailed);
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "Сумма с НДС:     1180,00");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Сумма с НДС:     100,00");
    EXPECT_EQ(lines[11], "НДС составляет:  15,25");
    EXPECT_EQ(run.Err, "nds: \"abc\": Неверный формат входных данных!\n");
}

TEST_F(NdsCli, text_errors_name_the_line_and_quote_the_input_safely) {
    const std::string longLine(200, '7');
    const RunResult run = RunCli({}, "1180\n\x1b[31m\"x\"\\\n" + longLine + "x\n");
    EXPECT_EQ(run.Status, nds::cli::NdsExitAmountFailed);
    const std::vector<std::string> errors = Lines(run.Err);
    ASSERT_EQ(errors.size(), 2u);
    // The escape byte must not reach the terminal raw.
    EXPECT_EQ(errors[0], "nds: line 2: \"\\x1b[31m\\\"x\\\"\\\\\": " + std::string(BadFormat));
    EXPECT_EQ(errors[1].rfind("nds: line 3: \"7777", 0), 0u) << errors[1];
    EXPECT_NE(errors[1].find("...: " + std::string(BadFormat)), std::string::npos) << errors[1];
    EXPECT_LT(errors[1].size(), 150u);
}

TEST_F(NdsCli, tsv_row_holds_the_six_texts) {
    const RunResult run = RunCli({"--format", "tsv", "1180"});
    EXPECT_EQ(run.Status, nds::cli::NdsExitSuccess);
    EXPECT_EQ(run.Out, std::string(TsvHeader) +
                           "\n1180\t1180,00\tодна тысяча сто восемьдесят рублей 00 копеек"
                           "\t1000,00\tодна тысяча рублей 00 копеек"
                           "\t180,00\tсто восемьдесят рублей 00 копеек\t\n");
    EXPECT_EQ(run.Err, "");
}

TEST_F(NdsCli, tsv_without_amounts_is_the_header_alone) {
    const RunResult run = RunCli({"--format", "tsv"}, "");
    EXPECT_EQ(run.Status, nds::cli::NdsExitSuccess);
    EXPECT_EQ(run.Out, std::string(TsvHeader) + "\n");
}

TEST_F(NdsCli, json_line_parses_back_with_keys_in_order) {
    const RunResult run = RunCli({"--format", "json", "1180", "1.180,50"});
    EXPECT_EQ(run.Status, nds::cli::NdsExitAmountFailed);
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 2u);

    const Json good = Json::parse(lines[0]);
    std::vector<std::string> keys;
    for (const auto& item : good.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"input", "gross", "net", "vat"}));
    EXPECT_EQ(good["input"], "1180");
    EXPECT_EQ(good["gross"]["amount"], "1180,00");
    EXPECT_EQ(good["gross"]["words"], "одна тысяча сто восемьдесят рублей 00 копеек");
    EXPECT_EQ(good["net"]["amount"], "1000,00");
    EXPECT_EQ(good["net"]["words"], "одна тысяча рублей 00 копеек");
    EXPECT_EQ(good["vat"]["amount"], "180,00");
    EXPECT_EQ(good["vat"]["words"], "сто восемьдесят рублей 00 копеек");

    EXPECT_EQ(Json::parse(lines[1]),
              Json::parse(R"({"input": "1.180,50", "error": ")" + std::string(BadFormat) + "\"}"));
}

TEST_F(NdsCli, options_change_direction_rate_and_separator) {
    struct Case {
        std::vector<std::string> Options;
        std::string Input;
        std::string Gross;
        std::string Net;
        std::string Vat;
    };
    const Case cases[] = {
        {{}, "1180", "1180,00", "1000,00", "180,00"},
        {{"--from", "gross"}, "100", "100,00", "84,75", "15,25"},
        {{}, "12,345", "12,35", "10,47", "1,88"},
        {{}, "99,995", "100,00", "84,75", "15,25"},
        {{}, "1 180.5", "1180,50", "1000,42", "180,08"},
        {{"--from", "net"}, "1000", "1180,00", "1000,00", "180,00"},
        {{"--from", "net"}, "6,25", "7,38", "6,25", "1,12"},
        {{"--from", "net"}, "15,25", "18,00", "15,25", "2,75"},
        {{"--rate", "20"}, "1200", "1200,00", "1000,00", "200,00"},
        {{"--rate", "20", "--from", "net"}, "1000", "1200,00", "1000,00", "200,00"},
        {{"--rate", "0"}, "1180", "1180,00", "1180,00", "0,00"},
        {{"--rate", "0", "--from", "net"}, "1180", "1180,00", "1180,00", "0,00"},
        {{"--rate", "100"}, "200", "200,00", "100,00", "100,00"},
        {{"--rate", "018"}, "1180", "1180,00", "1000,00", "180,00"},
        {{"--decimal-separator", "."}, "1180,5", "1180.50", "1000.42", "180.08"},
        {{"--decimal-separator", ";"}, "1180;5", "1180;50", "1000;42", "180;08"},
        {{"--decimal-separator", "\\"}, "1180.5", "1180\\\\50", "1000\\\\42", "180\\\\08"},
    };
    for (const Case& c : cases) {
        std::string trace = c.Input;
        for (const std::string& option : c.Options) {
            trace += " " + option;
        }
        SCOPED_TRACE(trace);
        std::vector<std::string> args = c.Options;
        args.insert(args.end(), {"--format", "tsv", c.Input});
        const RunResult run = RunCli(args);
        EXPECT_EQ(run.Status, nds::cli::NdsExitSuccess);
        const std::vector<Row> rows = TsvRows(run.Out);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][1], c.Gross);
        EXPECT_EQ(rows[0][3], c.Net);
        EXPECT_EQ(rows[0][5], c.Vat);
        EXPECT_EQ(rows[0][7], "");
    }
}

TEST_F(NdsCli, rate_changes_the_words_too) {
    const RunResult run = RunCli({"--format", "json", "--rate", "20", "1200"});
    EXPECT_EQ(run.Status, nds::cli::NdsExitSuccess);
    const Json row = Json::parse(run.Out);
    EXPECT_EQ(row["net"]["words"], "одна тысяча рублей 00 копеек");
    EXPECT_EQ(row["vat"]["words"], "двести рублей 00 копеек");
}

TEST_F(NdsCli, separator_defaults_to_the_locale_one_and_the_option_holds_for_its_run_only) {
    EXPECT_EQ(TsvRows(RunCli({"--format", "tsv", "12,5"}, {}, '.').Out).at(0).at(1), "12.50");
    EXPECT_EQ(TsvRows(RunCli({"--format", "tsv", "12,5"}, {}, ';').Out).at(0).at(1), "12;50");
    EXPECT_EQ(TsvRows(RunCli({"--format", "tsv", "--decimal-separator", ",", "12.5"}, {}, '.').Out)
                  .at(0)
                  .at(1),
              "12,50");
    // Nothing of the option outlives its run.
    EXPECT_EQ(TsvRows(RunCli({"--format", "tsv", "12,5"}, {}, '.').Out).at(0).at(1), "12.50");
}

TEST_F(NdsCli, failed_amounts_have_their_message_in_every_format) {
    struct Case {
        std::vector<std::string> Options;
        std::string Input;
        std::string Message;
    };
    const Case cases[] = {
        {{}, "", EmptyAmount},
        {{}, "   ", EmptyAmount},
        {{}, "abc", BadFormat},
        {{}, "1.180,50", BadFormat},
        {{}, "+", BadFormat},
        {{}, "E5", BadFormat},
        {{}, "1\u2007180", BadFormat},  // a figure space is not removed
        {{}, "1e400", "Floating point overflow."},
        {{}, "1e19", "Invalid floating point operation."},
        {{"--from", "net"}, "8e18", "Invalid floating point operation."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("input '" + c.Input + "'");
        std::vector<std::string> args = c.Options;
        args.insert(args.end(), {"--format", "tsv", c.Input});
        const RunResult tsv = RunCli(args);
        EXPECT_EQ(tsv.Status, nds::cli::NdsExitAmountFailed);
        const std::vector<Row> rows = TsvRows(tsv.Out);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], ErrorRow(c.Input, c.Message));

        args = c.Options;
        args.insert(args.end(), {"--format", "json", c.Input});
        const RunResult json = RunCli(args);
        EXPECT_EQ(json.Status, nds::cli::NdsExitAmountFailed);
        EXPECT_EQ(Json::parse(json.Out), (Json{{"input", c.Input}, {"error", c.Message}}));

        args = c.Options;
        args.push_back(c.Input);
        const RunResult text = RunCli(args);
        EXPECT_EQ(text.Status, nds::cli::NdsExitAmountFailed);
        EXPECT_EQ(text.Out, "");
        // The figure space shows as \u2007 there.
        EXPECT_EQ(text.Err, "nds: " + nds::cli::QuoteInput(c.Input) + ": " + c.Message + "\n");
    }
}

TEST_F(NdsCli, bad_lines_among_good_ones_keep_their_place) {
    const RunResult run = RunCli({"--format", "tsv"}, "1180\nabc\n\n100\n1e19\n0,01\n");
    EXPECT_EQ(run.Status, nds::cli::NdsExitAmountFailed);
    const std::vector<Row> rows = TsvRows(run.Out);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][0], "1180");
    EXPECT_EQ(rows[0][5], "180,00");
    EXPECT_EQ(rows[1], ErrorRow("abc", BadFormat));
    EXPECT_EQ(rows[2], ErrorRow("", EmptyAmount));
    EXPECT_EQ(rows[3][0], "100");
    EXPECT_EQ(rows[3][3], "84,75");
    EXPECT_EQ(rows[4], ErrorRow("1e19", "Invalid floating point operation."));
    EXPECT_EQ(rows[5][0], "0,01");
    EXPECT_EQ(rows[5][3], "0,01");
    EXPECT_EQ(rows[5][5], "0,00");
}

TEST_F(NdsCli, exit_status_says_whether_every_amount_was_calculated) {
    struct Case {
        std::vector<std::string> Args;
        std::string Input;
        int Status;
    };
    const Case cases[] = {
        {{"1180"}, "", nds::cli::NdsExitSuccess},
        {{"1180", "100", "0"}, "", nds::cli::NdsExitSuccess},
        {{}, "1180\n100\n", nds::cli::NdsExitSuccess},
        {{}, "", nds::cli::NdsExitSuccess},
        {{"1180", "abc"}, "", nds::cli::NdsExitAmountFailed},
        {{"abc", "1180"}, "", nds::cli::NdsExitAmountFailed},
        {{}, "1180\n\n", nds::cli::NdsExitAmountFailed},
        {{"--format", "json", "1e400"}, "", nds::cli::NdsExitAmountFailed},
        {{"--rate", "101", "1180"}, "", nds::cli::NdsExitUsage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args) + " stdin " +
                     ::testing::PrintToString(c.Input));
        EXPECT_EQ(RunCli(c.Args, c.Input).Status, c.Status);
    }
}

TEST_F(NdsCli, usage_errors_calculate_nothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"--rate", "101"},
        {"--rate", "-1"},
        {"--rate", "1.5"},
        {"--rate", "18%"},
        {"--rate", "+18"},
        {"--rate", " 18"},
        {"--rate", "1e1"},
        {"--rate", "abc"},
        {"--rate", ""},
        {"--rate", "99999999999999999999"},
        {"--rate"},
        {"--from", "both"},
        {"--from", "nett"},
        {"--format", "xml"},
        {"--decimal-separator", ""},
        {"--decimal-separator", ",,"},
        {"--decimal-separator", "5"},
        {"--decimal-separator", "+"},
        {"--decimal-separator", "-"},
        {"--decimal-separator", " "},
        {"--decimal-separator", "e"},
        {"--decimal-separator", "E"},
        {"--decimal-separator", "\t"},
        {"--decimal-separator", "\x7f"},
        {"--decimal-separator", "\xd0\xb9"},
        {"--unknown"},
    };
    for (std::vector<std::string> args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        args.emplace_back("1180");
        const RunResult run = RunCli(args, "1180\n");
        EXPECT_EQ(run.Status, nds::cli::NdsExitUsage);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err, "");
    }
    // Nor do they leave anything behind for the next run.
    EXPECT_EQ(TsvRows(RunCli({"--format", "tsv", "12.5"}).Out).at(0).at(1), "12,50");
}

TEST_F(NdsCli, help_and_version) {
    const RunResult help = RunCli({"--help"}, "1180\n");
    EXPECT_EQ(help.Status, nds::cli::NdsExitSuccess);
    for (const char* word : {"Usage", "--from", "--rate", "--decimal-separator", "--format",
                             "--version", "standard input", "Exit status"}) {
        EXPECT_NE(help.Out.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(help.Out.find("Сумма с НДС"), std::string::npos) << "help must calculate nothing";

    const RunResult version = RunCli({"--version", "1180"});
    EXPECT_EQ(version.Status, nds::cli::NdsExitSuccess);
    EXPECT_EQ(version.Out, "nds 1.0.2.1\n");
}

TEST_F(NdsCli, arguments_take_the_place_of_standard_input) {
    const std::vector<Row> rows =
        TsvRows(RunCli({"--format", "tsv", "1180", "--", "-5"}, "999\n").Out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "1180");
    EXPECT_EQ(rows[1][0], "-5");
}

TEST_F(NdsCli, stdin_drops_one_trailing_carriage_return) {
    const RunResult run = RunCli({"--format", "tsv"}, "1180\r\n100\r\n11\r80\r\r\n12,5");
    const std::vector<Row> rows = TsvRows(run.Out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "1180");
    EXPECT_EQ(rows[0][1], "1180,00");
    EXPECT_EQ(rows[1][0], "100");
    EXPECT_EQ(rows[1][1], "100,00");
    // Only the last carriage return ends the line; one inside stays input.
    EXPECT_EQ(rows[2], ErrorRow("11\\r80\\r", BadFormat));
    // The last line counts without a newline.
    EXPECT_EQ(rows[3][0], "12,5");
    EXPECT_EQ(rows[3][1], "12,50");
}

TEST_F(NdsCli, tsv_escapes_bytes_that_would_break_a_row) {
    const RunResult args = RunCli({"--format", "tsv", "a\tb\\c\nd\re"});
    EXPECT_EQ(TsvRows(args.Out), (std::vector<Row>{ErrorRow("a\\tb\\\\c\\nd\\re", BadFormat)}));

    const RunResult input = RunCli({"--format", "tsv"},
                                   "1\0"
                                   "2\n\\t\n\xff\xfe\n"s);
    EXPECT_EQ(TsvRows(input.Out),
              (std::vector<Row>{ErrorRow("1\\02", BadFormat), ErrorRow("\\\\t", BadFormat),
                                ErrorRow("\xff\xfe", BadFormat)}));
}

TEST_F(NdsCli, json_lines_stay_valid_for_any_bytes) {
    const std::string input =
        "\xff\xff\n12\0"
        "3\n\xd0\n\"\\\n1180\n"s;
    const RunResult run = RunCli({"--format", "json"}, input);
    EXPECT_EQ(run.Status, nds::cli::NdsExitAmountFailed);
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 5u);
    std::vector<Json> rows;
    for (const std::string& line : lines) {
        ASSERT_NO_THROW(rows.push_back(Json::parse(line))) << line;
    }
    EXPECT_EQ(rows[0]["input"], "\xef\xbf\xbd\xef\xbf\xbd");  // each bad byte is U+FFFD
    EXPECT_EQ(rows[0]["error"], BadFormat);
    EXPECT_EQ(rows[1]["input"],
              "12\0"
              "3"s);
    EXPECT_EQ(rows[2]["input"], "\xef\xbf\xbd");
    EXPECT_EQ(rows[3]["input"], "\"\\");
    EXPECT_EQ(rows[4]["vat"]["amount"], "180,00");
}

TEST_F(NdsCli, huge_lines_get_their_error_row_and_the_next_lines_are_calculated) {
    const std::string digits(1000000, '1');
    const std::string letters(1000000, 'x');
    const RunResult run = RunCli({"--format", "tsv"}, digits + "\n" + letters + "\n1180\n");
    EXPECT_EQ(run.Status, nds::cli::NdsExitAmountFailed);
    const std::vector<Row> rows = TsvRows(run.Out);
    ASSERT_EQ(rows.size(), 3u);
    // A million digits overflow even the extended range: the conversion fails.
    EXPECT_EQ(rows[0], ErrorRow(digits, BadFormat));
    EXPECT_EQ(rows[1], ErrorRow(letters, BadFormat));
    EXPECT_EQ(rows[2][1], "1180,00");
    EXPECT_EQ(rows[2][7], "");
}

TEST_F(NdsCli, many_lines_across_read_chunks_stay_in_order) {
    // Lines of varying length and ending, so that line ends, carriage returns
    // and the chunk boundaries of the reader fall everywhere.
    constexpr int Count = 30000;
    std::string input;
    for (int i = 0; i < Count; ++i) {
        input += std::string(static_cast<std::size_t>(i % 7), ' ') + std::to_string(i);
        input += i % 3 == 0 ? "\r\n" : "\n";
    }
    const RunResult run = RunCli({"--format", "tsv"}, input);
    EXPECT_EQ(run.Status, nds::cli::NdsExitSuccess);
    const std::vector<Row> rows = TsvRows(run.Out);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        ASSERT_EQ(rows[static_cast<std::size_t>(i)][1], std::to_string(i) + ",00") << "line " << i;
    }
}

TEST_F(NdsCli, a_byte_order_mark_is_dropped_at_the_start_of_standard_input_only) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<Row> rows =
        TsvRows(RunCli({"--format", "tsv"}, bom + "1180\r\n" + bom + "5\n").Out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "1180");
    EXPECT_EQ(rows[0][1], "1180,00");
    EXPECT_EQ(rows[1], ErrorRow(bom + "5", BadFormat));
    // An argument is no file: its mark is text.
    EXPECT_EQ(TsvRows(RunCli({"--format", "tsv", bom + "1180"}).Out).at(0),
              ErrorRow(bom + "1180", BadFormat));
}

TEST_F(NdsCli, a_line_over_the_cap_gets_one_error_row_showing_its_start_and_length) {
    constexpr std::size_t Cap = nds::cli::MaxLineBytes;
    // At the cap the line is calculated, whatever it is made of.
    const std::string atCap = std::string(Cap - 4, ' ') + "1180";
    // Over it, the first 64 bytes would split the "я": the row shows 63.
    const std::string overCap = std::string(63, '7') + "я" + std::string(Cap, '7') + "\r";
    const std::string length = std::to_string(overCap.size() - 1);
    const std::string shown = std::string(63, '7') + "…[cut: " + length + " bytes]";
    const std::string input = atCap + "\n" + overCap + "\n100\n";

    const RunResult tsv = RunCli({"--format", "tsv"}, input);
    EXPECT_EQ(tsv.Status, nds::cli::NdsExitAmountFailed);
    const std::vector<Row> rows = TsvRows(tsv.Out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], "1180,00");
    EXPECT_EQ(rows[1], ErrorRow(shown, BadFormat));
    EXPECT_EQ(rows[2][1], "100,00");

    const std::vector<std::string> json = Lines(RunCli({"--format", "json"}, input).Out);
    ASSERT_EQ(json.size(), 3u);
    EXPECT_EQ(Json::parse(json[1]), (Json{{"input", shown}, {"error", BadFormat}}));

    const RunResult text = RunCli({}, input);
    EXPECT_EQ(Lines(text.Out).size(), 13u);
    EXPECT_EQ(text.Err, "nds: line 2: \"" + std::string(59, '7') + "\"…[cut: " + length +
                            " bytes]: " + BadFormat + "\n");
}

// Hands out its text, then fails the next read with errno `error`.
class FailingSource : public nds::cli::InputSource {
public:
    FailingSource(std::string text, int error) : text_(std::move(text)), error_(error) {}

    bool MayWait() override { return false; }
    std::size_t Read(char* buffer, std::size_t size) override {
        if (text_.empty()) {
            throw nds::cli::InputError(error_);
        }
        const std::size_t count = std::min(size, text_.size());
        text_.copy(buffer, count);
        text_.erase(0, count);
        return count;
    }

private:
    std::string text_;
    int error_;
};

TEST_F(NdsCli, a_read_error_stops_the_run_after_the_whole_rows_before_it) {
    struct Case {
        std::string Format;
        std::string Out;
    };
    const std::string tsvRow = std::string(TsvHeader) +
                               "\n1180\t1180,00\tодна тысяча сто восемьдесят рублей 00 копеек"
                               "\t1000,00\tодна тысяча рублей 00 копеек"
                               "\t180,00\tсто восемьдесят рублей 00 копеек\t\n";
    const Case cases[] = {
        {"tsv", tsvRow},
        {"json", RunCli({"--format", "json", "1180"}).Out},
        {"text", RunCli({"1180"}).Out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        // The half line "10" has no row: its end never came.
        FailingSource failsLater("1180\n10", EIO);
        const RunResult later = RunCliOn({"--format", c.Format}, failsLater);
        EXPECT_EQ(later.Status, nds::cli::NdsExitStopped);
        EXPECT_EQ(later.Out, c.Out);
        EXPECT_EQ(later.Err,
                  "nds: stopped at input line 2: cannot read standard input: Input/output error\n");

        // Not even the TSV header when nothing could be read.
        FailingSource failsAtOnce("", EISDIR);
        const RunResult atOnce = RunCliOn({"--format", c.Format}, failsAtOnce);
        EXPECT_EQ(atOnce.Status, nds::cli::NdsExitStopped);
        EXPECT_EQ(atOnce.Out, "");
        EXPECT_EQ(atOnce.Err, "nds: cannot read standard input: Is a directory\n");
    }
}

TEST_F(NdsCli, rounding_and_style_options) {
    struct Case {
        std::vector<std::string> Options;
        std::string Input;
        std::string Gross;
        std::string Vat;
        std::string GrossWords;
    };
    const Case cases[] = {
        // At 18 % the default is the calculator's: 6,25 net has a VAT of 1,12.
        {{"--from", "net"}, "6,25", "7,38", "1,12", "семь рублей 38 копеек"},
        {{"--from", "net", "--rounding", "calculator"},
         "6,25",
         "7,38",
         "1,12",
         "семь рублей 38 копеек"},
        {{"--from", "net", "--rounding", "half-up"},
         "6,25",
         "7,38",
         "1,13",
         "семь рублей 38 копеек"},
        // At any other rate the default is half-up.
        {{"--rate", "20"}, "0,09", "0,09", "0,02", "ноль рублей 09 копеек"},
        {{"--rate", "20", "--rounding", "half-up"},
         "0,09",
         "0,09",
         "0,02",
         "ноль рублей 09 копеек"},
        {{"--rate", "20", "--rounding", "calculator"},
         "0,09",
         "0,09",
         "0,01",
         "ноль рублей 09 копеек"},
        {{"--style", "plain"},
         "1180",
         "1180,00",
         "180,00",
         "одна тысяча сто восемьдесят рублей 00 копеек"},
        {{"--style", "capital"},
         "1180",
         "1180,00",
         "180,00",
         "Одна тысяча сто восемьдесят рублей 00 копеек"},
        {{"--style", "contract"},
         "1180",
         "1180,00",
         "180,00",
         "1\u00a0180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек"},
        {{"--style", "contract", "--decimal-separator", "."},
         "1180",
         "1180.00",
         "180.00",
         "1\u00a0180.00 (Одна тысяча сто восемьдесят) рублей 00 копеек"},
        // The currency, the case and the kopecks in words, in any spelling
        // of their words; the figures stay.
        {{"--currency", "usd", "--case", "genitive"},
         "1180",
         "1180,00",
         "180,00",
         "одной тысячи ста восьмидесяти долларов США 00 центов"},
        {{"--fraction", "words"}, "6,25", "6,25", "0,95", "шесть рублей двадцать пять копеек"},
        {{"--currency", "UAH", "--case", " Родительный ", "--fraction", "Words", "--style",
          "contract"},
         "21,01",
         "21,01",
         "3,20",
         "21,01 (Двадцати одной) гривны одной копейки"},
        {{"--case", "instrumental", "--currency", "RUR"},
         "125801,50",
         "125801,50",
         "19190,06",
         "ста двадцатью пятью тысячами восемьюстами одним рублем 50 копейками"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Options));
        std::vector<std::string> args = c.Options;
        args.insert(args.end(), {"--format", "tsv", c.Input});
        const RunResult tsv = RunCli(args);
        EXPECT_EQ(tsv.Status, nds::cli::NdsExitSuccess) << tsv.Err;
        // The header stays whatever the style.
        const std::vector<Row> rows = TsvRows(tsv.Out);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][1], c.Gross);
        EXPECT_EQ(rows[0][2], c.GrossWords);
        EXPECT_EQ(rows[0][5], c.Vat);

        args = c.Options;
        args.insert(args.end(), {"--format", "json", c.Input});
        const Json json = Json::parse(RunCli(args).Out);
        EXPECT_EQ(json["gross"]["words"], c.GrossWords);
        EXPECT_EQ(json["vat"]["amount"], c.Vat);

        args = c.Options;
        args.push_back(c.Input);
        const std::vector<std::string> text = Lines(RunCli(args).Out);
        ASSERT_EQ(text.size(), 6u);
        EXPECT_EQ(text[1], "                 " + c.GrossWords);
    }
}

TEST_F(NdsCli, every_text_of_the_amount_grammar_is_an_amount_even_with_a_minus) {
    const std::vector<Row> rows =
        TsvRows(RunCli({"--format", "tsv", "-.5", "-,5", "1", "-1e3", "- 2", "-1.180,50"}).Out);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][1], "-0,50");
    EXPECT_EQ(rows[1][1], "-0,50");
    EXPECT_EQ(rows[2][1], "1,00");
    EXPECT_EQ(rows[3][1], "-1000,00");
    EXPECT_EQ(rows[4][1], "-2,00");
    EXPECT_EQ(rows[5], ErrorRow("-1.180,50", BadFormat));
}

}  // namespace
