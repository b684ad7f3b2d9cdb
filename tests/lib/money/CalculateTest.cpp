#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ExpectThrow.h"
#include "lib/money/Money.h"
#include "nds/nds.h"

namespace {

using nds::Direction;
using nds::Error;

struct Texts {
    std::string_view GrossNumber, GrossWords, NetNumber, NetWords, VatNumber, VatWords;
};

void ExpectTexts(const nds::Result& result, const Texts& texts) {
    EXPECT_EQ(result.gross.number, texts.GrossNumber);
    EXPECT_EQ(result.gross.words, texts.GrossWords);
    EXPECT_EQ(result.net.number, texts.NetNumber);
    EXPECT_EQ(result.net.words, texts.NetWords);
    EXPECT_EQ(result.vat.number, texts.VatNumber);
    EXPECT_EQ(result.vat.words, texts.VatWords);
}

nds::Options Comma(Direction direction) {
    nds::Options options;
    options.direction = direction;
    options.decimalSeparator = ',';
    return options;
}

TEST(calculate, gives_the_six_texts_from_either_amount) {
    const Texts sale = {"1180,00", "одна тысяча сто восемьдесят рублей 00 копеек",
                        "1000,00", "одна тысяча рублей 00 копеек",
                        "180,00",  "сто восемьдесят рублей 00 копеек"};
    for (const auto& [text, direction] :
         {std::pair{"1180", Direction::FromGross}, std::pair{"1 180,004", Direction::FromGross},
          std::pair{"1000", Direction::FromNet}, std::pair{"1000.00", Direction::FromNet}}) {
        SCOPED_TRACE(text);
        const nds::Result result = nds::Calculate(text, Comma(direction));
        ASSERT_TRUE(result.ok()) << result.message;
        EXPECT_EQ(result.error, Error::None);
        EXPECT_EQ(result.message, "");
        ExpectTexts(result, sale);
        EXPECT_EQ(result.gross.value, (nds::MoneyAmount{1180, 0}));
        EXPECT_EQ(result.net.value, (nds::MoneyAmount{1000, 0}));
        EXPECT_EQ(result.vat.value, (nds::MoneyAmount{180, 0}));
    }
}

TEST(calculate, writes_the_separator_it_is_given) {
    nds::Options options;
    options.decimalSeparator = '/';
    const nds::Result result = nds::Calculate("6,53", options);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.gross.number, "6/53");
    EXPECT_EQ(result.net.number, "5/53");
    EXPECT_EQ(result.vat.number, "1/00");
    // The default is ".".
    EXPECT_EQ(nds::Calculate("6,53").gross.number, "6.53");
}

TEST(calculate, writes_every_words_line_in_the_chosen_style) {
    nds::Options options = Comma(Direction::FromGross);
    options.style = nds::Style::Contract;
    const nds::Result contract = nds::Calculate("1180", options);
    ExpectTexts(contract,
                {"1180,00", "1\u00A0180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек",
                 "1000,00", "1\u00A0000,00 (Одна тысяча) рублей 00 копеек", "180,00",
                 "180,00 (Сто восемьдесят) рублей 00 копеек"});
    options.style = nds::Style::Capital;
    const nds::Result capital = nds::Calculate("1180", options);
    EXPECT_EQ(capital.gross.words, "Одна тысяча сто восемьдесят рублей 00 копеек");
    EXPECT_EQ(capital.net.words, "Одна тысяча рублей 00 копеек");
    EXPECT_EQ(capital.vat.words, "Сто восемьдесят рублей 00 копеек");
}

TEST(calculate, reports_each_failure_with_its_message_and_no_amounts) {
    struct Case {
        const char* Text;
        Direction From;
        Error Expected;
        const char* Message;
    };
    const Case cases[] = {
        {"", Direction::FromGross, Error::Empty, "Введите число!"},
        {"   ", Direction::FromNet, Error::Empty, "Введите число!"},
        {"abc", Direction::FromGross, Error::BadFormat, "Неверный формат входных данных!"},
        {"1.180,50", Direction::FromGross, Error::BadFormat, "Неверный формат входных данных!"},
        {"+", Direction::FromNet, Error::BadFormat, "Неверный формат входных данных!"},
        {"1\u2007180", Direction::FromGross, Error::BadFormat, "Неверный формат входных данных!"},
        {"1\xC2"
         "180",
         Direction::FromNet, Error::BadFormat, "Неверный формат входных данных!"},
        {"9223372036854775808", Direction::FromGross, Error::InvalidOp,
         "Invalid floating point operation."},
        {"-1e19", Direction::FromNet, Error::InvalidOp, "Invalid floating point operation."},
        // Below 2^63 as entered; its gross is not.
        {"8e18", Direction::FromNet, Error::InvalidOp, "Invalid floating point operation."},
        {"1e400", Direction::FromGross, Error::Overflow, "Floating point overflow."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const nds::Result result = nds::Calculate(c.Text, Comma(c.From));
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error, c.Expected);
        EXPECT_EQ(result.message, c.Message);
        EXPECT_EQ(nds::Message(c.Expected), c.Message);
        ExpectTexts(result, {});
        EXPECT_EQ(result.gross.value, nds::MoneyAmount{});
    }
    EXPECT_EQ(nds::Message(Error::None), "");
    // The same gross amount calculates: only the net direction overflows.
    EXPECT_TRUE(nds::Calculate("8e18", Comma(Direction::FromGross)).ok());
}

TEST(calculate, reads_amounts_grouped_with_the_spaces_of_documents) {
    // ru-RU formatting groups with U+00A0 or U+202F, typesetting with U+2009.
    for (const nds::Rounding rounding : {nds::Rounding::Calculator, nds::Rounding::HalfUp}) {
        for (const Direction direction : {Direction::FromGross, Direction::FromNet}) {
            nds::Options options = Comma(direction);
            options.rounding = rounding;
            const nds::Result plain = nds::Calculate("1180050,5", options);
            ASSERT_TRUE(plain.ok());
            for (const char* text : {"1\u00A0180\u00A0050,50", "1\u202F180\u202F050.50",
                                     "1\u2009180\u2009050,50", "\u00A0+1 180\u202F050,5\u2009"}) {
                SCOPED_TRACE(testing::PrintToString(std::string(text)));
                const nds::Result grouped = nds::Calculate(text, options);
                ASSERT_TRUE(grouped.ok()) << grouped.message;
                EXPECT_EQ(grouped.gross.number, plain.gross.number);
                EXPECT_EQ(grouped.net.number, plain.net.number);
                EXPECT_EQ(grouped.vat.number, plain.vat.number);
                nds::MoneyAmount amount;
                EXPECT_EQ(nds::ReadAmount(text, options, amount), Error::None);
                EXPECT_EQ(amount, (nds::MoneyAmount{1180050, 50}));
            }
        }
    }
}

// The figures in front of a contract-style words line.
std::string ContractFigures(const std::string& words) {
    return words.substr(0, words.find(" ("));
}

TEST(calculate, reads_back_the_figures_that_the_contract_style_writes) {
    struct Case {
        const char* Text;
        nds::Rounding Rounding;
    };
    // Doubles keep kopecks exactly only to about 10^12 rubles; beyond that
    // the half-up mode, which is exact.
    const Case cases[] = {
        {"0,01", nds::Rounding::Calculator},
        {"999,99", nds::Rounding::Calculator},
        {"1180", nds::Rounding::Calculator},
        {"-1234567,89", nds::Rounding::Calculator},
        {"987654321012,34", nds::Rounding::Calculator},
        {"1000000", nds::Rounding::HalfUp},
        {"-7777777777777,77", nds::Rounding::HalfUp},
        {"7000000000000000000", nds::Rounding::HalfUp},
    };
    for (const Case& c : cases) {
        for (const Direction direction : {Direction::FromGross, Direction::FromNet}) {
            SCOPED_TRACE(std::string(c.Text) +
                         (direction == Direction::FromNet ? " net" : " gross"));
            nds::Options options = Comma(direction);
            options.rounding = c.Rounding;
            options.style = nds::Style::Contract;
            const nds::Result result = nds::Calculate(c.Text, options);
            ASSERT_TRUE(result.ok()) << result.message;
            for (const nds::AmountTexts* texts : {&result.gross, &result.net, &result.vat}) {
                const std::string figures = ContractFigures(texts->words);
                SCOPED_TRACE(figures);
                nds::MoneyAmount amount;
                ASSERT_EQ(nds::ReadAmount(figures, options, amount), Error::None);
                EXPECT_EQ(amount, texts->value);
            }
            // The entered amount written back gives the same calculation.
            const std::string entered = ContractFigures(
                direction == Direction::FromGross ? result.gross.words : result.net.words);
            const nds::Result again = nds::Calculate(entered, options);
            ASSERT_TRUE(again.ok()) << again.message;
            EXPECT_EQ(again.gross.words, result.gross.words);
            EXPECT_EQ(again.net.words, result.net.words);
            EXPECT_EQ(again.vat.words, result.vat.words);
        }
    }
}

TEST(calculate, a_reused_result_keeps_nothing_of_the_previous_amount) {
    nds::Result result;
    nds::Calculate("1180", Comma(Direction::FromGross), result);
    ASSERT_TRUE(result.ok());
    nds::Calculate("abc", Comma(Direction::FromGross), result);
    EXPECT_EQ(result.error, Error::BadFormat);
    ExpectTexts(result, {});
    nds::Calculate("12,5", Comma(Direction::FromNet), result);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.net.number, "12,50");
    nds::Calculate("", Comma(Direction::FromNet), result);
    EXPECT_EQ(result.message, "Введите число!");
}

TEST(calculate, refuses_options_that_no_user_input_could_fix) {
    for (const int rate : {-1, 101, 118}) {
        SCOPED_TRACE(rate);
        nds::Options options;
        options.rate = rate;
        EXPECT_THROW(nds::Calculate("1180", options), std::invalid_argument);
        // Refused before the text is looked at, bad text or not.
        EXPECT_THROW(nds::Calculate("", options), std::invalid_argument);
    }
    for (const char separator : {'5', 'e', 'E', '+', '-', ' ', '\0', '\xD0'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(separator)));
        nds::Options options;
        options.decimalSeparator = separator;
        EXPECT_THROW(nds::Calculate("1180", options), std::invalid_argument);
    }
    for (const int rate : {0, 10, 20, 100}) {
        nds::Options options;
        options.rate = rate;
        EXPECT_TRUE(nds::Calculate("1180", options).ok()) << rate;
    }
}

// An enum holds any int: Direction(7) is neither direction, though it used
// to be taken for "from net", Rounding(7) for the calculator's, Style(7) for
// plain. nds_calculate refuses the same values.
TEST(calculate, refuses_enum_values_that_name_no_option) {
    struct Case {
        const char* Name;
        void (*Set)(nds::Options&, int);
    };
    const Case cases[] = {
        {"direction", [](nds::Options& o, int v) { o.direction = static_cast<Direction>(v); }},
        {"rounding", [](nds::Options& o, int v) { o.rounding = static_cast<nds::Rounding>(v); }},
        {"style", [](nds::Options& o, int v) { o.style = static_cast<nds::Style>(v); }},
    };
    for (const Case& c : cases) {
        for (const int value : {-1, 3, 7}) {
            SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(value));
            nds::Options options;
            c.Set(options, value);
            nds::Result result;
            nds::MoneyAmount amount;
            EXPECT_THROW(nds::Calculate("1180", options), std::invalid_argument);
            EXPECT_THROW(nds::Calculate("1180", options, result), std::invalid_argument);
            EXPECT_THROW(nds::ReadAmount("1180", options, amount), std::invalid_argument);
        }
        // Every enumerator is taken: 0 ... 2 for rounding and style, 0 ... 1
        // for direction.
        for (const int value : {0, 1}) {
            nds::Options options;
            c.Set(options, value);
            EXPECT_TRUE(nds::Calculate("1180", options).ok()) << c.Name << " " << value;
        }
    }
    ExpectThrowWithMessage<std::invalid_argument>(
        [] {
            nds::Options options;
            options.style = static_cast<nds::Style>(7);
            nds::Calculate("1180", options);
        },
        "the style must be one of plain, capital, contract, not the value 7");
}

// A text longer than the limit is refused from its length alone, before a
// byte is read: the view's four bytes are all there is, and a read beyond
// them is caught by the sanitizer build.
TEST(calculate, refuses_a_text_beyond_the_length_limit_unread) {
    static const char text[] = "1180";
    for (const std::size_t length :
         {nds::MaxTextLength + 1, static_cast<std::size_t>(PTRDIFF_MAX)}) {
        SCOPED_TRACE(length);
        const std::string_view tooLong(text, length);
        nds::MoneyAmount amount;
        EXPECT_THROW(nds::Calculate(tooLong), std::invalid_argument);
        EXPECT_THROW(nds::ReadAmount(tooLong, {}, amount), std::invalid_argument);
    }
    // Spaces do not count against a number, only against the limit.
    const std::string spaced = "1180" + std::string(1 << 20, ' ');
    EXPECT_EQ(nds::Calculate(spaced).vat.number, "180.00");
}

// The whole calculation is the composition of the functions it is built from,
// the first failure of a step being the failure of the whole. Any difference,
// in a kopeck or in the kind of failure, is a second calculation.
nds::Result Composed(std::string_view text, const nds::Options& options) {
    namespace detail = nds::detail;
    nds::Result result;
    std::string normalised;
    double value = 0;
    nds::MoneyAmount entered;
    detail::VatAmounts amounts;
    Error error = detail::ParseAmountText(text, normalised, options.decimalSeparator, value);
    if (error == Error::None) {
        error = detail::SplitAmount(value, entered);
    }
    if (error == Error::None) {
        error = options.direction == Direction::FromGross
                    ? detail::CalculateFromGross(entered, options.rate, amounts)
                    : detail::CalculateFromNet(entered, options.rate, amounts);
    }
    if (error != Error::None) {
        result.error = error;
        result.message = nds::Message(error);
        return result;
    }
    for (const auto& [texts, amount] :
         {std::pair{&result.gross, amounts.gross}, std::pair{&result.net, amounts.net},
          std::pair{&result.vat, amounts.vat}}) {
        texts->value = amount;
        texts->number = detail::FormatAmount(amount, options.decimalSeparator);
        texts->words = nds::AmountInWords(amount);
    }
    return result;
}

std::string RandomAmountText(std::mt19937_64& random) {
    // Mostly amounts a person types, with separators, spaces, exponents and
    // signs mixed in, across the whole range up to and past 2^63.
    static constexpr std::string_view Alphabet = "0123456789012345678901234567890123456789.,  -+eE";
    std::string text;
    const auto length = std::uniform_int_distribution<int>(0, 24)(random);
    for (int i = 0; i < length; ++i) {
        text.push_back(
            Alphabet[std::uniform_int_distribution<std::size_t>(0, Alphabet.size() - 1)(random)]);
    }
    return text;
}

TEST(calculate, is_the_composition_of_the_library_functions) {
    std::mt19937_64 random(20261222);
    int calculated = 0;
    for (int i = 0; i < 200'000; ++i) {
        const std::string text = RandomAmountText(random);
        nds::Options options;
        options.direction = i % 2 == 0 ? Direction::FromGross : Direction::FromNet;
        options.rate = i % 7 == 0 ? static_cast<int>(random() % 101) : nds::StandardVatRate;
        options.decimalSeparator = i % 3 == 0 ? '.' : ',';
        options.rounding = nds::Rounding::Calculator;
        const nds::Result expected = Composed(text, options);
        const nds::Result result = nds::Calculate(text, options);
        ASSERT_EQ(result.error, expected.error) << '"' << text << '"';
        ASSERT_EQ(result.message, expected.message) << '"' << text << '"';
        for (const auto& [got, want] :
             {std::pair{&result.gross, &expected.gross}, std::pair{&result.net, &expected.net},
              std::pair{&result.vat, &expected.vat}}) {
            ASSERT_EQ(got->value, want->value) << '"' << text << '"';
            ASSERT_EQ(got->number, want->number) << '"' << text << '"';
            ASSERT_EQ(got->words, want->words) << '"' << text << '"';
        }
        calculated += result.ok();
    }
    // The texts must reach the arithmetic, not only the error paths.
    EXPECT_GT(calculated, 20'000);
}

TEST(parse_rate, takes_exactly_a_whole_percent_written_in_digits) {
    const std::pair<std::string_view, std::optional<int>> cases[] = {
        {"0", 0},    {"18", 18},  {"100", 100},        {"010", 10},      {"0005", 5}, {"101", {}},
        {"", {}},    {"-1", {}},  {"+5", {}},          {" 5", {}},       {"5 ", {}},  {"5.0", {}},
        {"1e1", {}}, {"abc", {}}, {"99999999999", {}}, {"\xD9\xA1", {}},
    };
    for (const auto& [text, rate] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(nds::ParseRate(text), rate);
    }
}

}  // namespace
