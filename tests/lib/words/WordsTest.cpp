#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "ExpectThrow.h"
#include "lib/money/Money.h"
#include "lib/words/Words.h"
#include "nds/nds.h"

namespace {

using namespace nds;

TEST(number_in_words, cardinal_words_with_gender_and_scale_forms) {
    struct Case {
        std::int64_t Value;
        const char* Words;
    };
    const Case cases[] = {
        {0, "ноль"},
        {1, "один "},
        {2, "два "},
        {11, "одиннадцать "},
        {19, "девятнадцать "},
        {20, "двадцать "},
        {21, "двадцать один "},
        {101, "сто один "},
        {1000, "одна тысяча "},
        {2001, "две тысячи один "},
        {5000, "пять тысяч "},
        {11000, "одиннадцать тысяч "},
        {12000, "двенадцать тысяч "},
        {14000, "четырнадцать тысяч "},
        {21000, "двадцать одна тысяча "},
        {22000, "двадцать две тысячи "},
        {100000, "сто тысяч "},
        {1180, "одна тысяча сто восемьдесят "},
        {1000000, "один миллион "},
        {2000000, "два миллиона "},
        {21000000, "двадцать один миллион "},
        {1001001, "один миллион одна тысяча один "},
        {2000000000, "два миллиарда "},
        {1000000000000, "один триллион "},
        {999999999999999,
         "девятьсот девяносто девять триллионов девятьсот девяносто девять миллиардов девятьсот "
         "девяносто девять миллионов девятьсот девяносто девять тысяч девятьсот девяносто "
         "девять "},
        {1000000000000000, "один квадриллион "},
        {2000000000000000000, "два квинтиллиона "},
        {std::numeric_limits<std::int64_t>::max(),
         "девять квинтиллионов двести двадцать три квадриллиона триста семьдесят два триллиона "
         "тридцать шесть миллиардов восемьсот пятьдесят четыре миллиона семьсот семьдесят пять "
         "тысяч восемьсот семь "},
        {-21, "минус двадцать один "},
        {std::numeric_limits<std::int64_t>::min(),
         "минус девять квинтиллионов двести двадцать три квадриллиона триста семьдесят два "
         "триллиона тридцать шесть миллиардов восемьсот пятьдесят четыре миллиона семьсот "
         "семьдесят пять тысяч восемьсот восемь "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        // Between bars, so that a missing or extra trailing space shows.
        EXPECT_EQ(std::string("|").append(NumberInWords(c.Value)).append("|"),
                  std::string("|").append(c.Words).append("|"));
    }
}

TEST(currency_words, one_few_many_by_the_last_two_digits) {
    struct Case {
        std::int64_t N;
        const char* Ruble;
        const char* Kopeck;
    };
    const Case cases[] = {
        {0, "рублей", "копеек"},   {1, "рубль", "копейка"},  {2, "рубля", "копейки"},
        {4, "рубля", "копейки"},   {5, "рублей", "копеек"},  {10, "рублей", "копеек"},
        {11, "рублей", "копеек"},  {14, "рублей", "копеек"}, {19, "рублей", "копеек"},
        {21, "рубль", "копейка"},  {22, "рубля", "копейки"}, {101, "рубль", "копейка"},
        {111, "рублей", "копеек"}, {-1, "рубль", "копейка"}, {-22, "рубля", "копейки"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.N);
        EXPECT_STREQ(nds::detail::RubleWord(c.N), c.Ruble);
        EXPECT_STREQ(nds::detail::KopeckWord(static_cast<std::int32_t>(c.N)), c.Kopeck);
    }
}

TEST(amount_in_words, joins_rubles_kopeck_digits_and_currency_words) {
    struct Case {
        MoneyAmount Amount;
        const char* Line;
    };
    const Case cases[] = {
        {{0, 0}, "ноль рублей 00 копеек"},
        {{1, 1}, "один рубль 01 копейка"},
        {{2, 2}, "два рубля 02 копейки"},
        {{5, 5}, "пять рублей 05 копеек"},
        {{11, 11}, "одиннадцать рублей 11 копеек"},
        {{21, 21}, "двадцать один рубль 21 копейка"},
        {{22, 24}, "двадцать два рубля 24 копейки"},
        {{112, 99}, "сто двенадцать рублей 99 копеек"},
        {{1180, 0}, "одна тысяча сто восемьдесят рублей 00 копеек"},
        {{1000, 50}, "одна тысяча рублей 50 копеек"},
        {{2000000, 0}, "два миллиона рублей 00 копеек"},
        {{-1, -1}, "минус один рубль 01 копейка"},
        {{0, -25}, "минус ноль рублей 25 копеек"},
        {{-5, -25}, "минус пять рублей 25 копеек"},
        {{std::numeric_limits<std::int64_t>::min(), 0},
         "минус девять квинтиллионов двести двадцать три квадриллиона триста семьдесят два "
         "триллиона тридцать шесть миллиардов восемьсот пятьдесят четыре миллиона семьсот "
         "семьдесят пять тысяч восемьсот восемь рублей 00 копеек"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(AmountInWords(c.Amount), c.Line);
    }
}

TEST(amount_in_words, kopeck_digits_are_those_of_the_numeric_text_whatever_the_separator) {
    for (const char separator : {'.', ','}) {
        const std::string number = nds::detail::FormatAmount({12, 5}, separator);
        EXPECT_EQ(AmountInWords({12, 5}),
                  "двенадцать рублей " + number.substr(number.size() - 2) + " копеек");
    }
}

TEST(amount_in_words, the_three_styles_of_documents) {
    struct Case {
        MoneyAmount Amount;
        const char* Capital;
        const char* Contract;  // with "," and U+00A0 between the groups of digits
    };
    const Case cases[] = {
        {{0, 0}, "Ноль рублей 00 копеек", "0,00 (Ноль) рублей 00 копеек"},
        {{1, 0}, "Один рубль 00 копеек", "1,00 (Один) рубль 00 копеек"},
        {{2, 2}, "Два рубля 02 копейки", "2,02 (Два) рубля 02 копейки"},
        {{3, 0}, "Три рубля 00 копеек", "3,00 (Три) рубля 00 копеек"},
        {{5, 5}, "Пять рублей 05 копеек", "5,05 (Пять) рублей 05 копеек"},
        {{11, 11}, "Одиннадцать рублей 11 копеек", "11,11 (Одиннадцать) рублей 11 копеек"},
        {{21, 1}, "Двадцать один рубль 01 копейка", "21,01 (Двадцать один) рубль 01 копейка"},
        {{100, 0}, "Сто рублей 00 копеек", "100,00 (Сто) рублей 00 копеек"},
        {{999, 99},
         "Девятьсот девяносто девять рублей 99 копеек",
         "999,99 (Девятьсот девяносто девять) рублей 99 копеек"},
        {{1000, 50},
         "Одна тысяча рублей 50 копеек",
         "1\u00A0000,50 (Одна тысяча) рублей 50 копеек"},
        {{1180, 0},
         "Одна тысяча сто восемьдесят рублей 00 копеек",
         "1\u00A0180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек"},
        {{2'000'000, 0},
         "Два миллиона рублей 00 копеек",
         "2\u00A0000\u00A0000,00 (Два миллиона) рублей 00 копеек"},
        {{-5, -25}, "Минус пять рублей 25 копеек", "-5,25 (Минус пять) рублей 25 копеек"},
        {{0, -25}, "Минус ноль рублей 25 копеек", "-0,25 (Минус ноль) рублей 25 копеек"},
        {{-1180, 0},
         "Минус одна тысяча сто восемьдесят рублей 00 копеек",
         "-1\u00A0180,00 (Минус одна тысяча сто восемьдесят) рублей 00 копеек"},
        {{std::numeric_limits<std::int64_t>::max(), 99},
         "Девять квинтиллионов двести двадцать три квадриллиона триста семьдесят два триллиона "
         "тридцать шесть миллиардов восемьсот пятьдесят четыре миллиона семьсот семьдесят пять "
         "тысяч восемьсот семь рублей 99 копеек",
         "9\u00A0223\u00A0372\u00A0036\u00A0854\u00A0775\u00A0807,99 (Девять квинтиллионов "
         "двести двадцать три квадриллиона триста семьдесят два триллиона тридцать шесть "
         "миллиардов восемьсот пятьдесят четыре миллиона семьсот семьдесят пять тысяч восемьсот "
         "семь) рублей 99 копеек"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Capital);
        EXPECT_EQ(AmountInWords(c.Amount, Style::Plain, ','), AmountInWords(c.Amount));
        EXPECT_EQ(AmountInWords(c.Amount, Style::Capital, ','), c.Capital);
        EXPECT_EQ(AmountInWords(c.Amount, Style::Contract, ','), c.Contract);
    }
    // Only the contract's figures show the separator.
    EXPECT_EQ(AmountInWords({1180, 0}, Style::Contract, '.'),
              "1\u00A0180.00 (Одна тысяча сто восемьдесят) рублей 00 копеек");
    EXPECT_EQ(AmountInWords({1180, 0}, Style::Capital, '.'),
              AmountInWords({1180, 0}, Style::Capital, ','));
}

// Kopecks beyond two digits were written as they came («ноль рублей 150
// копеек»), took their word from their low 32 bits (4294967297 gave
// «копейка»), and (5, -25) came out as minus five rubles 25. Each is a
// caller's mistake, refused as nds_amount_in_words refuses it, in every
// style; the amounts at the edges are spelled.
TEST(amount_in_words, refuses_kopecks_that_no_amount_has) {
    const MoneyAmount refused[] = {
        {0, 100},
        {0, 150},
        {0, -100},
        {5, -25},
        {-5, 25},
        {0, 4294967297},
        {1, std::numeric_limits<std::int64_t>::min()},
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()},
    };
    for (const MoneyAmount& amount : refused) {
        SCOPED_TRACE(std::to_string(amount.Rubles) + ", " + std::to_string(amount.Kopecks));
        EXPECT_THROW(AmountInWords(amount), std::invalid_argument);
        for (const Style style : {Style::Plain, Style::Capital, Style::Contract}) {
            EXPECT_THROW(AmountInWords(amount, style, ','), std::invalid_argument);
        }
    }
    const MoneyAmount spelled[] = {{0, 99}, {0, -99}, {0, -1}, {-5, 0}, {5, 99}, {-5, -99}};
    for (const MoneyAmount& amount : spelled) {
        SCOPED_TRACE(std::to_string(amount.Rubles) + ", " + std::to_string(amount.Kopecks));
        EXPECT_NO_THROW(AmountInWords(amount, Style::Contract, ','));
    }
    ExpectThrowWithMessage<std::invalid_argument>(
        [] {
            AmountInWords({0, 150});
        },
        "kopecks must lie from -99 to 99, not 150");
    ExpectThrowWithMessage<std::invalid_argument>(
        [] {
            AmountInWords({5, -25});
        },
        "kopecks must have the sign of the rubles: -5.25 is (-5, -25), not (5, -25)");
}

TEST(amount_in_words, refuses_a_style_or_separator_out_of_range) {
    EXPECT_THROW(AmountInWords({1, 0}, static_cast<Style>(7), ','), std::invalid_argument);
    EXPECT_THROW(AmountInWords({1, 0}, static_cast<Style>(-1), ','), std::invalid_argument);
    for (const char separator : {'5', 'e', '-', ' ', '\0'}) {
        EXPECT_THROW(AmountInWords({1, 0}, Style::Contract, separator), std::invalid_argument)
            << static_cast<int>(separator);
    }
}

TEST(amount_in_words, capital_changes_exactly_the_first_letter) {
    // Every first word a line can start with, lower-case in the plain line.
    for (std::int64_t rubles = 0; rubles < 1000; ++rubles) {
        const std::string plain = AmountInWords({rubles, 0});
        const std::string capital = AmountInWords({rubles, 0}, Style::Capital, ',');
        ASSERT_EQ(capital.size(), plain.size()) << rubles;
        ASSERT_EQ(capital.substr(2), plain.substr(2)) << rubles;
        ASSERT_NE(capital.substr(0, 2), plain.substr(0, 2)) << rubles;
    }
}

}  // namespace
