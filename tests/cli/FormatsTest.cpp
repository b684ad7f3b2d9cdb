// The output formats of nds on results made by hand: every byte of each
// format, without the calculation in the way.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "cli/Formats.h"
#include "nds/nds.h"

namespace {

using namespace std::string_literals;
using nds::cli::AppendJsonRow;
using nds::cli::AppendTextBlock;
using nds::cli::AppendTextDiagnostic;
using nds::cli::AppendTsvField;
using nds::cli::AppendTsvRow;
using nds::cli::QuoteInput;

constexpr const char* GrossWords = "одна тысяча сто восемьдесят рублей 00 копеек";
constexpr const char* NetWords = "одна тысяча рублей 00 копеек";
constexpr const char* VatWords = "сто восемьдесят рублей 00 копеек";
constexpr const char* BadFormat = "Неверный формат входных данных!";

nds::Result Calculated(const std::string& gross, const std::string& net, const std::string& vat) {
    nds::Result result;
    result.gross.number = gross;
    result.gross.words = GrossWords;
    result.net.number = net;
    result.net.words = NetWords;
    result.vat.number = vat;
    result.vat.words = VatWords;
    return result;
}

nds::Result Failed(nds::Error error) {
    nds::Result result;
    result.error = error;
    result.message = nds::Message(error);
    return result;
}

std::string Repeat(const std::string& text, std::size_t times) {
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

TEST(Formats, tsv_field_escapes_exactly_the_bytes_that_break_a_row) {
    struct Case {
        std::string Field;
        std::string Written;
    };
    const Case cases[] = {
        {"", ""},
        {"1180,50", "1180,50"},
        {"a\tb", "a\\tb"},
        {"a\nb", "a\\nb"},
        {"a\rb", "a\\rb"},
        {"a\\b", "a\\\\b"},
        {"a\0b"s, "a\\0b"},
        {"\t\t", "\\t\\t"},
        {"\\t", "\\\\t"},  // a literal backslash-t reads back apart from a tab
        {"\n1180\r", "\\n1180\\r"},
        {"\0"s, "\\0"},
        {"\xff\xfe", "\xff\xfe"},  // invalid UTF-8 is kept
        {"сумма\x1b", "сумма\x1b"},
        {"\"'", "\"'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Field));
        std::string out = "before|";
        AppendTsvField(out, c.Field);
        EXPECT_EQ(out, "before|" + c.Written);
    }
}

TEST(Formats, tsv_row_has_eight_fields_in_order) {
    struct Case {
        std::string Input;
        nds::Result Result;
        std::string Row;
    };
    const Case cases[] = {
        {"1180", Calculated("1180,00", "1000,00", "180,00"),
         "1180\t1180,00\t"s + GrossWords + "\t1000,00\t" + NetWords + "\t180,00\t" + VatWords +
             "\t\n"},
        // The separator may be a backslash: the numbers are escaped too.
        {"1180\\5", Calculated("1180\\50", "1000\\42", "180\\08"),
         "1180\\\\5\t1180\\\\50\t"s + GrossWords + "\t1000\\\\42\t" + NetWords + "\t180\\\\08\t" +
             VatWords + "\t\n"},
        {"a\tb", Failed(nds::Error::BadFormat), "a\\tb\t\t\t\t\t\t\t"s + BadFormat + "\n"},
        {"", Failed(nds::Error::Empty), "\t\t\t\t\t\t\tВведите число!\n"},
        {"1e400", Failed(nds::Error::Overflow), "1e400\t\t\t\t\t\t\tFloating point overflow.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Input));
        std::string out = "x\n";
        AppendTsvRow(out, c.Input, c.Result);
        EXPECT_EQ(out, "x\n" + c.Row);
    }
}

TEST(Formats, json_row_is_one_valid_line_for_any_input) {
    const std::string good = R"("gross":{"amount":"1180,00","words":")"s + GrossWords +
                             R"("},"net":{"amount":"1000,00","words":")" + NetWords +
                             R"("},"vat":{"amount":"180,00","words":")" + VatWords + R"("}})";
    const nds::Result calculated = Calculated("1180,00", "1000,00", "180,00");
    const nds::Result failed = Failed(nds::Error::BadFormat);
    struct Case {
        std::string Input;
        const nds::Result* Result;
        std::string Row;
    };
    const Case cases[] = {
        {"1180", &calculated, R"({"input":"1180",)" + good + "\n"},
        {"abc", &failed, R"({"input":"abc","error":")"s + BadFormat + "\"}\n"},
        // Each byte that is not UTF-8 becomes U+FFFD; a cut sequence too.
        {"\xff\xfe", &failed,
         "{\"input\":\"\xef\xbf\xbd\xef\xbf\xbd\",\"error\":\""s + BadFormat + "\"}\n"},
        {"1\xd0", &failed, "{\"input\":\"1\xef\xbf\xbd\",\"error\":\""s + BadFormat + "\"}\n"},
        {"сумма", &failed, R"({"input":"сумма","error":")"s + BadFormat + "\"}\n"},
        {"\"\\\t\n\x01"s, &failed, R"({"input":"\"\\\t\n\u0001","error":")"s + BadFormat + "\"}\n"},
        {"12\0"
         "3"s,
         &failed, R"({"input":"12\u00003","error":")"s + BadFormat + "\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Input));
        std::string out = "{}\n";
        AppendJsonRow(out, c.Input, *c.Result);
        EXPECT_EQ(out, "{}\n" + c.Row);
    }
}

TEST(Formats, text_block_puts_numbers_and_words_in_one_column) {
    std::string out = "before\n";
    AppendTextBlock(out, Calculated("1180,00", "1000,00", "180,00"));
    EXPECT_EQ(out,
              "before\n"
              "Сумма с НДС:     1180,00\n"
              "                 одна тысяча сто восемьдесят рублей 00 копеек\n"
              "Сумма без НДС:   1000,00\n"
              "                 одна тысяча рублей 00 копеек\n"
              "НДС составляет:  180,00\n"
              "                 сто восемьдесят рублей 00 копеек\n");
}

TEST(Formats, quoted_input_escapes_control_bytes_and_is_cut_at_a_character) {
    struct Case {
        std::string Input;
        std::string Quoted;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"abc", R"("abc")"},
        {"\x1b[31m", R"("\x1b[31m")"},
        {"\t\n\r", R"("\t\n\r")"},
        {"\"\\", R"("\"\\")"},
        {"\0\x01\x1f\x7f"s, R"("\x00\x01\x1f\x7f")"},
        {" ~\x80\xff", "\" ~\x80\xff\""},  // the bytes above ASCII go to the terminal as UTF-8
        {"сумма", R"("сумма")"},
        // 60 bytes at most before the closing quote, the opening one included.
        {std::string(59, '7'), "\"" + std::string(59, '7') + "\""},
        {std::string(60, '7'), "\"" + std::string(59, '7') + "\"..."},
        {std::string(200, '7') + "x", "\"" + std::string(59, '7') + "\"..."},
        // A two-byte letter that starts below the limit is shown whole.
        {Repeat("я", 40), "\"" + Repeat("я", 30) + "\"..."},
        {std::string(58, '7') + "\x1b" + "7", "\"" + std::string(58, '7') + "\\x1b\"..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Input));
        EXPECT_EQ(QuoteInput(c.Input), c.Quoted);
    }
}

TEST(Formats, text_diagnostic_names_the_line_of_standard_input_only) {
    struct Case {
        std::string Input;
        std::size_t Line;
        std::string Diagnostic;
    };
    const Case cases[] = {
        {"abc", 0, R"(nds: "abc": )"s + BadFormat + "\n"},
        {"abc", 1, R"(nds: line 1: "abc": )"s + BadFormat + "\n"},
        {"a\tb", 123456, R"(nds: line 123456: "a\tb": )"s + BadFormat + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Diagnostic);
        std::string out = "x";
        AppendTextDiagnostic(out, c.Input, c.Line, BadFormat);
        EXPECT_EQ(out, "x" + c.Diagnostic);
    }
}

}  // namespace
