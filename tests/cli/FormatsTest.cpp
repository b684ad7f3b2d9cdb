// The output formats of nds on results made by hand: every byte of each
// format, without the calculation in the way.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Formats.h"
#include "nds/nds.h"

namespace {

using namespace std::string_literals;
using nds::cli::AppendTextDiagnostic;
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

// The same figures and words line three times, as a contract-style row.
nds::Result Contract(const std::string& number, const std::string& words) {
    nds::Result result;
    for (nds::AmountTexts* amount : {&result.gross, &result.net, &result.vat}) {
        amount->number = number;
        amount->words = words;
    }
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

// Runs a writer in a heap block of exactly the size that its bound gives,
// so that a bound too small is a heap overflow, which the sanitizer build
// reports, and returns what it wrote.
template <typename Writer>
std::string WrittenWithin(std::size_t bound, Writer write) {
    std::vector<char> room(bound);
    const auto written = static_cast<std::size_t>(write(room.data()) - room.data());
    EXPECT_LE(written, bound);
    return std::string(room.data(), written);
}

std::string TsvField(std::string_view field) {
    return WrittenWithin(nds::cli::TsvFieldBound(field.size()),
                         [&](char* out) { return nds::cli::WriteTsvField(out, field); });
}

std::string TsvRow(std::string_view input, const nds::Result& result, char separator) {
    return WrittenWithin(nds::cli::TsvRowBound(input, result, separator), [&](char* out) {
        return nds::cli::WriteTsvRow(out, input, result, separator);
    });
}

std::string JsonRow(std::string_view input, const nds::Result& result, char separator) {
    return WrittenWithin(nds::cli::JsonRowBound(input, result, separator), [&](char* out) {
        return nds::cli::WriteJsonRow(out, input, result, separator);
    });
}

std::string TextBlock(const nds::Result& result) {
    return WrittenWithin(nds::cli::TextBlockBound(result),
                         [&](char* out) { return nds::cli::WriteTextBlock(out, result); });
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
        // Longer fields go eight bytes at a time: escapes in the first word,
        // the last, across the end of one, and in the bytes after the last.
        {"1234567812345678", "1234567812345678"},
        {"1180,50 рублей и 25 копеек", "1180,50 рублей и 25 копеек"},
        {"\t2345678", "\\t2345678"},
        {"12345678\\", "12345678\\\\"},
        {"1234567\n9", "1234567\\n9"},
        {"123456789\r", "123456789\\r"},
        {"12345678901\x0e\x1b\xff\0"s, "12345678901\x0e\x1b\xff\\0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Field));
        EXPECT_EQ(TsvField(c.Field), c.Written);
    }
}

TEST(Formats, tsv_row_has_eight_fields_in_order) {
    struct Case {
        std::string Input;
        nds::Result Result;
        char Separator;
        std::string Row;
    };
    const Case cases[] = {
        {"1180", Calculated("1180,00", "1000,00", "180,00"), ',',
         "1180\t1180,00\t"s + GrossWords + "\t1000,00\t" + NetWords + "\t180,00\t" + VatWords +
             "\t\n"},
        // The separator may be a backslash: the numbers are escaped too.
        {"1180\\5", Calculated("1180\\50", "1000\\42", "180\\08"), '\\',
         "1180\\\\5\t1180\\\\50\t"s + GrossWords + "\t1000\\\\42\t" + NetWords + "\t180\\\\08\t" +
             VatWords + "\t\n"},
        // The contract style repeats the separator in the words, which are
        // escaped then as well.
        {"1180",
         Contract("1180\\00", "1\u00a0180\\00 (Одна тысяча сто восемьдесят) рублей 00 копеек"),
         '\\',
         "1180\t1180\\\\00\t1\u00a0180\\\\00 (Одна тысяча сто восемьдесят) рублей 00 копеек"
         "\t1180\\\\00\t1\u00a0180\\\\00 (Одна тысяча сто восемьдесят) рублей 00 копеек"
         "\t1180\\\\00\t1\u00a0180\\\\00 (Одна тысяча сто восемьдесят) рублей 00 копеек\t\n"},
        {"a\tb", Failed(nds::Error::BadFormat), ',', "a\\tb\t\t\t\t\t\t\t"s + BadFormat + "\n"},
        {"", Failed(nds::Error::Empty), ',', "\t\t\t\t\t\t\tВведите число!\n"},
        {"1e400", Failed(nds::Error::Overflow), ',',
         "1e400\t\t\t\t\t\t\tFloating point overflow.\n"},
        // Nothing but escapes: the most that an input can take.
        {std::string(300, '\t'), Failed(nds::Error::BadFormat), '\\',
         Repeat("\\t", 300) + "\t\t\t\t\t\t\t" + BadFormat + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Input));
        EXPECT_EQ(TsvRow(c.Input, c.Result, c.Separator), c.Row);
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
        // Nothing but control characters: the most that an input can take.
        {std::string(300, '\x01'), &failed,
         R"({"input":")" + Repeat("\\u0001", 300) + R"(","error":")" + BadFormat + "\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Input));
        EXPECT_EQ(JsonRow(c.Input, *c.Result, ','), c.Row);
    }
}

TEST(Formats, text_block_puts_numbers_and_words_in_one_column) {
    EXPECT_EQ(TextBlock(Calculated("1180,00", "1000,00", "180,00")),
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
        {"сумма", R"("сумма")"},
        {"1\xe2\x82\xac", "\"1\xe2\x82\xac\""},  // "1€": printable UTF-8 is shown as it is
        // Bytes that are not UTF-8, each maximal part of a broken character
        // escaped byte by byte: a stray continuation, a cut sequence, an
        // overlong form, a surrogate, beyond U+10FFFF.
        {" ~\x80\xff", R"(" ~\x80\xff")"},
        {"\xd0"
         "1\xe2\x82",
         R"("\xd01\xe2\x82")"},
        {"\xc0\xaf\xe0\x80\xaf", R"("\xc0\xaf\xe0\x80\xaf")"},
        {"\xed\xa0\x80", R"("\xed\xa0\x80")"},
        {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
        // C1 controls, raw (no UTF-8) or encoded.
        {"\x85\x9b", R"("\x85\x9b")"},
        {"\xc2\x85\xc2\x9b"
         "31m",
         R"("\u0085\u009b31m")"},
        // Characters that show as nothing or as a plain space.
        {"\xef\xbb\xbf"
         "1180",
         R"("\ufeff1180")"},
        {"1\xc2\xa0"
         "180",
         R"("1\u00a0180")"},
        {"1\xe2\x80\xaf"
         "180",
         R"("1\u202f180")"},
        {"\xe2\x80\x8b\xe2\x80\x8f\xe2\x80\xae\xe2\x80\xa8\xe2\x81\xa0\xe3\x80\x80",
         R"("\u200b\u200f\u202e\u2028\u2060\u3000")"},
        {"\xc2\xad\xf3\xa0\x80\x81", R"("\u00ad\U000e0001")"},
        // 60 bytes at most before the closing quote, the opening one included.
        {std::string(59, '7'), "\"" + std::string(59, '7') + "\""},
        {std::string(60, '7'), "\"" + std::string(59, '7') + "\"..."},
        {std::string(200, '7') + "x", "\"" + std::string(59, '7') + "\"..."},
        // A two-byte letter that starts below the limit is shown whole.
        {Repeat("я", 40), "\"" + Repeat("я", 30) + "\"..."},
        {std::string(58, '7') + "\x1b" + "7", "\"" + std::string(58, '7') + "\\x1b\"..."},
        // The cap counts bytes written, whatever they stand for: a flood of
        // continuation bytes or of invisible characters stops like letters.
        {std::string(100000, '\x80'), "\"" + Repeat("\\x80", 15) + "\"..."},
        {Repeat("\xc2\xa0", 100), "\"" + Repeat("\\u00a0", 10) + "\"..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Input));
        EXPECT_EQ(QuoteInput(c.Input), c.Quoted);
    }
}

TEST(Formats, cut_line_shows_its_first_bytes_whole_characters_and_its_length) {
    struct Case {
        std::string FirstBytes;
        std::uint64_t Length;
        std::string Input;
    };
    const Case cases[] = {
        {std::string(100, '1'), 52428801, std::string(64, '1') + "…[cut: 52428801 bytes]"},
        {"12345", 1048577, "12345…[cut: 1048577 bytes]"},
        {std::string(64, '1'), 1048577, std::string(64, '1') + "…[cut: 1048577 bytes]"},
        // Never half a character: "я" at bytes 63 and 64 goes, "€" at 62 to
        // 64 goes, a two-byte letter ending at byte 64 stays.
        {std::string(63, '1') + "я" + "1", 2000000, std::string(63, '1') + "…[cut: 2000000 bytes]"},
        {std::string(62, '1') + "€" + "1", 2000000, std::string(62, '1') + "…[cut: 2000000 bytes]"},
        {std::string(62, '1') + "я" + "1", 2000000,
         std::string(62, '1') + "я" + "…[cut: 2000000 bytes]"},
        // Continuation bytes with no lead are no character; they are cut
        // where the count ends.
        {std::string(100, '\x80'), 2000000, std::string(64, '\x80') + "…[cut: 2000000 bytes]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.FirstBytes));
        EXPECT_EQ(nds::cli::CutLineInput(c.FirstBytes, c.Length), c.Input);
    }
}

TEST(Formats, text_diagnostic_of_a_cut_line_puts_the_marker_after_the_quote) {
    std::string out;
    AppendTextDiagnostic(out, std::string(100, '7'), 4, BadFormat, 1048577);
    EXPECT_EQ(out, "nds: line 4: \"" + std::string(59, '7') +
                       "\"…[cut: 1048577 bytes]: " + BadFormat + "\n");
    out.clear();
    AppendTextDiagnostic(out, "12", 4, BadFormat, 1048577);
    EXPECT_EQ(out, "nds: line 4: \"12\"…[cut: 1048577 bytes]: "s + BadFormat + "\n");
}

// The JSON rows are written by hand for speed; they must stay byte for byte
// what nlohmann::json writes with its replace handler, on any input.
TEST(Formats, json_row_is_byte_for_byte_what_nlohmann_writes) {
    // Bytes weighted towards the ones that matter: the escapes, lead and
    // continuation bytes of every length, the bytes that no UTF-8 has.
    const std::string alphabet =
        "a1\"\\/\b\f\n\r\t\x01\x1f\x7f\x80\x8f\x90\x9f\xa0\xbf\xc0\xc1\xc2\xdf\xe0\xe1\xec"
        "\xed\xee\xef\xf0\xf1\xf3\xf4\xf5\xff"s +
        std::string(1, '\0');
    std::mt19937 random(20240601);
    // Up to three words and a few bytes: the word path, its ends and the
    // byte path all meet the alphabet.
    std::uniform_int_distribution<std::size_t> length(0, 28);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    // The library's texts with the separator of their run: by hand, and from
    // the library in every style, with the separators that JSON escapes.
    struct Calculation {
        nds::Result Result;
        char Separator;
    };
    nds::Result quoted = Calculated("1180\"00", "1000\"00", "180\"00");
    quoted.net.words = "1\u00a0000\"00 (Одна тысяча) рублей 00 копеек";
    std::vector<Calculation> results = {{Failed(nds::Error::BadFormat), ','}, {quoted, '"'}};
    for (const char separator : {',', '"', '\\'}) {
        for (const nds::Style style : {nds::Style::Plain, nds::Style::Contract}) {
            nds::Options options;
            options.decimalSeparator = separator;
            options.style = style;
            results.push_back({nds::Calculate("1234567.89", options), separator});
            results.push_back({nds::Calculate("-0.5", options), separator});
        }
    }
    // Half the inputs mostly plain ASCII, so that whole words of plain bytes
    // meet the others at every offset.
    const std::string plain = "0123456789 ,.a";
    std::uniform_int_distribution<std::size_t> pickPlain(0, plain.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 0; i < 20000; ++i) {
        std::string input;
        const int plainShare = i % 2 == 0 ? 90 : 0;
        for (std::size_t n = length(random); n > 0; --n) {
            input.push_back(percent(random) < plainShare ? plain[pickPlain(random)]
                                                         : alphabet[pick(random)]);
        }
        SCOPED_TRACE(::testing::PrintToString(input));
        const Calculation& calculation = results[static_cast<std::size_t>(i) % results.size()];
        const nds::Result& result = calculation.Result;
        nlohmann::ordered_json row;
        row["input"] = input;
        if (result.ok()) {
            row["gross"] = {{"amount", result.gross.number}, {"words", result.gross.words}};
            row["net"] = {{"amount", result.net.number}, {"words", result.net.words}};
            row["vat"] = {{"amount", result.vat.number}, {"words", result.vat.words}};
        } else {
            row["error"] = result.message;
        }
        const std::string expected =
            row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        ASSERT_EQ(JsonRow(input, result, calculation.Separator), expected);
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
