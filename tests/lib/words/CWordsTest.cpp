// The C interface's words options against the C++ functions: every
// currency, case, fraction and style gives the line of nds::AmountInWords,
// the words of a number those of nds::NumberInWords, and the calculation the
// lines of nds::Calculate.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "nds/c.h"
#include "nds/nds.h"

namespace {

constexpr int CurrencyCount = 13;
constexpr int CaseCount = 6;

// The amounts that change the forms, the extremes and a negative of each.
constexpr nds::MoneyAmount Amounts[] = {
    {0, 0},
    {1, 1},
    {2, 2},
    {5, 5},
    {11, 11},
    {21, 21},
    {22, 99},
    {101, 0},
    {1000, 0},
    {1001, 1},
    {2000, 50},
    {21000, 1},
    {1000000, 0},
    {2000001, 2},
    {125801, 50},
    {INT64_MAX, 99},
    {-1, -1},
    {0, -5},
    {-21000, -22},
    {-4484484484484484484, -84},
    {-INT64_MAX, -77},
    {INT64_MIN, 0},
};

std::string CLine(const nds::MoneyAmount& amount, const nds::Options& options) {
    nds_words_options words;
    nds_words_options_default(&words);
    words.currency = static_cast<int>(options.currency);
    words.grammatical_case = static_cast<int>(options.grammaticalCase);
    words.fraction = static_cast<int>(options.fraction);
    char buffer[NDS_WORDS_SIZE];
    const std::size_t length =
        nds_amount_in_words_ex(amount.Rubles, amount.Kopecks, static_cast<int>(options.style),
                               options.decimalSeparator, &words, buffer, sizeof buffer);
    EXPECT_LT(length, sizeof buffer);
    return {buffer, length};
}

TEST(c_words, every_option_gives_the_line_of_amount_in_words) {
    for (int currency = 0; currency < CurrencyCount; ++currency) {
        for (int c = 0; c < CaseCount; ++c) {
            for (const auto fraction : {nds::Fraction::Digits, nds::Fraction::Words}) {
                for (const auto style :
                     {nds::Style::Plain, nds::Style::Capital, nds::Style::Contract}) {
                    nds::Options options;
                    options.currency = static_cast<nds::Currency>(currency);
                    options.grammaticalCase = static_cast<nds::GrammaticalCase>(c);
                    options.fraction = fraction;
                    options.style = style;
                    options.decimalSeparator = ',';
                    for (const nds::MoneyAmount& amount : Amounts) {
                        SCOPED_TRACE(std::to_string(currency) + " " + std::to_string(c) + " " +
                                     std::to_string(static_cast<int>(fraction)) + " " +
                                     std::to_string(static_cast<int>(style)) + " " +
                                     std::to_string(amount.Rubles) + "," +
                                     std::to_string(amount.Kopecks));
                        ASSERT_EQ(CLine(amount, options), nds::AmountInWords(amount, options));
                    }
                }
            }
        }
    }
}

TEST(c_words, refuses_the_amounts_that_amount_in_words_refuses) {
    nds::Options options;
    options.currency = nds::Currency::USD;
    options.grammaticalCase = nds::GrammaticalCase::Genitive;
    for (const nds::MoneyAmount amount :
         {nds::MoneyAmount{0, 100}, nds::MoneyAmount{5, -25}, nds::MoneyAmount{-5, 25},
          nds::MoneyAmount{1, INT64_MIN}}) {
        SCOPED_TRACE(std::to_string(amount.Rubles) + "," + std::to_string(amount.Kopecks));
        EXPECT_THROW(nds::AmountInWords(amount, options), std::invalid_argument);
        EXPECT_EQ(CLine(amount, options), "");
    }
    options.style = nds::Style::Contract;
    options.decimalSeparator = '7';
    EXPECT_THROW(nds::AmountInWords({1, 0}, options), std::invalid_argument);
    EXPECT_EQ(CLine({1, 0}, options), "");
}

TEST(c_words, a_number_in_every_case_and_gender_is_number_in_words) {
    for (int c = 0; c < CaseCount; ++c) {
        for (int gender = 0; gender < 3; ++gender) {
            for (const std::int64_t value : std::initializer_list<std::int64_t>{
                     INT64_MIN, -21001, -1, 0, 1, 2, 4, 8, 10, 21, 22, 1000, 2000000,
                     1000000000000000001, INT64_MAX}) {
                SCOPED_TRACE(std::to_string(c) + " " + std::to_string(gender) + " " +
                             std::to_string(value));
                char buffer[NDS_WORDS_SIZE];
                const std::size_t length =
                    nds_number_in_words_ex(value, c, gender, buffer, sizeof buffer);
                ASSERT_LT(length, sizeof buffer);
                EXPECT_EQ(std::string_view(buffer, length),
                          nds::NumberInWords(value, static_cast<nds::GrammaticalCase>(c),
                                             static_cast<nds::Gender>(gender)));
            }
        }
    }
}

TEST(c_words, the_calculation_gives_the_lines_of_calculate) {
    static nds_words_result result;
    for (const char* text : {"1180", "-0,05", "125801,5", "9223372036854775807,99"}) {
        for (int currency = 0; currency < CurrencyCount; ++currency) {
            for (int c = 0; c < CaseCount; ++c) {
                nds_options options;
                nds_options_default(&options);
                options.decimal_separator = ',';
                options.style = NDS_STYLE_CONTRACT;
                options.rate = 20;
                options.direction = NDS_FROM_NET;
                nds_words_options words;
                nds_words_options_default(&words);
                words.currency = currency;
                words.grammatical_case = c;
                words.fraction = NDS_FRACTION_WORDS;
                nds::Options cxx;
                cxx.decimalSeparator = ',';
                cxx.style = nds::Style::Contract;
                cxx.rate = 20;
                cxx.direction = nds::Direction::FromNet;
                cxx.currency = static_cast<nds::Currency>(currency);
                cxx.grammaticalCase = static_cast<nds::GrammaticalCase>(c);
                cxx.fraction = nds::Fraction::Words;
                SCOPED_TRACE(std::string(text) + " " + std::to_string(currency) + " " +
                             std::to_string(c));
                const nds::Result expected = nds::Calculate(text, cxx);
                const int error = nds_calculate_words(text, std::char_traits<char>::length(text),
                                                      &options, &words, &result);
                ASSERT_EQ(error, static_cast<int>(expected.error));
                if (error != NDS_OK) {
                    continue;
                }
                EXPECT_EQ(result.gross.number, expected.gross.number);
                EXPECT_EQ(result.gross.words, expected.gross.words);
                EXPECT_EQ(result.net.words, expected.net.words);
                EXPECT_EQ(result.vat.number, expected.vat.number);
                EXPECT_EQ(result.vat.words, expected.vat.words);
                EXPECT_EQ(result.vat.rubles, expected.vat.value.Rubles);
                EXPECT_EQ(result.vat.kopecks, expected.vat.value.Kopecks);
            }
        }
    }
}

}  // namespace
