// The declined words lines: hand-written lines for the forms that Russian
// grammar changes with, then properties over every currency, case, fraction
// and style, held against the forms of tests/data/currencies.tsv (read here,
// apart from the library's own copy of them) and against the calculator's
// line of Words.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ExpectThrow.h"
#include "lib/money/Money.h"
#include "lib/words/Grammar.h"
#include "nds/nds.h"

#ifndef NDS_CURRENCY_FORMS
#error "NDS_CURRENCY_FORMS is set by the build to the path of tests/data/currencies.tsv"
#endif

namespace {

using namespace nds;

using Case = GrammaticalCase;

constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();

constexpr Currency AllCurrencies[] = {
    Currency::RUB, Currency::USD, Currency::EUR, Currency::CNY, Currency::BYN,
    Currency::KZT, Currency::UAH, Currency::GBP, Currency::CHF, Currency::TRY,
    Currency::INR, Currency::AMD, Currency::AED,
};
constexpr Case AllCases[] = {Case::Nominative, Case::Genitive,     Case::Dative,
                             Case::Accusative, Case::Instrumental, Case::Prepositional};
constexpr Style AllStyles[] = {Style::Plain, Style::Capital, Style::Contract};
constexpr Fraction AllFractions[] = {Fraction::Digits, Fraction::Words};

Options WordsOptions(Currency currency, Case grammaticalCase, Fraction fraction = Fraction::Digits,
                     Style style = Style::Plain) {
    Options options;
    options.decimalSeparator = ',';
    options.currency = currency;
    options.grammaticalCase = grammaticalCase;
    options.fraction = fraction;
    options.style = style;
    return options;
}

TEST(declined_amount, hand_written_lines) {
    struct Row {
        Currency Unit;
        Case InCase;
        Fraction Kopecks;
        Style Form;
        MoneyAmount Amount;
        const char* Line;
    };
    constexpr auto R = Currency::RUB;
    constexpr auto D = Fraction::Digits;
    constexpr auto W = Fraction::Words;
    constexpr auto P = Style::Plain;
    constexpr auto Nom = Case::Nominative;
    constexpr auto Gen = Case::Genitive;
    constexpr auto Dat = Case::Dative;
    constexpr auto Acc = Case::Accusative;
    constexpr auto Ins = Case::Instrumental;
    constexpr auto Pre = Case::Prepositional;
    const Row rows[] = {
        // Every word declines; the noun follows the last group.
        {R, Gen, D, P, {125801, 50}, "ста двадцати пяти тысяч восьмисот одного рубля 50 копеек"},
        {R,
         Ins,
         D,
         P,
         {125801, 50},
         "ста двадцатью пятью тысячами восемьюстами одним рублем 50 копейками"},
        {R, Acc, D, P, {1180, 0}, "одну тысячу сто восемьдесят рублей 00 копеек"},
        {R, Dat, D, P, {1000000, 0}, "одному миллиону рублей 00 копеек"},
        {R, Gen, D, P, {21, 1}, "двадцати одного рубля 01 копейки"},
        // Zero, and the genitive plural after it in every case.
        {R, Nom, D, P, {0, 0}, "ноль рублей 00 копеек"},
        {R, Gen, D, P, {0, 0}, "ноля рублей 00 копеек"},
        {R, Dat, D, P, {0, 0}, "нолю рублей 00 копеек"},
        {R, Acc, D, P, {0, 0}, "ноль рублей 00 копеек"},
        {R, Ins, D, P, {0, 0}, "нолем рублей 00 копеек"},
        {R, Pre, D, P, {0, 0}, "ноле рублей 00 копеек"},
        // The kopeck digits govern their noun in the same case.
        {R, Gen, D, P, {50, 50}, "пятидесяти рублей 50 копеек"},
        {R, Dat, D, P, {1, 1}, "одному рублю 01 копейке"},
        {R, Dat, D, P, {50, 50}, "пятидесяти рублям 50 копейкам"},
        {R, Ins, D, P, {50, 50}, "пятьюдесятью рублями 50 копейками"},
        {R, Pre, D, P, {2, 2}, "двух рублях 02 копейках"},
        // The accusative of inanimate nouns: 2 ... 4 as in the nominative.
        {R, Acc, D, P, {2, 2}, "два рубля 02 копейки"},
        {R, Acc, D, P, {1, 1}, "один рубль 01 копейку"},
        {R, Acc, D, P, {5, 5}, "пять рублей 05 копеек"},
        // The teens, 21 ... 25, 101, 111.
        {R, Gen, D, P, {111, 11}, "ста одиннадцати рублей 11 копеек"},
        {R, Nom, D, P, {14, 14}, "четырнадцать рублей 14 копеек"},
        {R, Acc, D, P, {12, 12}, "двенадцать рублей 12 копеек"},
        {R, Dat, D, P, {25, 25}, "двадцати пяти рублям 25 копейкам"},
        {R, Ins, D, P, {22, 22}, "двадцатью двумя рублями 22 копейками"},
        {R, Pre, D, P, {101, 21}, "ста одном рубле 21 копейке"},
        // The scale words decline and agree with their counts.
        {R, Acc, D, P, {21000, 0}, "двадцать одну тысячу рублей 00 копеек"},
        {R, Pre, D, P, {21000, 0}, "двадцати одной тысяче рублей 00 копеек"},
        {R, Ins, D, P, {5000, 0}, "пятью тысячами рублей 00 копеек"},
        {R, Dat, D, P, {2000, 0}, "двум тысячам рублей 00 копеек"},
        {R, Acc, D, P, {2000, 0}, "две тысячи рублей 00 копеек"},
        {R, Gen, D, P, {1001, 0}, "одной тысячи одного рубля 00 копеек"},
        {R, Ins, D, P, {1000, 0}, "одной тысячей рублей 00 копеек"},
        {R, Nom, D, P, {2000001, 0}, "два миллиона один рубль 00 копеек"},
        {R, Dat, D, P, {2000001, 0}, "двум миллионам одному рублю 00 копеек"},
        {R, Ins, D, P, {2000001, 0}, "двумя миллионами одним рублем 00 копеек"},
        {R, Pre, D, P, {3000000, 0}, "трех миллионах рублей 00 копеек"},
        {R, Ins, D, P, {3000000, 0}, "тремя миллионами рублей 00 копеек"},
        {R, Gen, D, P, {1000000000000000001, 0}, "одного квинтиллиона одного рубля 00 копеек"},
        {R,
         Ins,
         D,
         P,
         {Max, 0},
         "девятью квинтиллионами двумястами двадцатью тремя квадриллионами тремястами "
         "семьюдесятью двумя триллионами тридцатью шестью миллиардами восемьюстами пятьюдесятью "
         "четырьмя миллионами семьюстами семьюдесятью пятью тысячами восемьюстами семью рублями "
         "00 копеек"},
        {R,
         Dat,
         D,
         P,
         {Min, 0},
         "минус девяти квинтиллионам двумстам двадцати трем квадриллионам тремстам семидесяти "
         "двум триллионам тридцати шести миллиардам восьмистам пятидесяти четырем миллионам "
         "семистам семидесяти пяти тысячам восьмистам восьми рублям 00 копеек"},
        {R, Gen, D, P, {-5, -25}, "минус пяти рублей 25 копеек"},
        {R, Pre, D, P, {0, -1}, "минус ноле рублей 01 копейке"},
        // The irregular tens and hundreds.
        {R, Gen, D, P, {40, 0}, "сорока рублей 00 копеек"},
        {R, Ins, D, P, {90, 0}, "девяноста рублями 00 копеек"},
        {R, Ins, D, P, {100, 0}, "ста рублями 00 копеек"},
        {R, Gen, D, P, {200, 0}, "двухсот рублей 00 копеек"},
        {R, Dat, D, P, {300, 0}, "тремстам рублям 00 копеек"},
        {R, Ins, D, P, {400, 0}, "четырьмястами рублями 00 копеек"},
        {R, Pre, D, P, {800, 0}, "восьмистах рублях 00 копеек"},
        {R, Ins, D, P, {888, 0}, "восемьюстами восемьюдесятью восемью рублями 00 копеек"},
        {R, Gen, D, P, {4, 4}, "четырех рублей 04 копеек"},
        {R, Ins, D, P, {4, 4}, "четырьмя рублями 04 копейками"},
        {R, Ins, D, P, {3, 0}, "тремя рублями 00 копеек"},
        // Kopecks in words, with the minor unit's gender.
        {R, Nom, W, P, {1180, 5}, "одна тысяча сто восемьдесят рублей пять копеек"},
        {R, Nom, W, P, {0, 0}, "ноль рублей ноль копеек"},
        {R, Gen, W, P, {0, 0}, "ноля рублей ноля копеек"},
        {R, Acc, W, P, {1, 1}, "один рубль одну копейку"},
        {R, Nom, W, P, {2, 2}, "два рубля две копейки"},
        {R, Ins, W, P, {21, 21}, "двадцатью одним рублем двадцатью одной копейкой"},
        {R, Dat, W, P, {11, 99}, "одиннадцати рублям девяноста девяти копейкам"},
        {R, Gen, W, P, {-1, -1}, "минус одного рубля одной копейки"},
        // The other currencies.
        {Currency::USD,
         Gen,
         W,
         P,
         {1180, 1},
         "одной тысячи ста восьмидесяти долларов США одного цента"},
        {Currency::USD, Nom, W, P, {2, 2}, "два доллара США два цента"},
        {Currency::USD, Acc, W, P, {1, 1}, "один доллар США один цент"},
        {Currency::USD, Pre, D, P, {21, 21}, "двадцати одном долларе США 21 центе"},
        {Currency::EUR, Nom, D, P, {1, 1}, "один евро 01 евроцент"},
        {Currency::EUR, Nom, D, P, {2, 2}, "два евро 02 евроцента"},
        {Currency::EUR, Nom, D, P, {5, 5}, "пять евро 05 евроцентов"},
        {Currency::EUR, Gen, D, P, {21, 21}, "двадцати одного евро 21 евроцента"},
        {Currency::EUR, Ins, D, P, {2, 0}, "двумя евро 00 евроцентов"},
        {Currency::KZT, Dat, D, P, {2, 5}, "двум тенге 05 тиынам"},
        {Currency::KZT, Acc, W, P, {1, 1}, "один тенге один тиын"},
        {Currency::KZT, Nom, D, P, {21, 2}, "двадцать один тенге 02 тиына"},
        {Currency::CNY, Nom, D, P, {2, 0}, "два китайских юаня 00 фэней"},
        {Currency::CNY, Nom, D, P, {1, 1}, "один китайский юань 01 фэнь"},
        {Currency::CNY, Ins, D, P, {5, 5}, "пятью китайскими юанями 05 фэнями"},
        {Currency::BYN, Dat, D, P, {1001, 0}, "одной тысяче одному белорусскому рублю 00 копеек"},
        {Currency::BYN, Nom, D, P, {3, 3}, "три белорусских рубля 03 копейки"},
        {Currency::UAH, Nom, D, P, {1, 1}, "одна гривна 01 копейка"},
        {Currency::UAH, Nom, D, P, {2, 2}, "две гривны 02 копейки"},
        {Currency::UAH, Acc, D, P, {1, 1}, "одну гривну 01 копейку"},
        {Currency::UAH, Acc, D, P, {21, 0}, "двадцать одну гривну 00 копеек"},
        {Currency::UAH, Gen, D, P, {2, 0}, "двух гривен 00 копеек"},
        {Currency::UAH, Ins, D, P, {22, 0}, "двадцатью двумя гривнами 00 копеек"},
        {Currency::UAH, Acc, D, P, {101, 0}, "сто одну гривну 00 копеек"},
        {Currency::UAH, Nom, W, P, {22, 22}, "двадцать две гривны двадцать две копейки"},
        {Currency::GBP, Ins, D, P, {11, 11}, "одиннадцатью фунтами стерлингов 11 пенсами"},
        {Currency::GBP, Nom, D, P, {1, 1}, "один фунт стерлингов 01 пенс"},
        {Currency::CHF, Nom, D, P, {12000, 0}, "двенадцать тысяч швейцарских франков 00 сантимов"},
        {Currency::CHF, Nom, D, P, {2, 2}, "два швейцарских франка 02 сантима"},
        {Currency::TRY, Nom, D, P, {2, 2}, "две турецкие лиры 02 куруша"},
        {Currency::TRY, Nom, D, P, {5, 5}, "пять турецких лир 05 курушей"},
        {Currency::TRY, Acc, D, P, {1, 1}, "одну турецкую лиру 01 куруш"},
        {Currency::TRY, Gen, W, P, {1, 1}, "одной турецкой лиры одного куруша"},
        {Currency::INR, Pre, D, P, {3, 3}, "трех индийских рупиях 03 пайсах"},
        {Currency::INR, Nom, W, P, {1, 2}, "одна индийская рупия две пайсы"},
        {Currency::INR, Gen, D, P, {5, 5}, "пяти индийских рупий 05 пайс"},
        {Currency::AMD, Nom, W, P, {1, 1}, "один армянский драм одна лума"},
        {Currency::AMD, Acc, W, P, {21, 21}, "двадцать один армянский драм двадцать одну луму"},
        {Currency::AMD, Nom, D, P, {2, 2}, "два армянских драма 02 лумы"},
        {Currency::AED, Pre, D, P, {100, 0}, "ста дирхамах ОАЭ 00 филсов"},
        {Currency::AED, Dat, D, P, {1, 1}, "одному дирхаму ОАЭ 01 филсу"},
        // The styles.
        {R,
         Gen,
         D,
         Style::Capital,
         {125801, 50},
         "Ста двадцати пяти тысяч восьмисот одного рубля 50 копеек"},
        {R, Pre, D, Style::Capital, {0, 0}, "Ноле рублей 00 копеек"},
        {Currency::UAH, Acc, W, Style::Capital, {1, 1}, "Одну гривну одну копейку"},
        {Currency::USD,
         Dat,
         D,
         Style::Capital,
         {-21, -1},
         "Минус двадцати одному доллару США 01 центу"},
        {Currency::USD,
         Gen,
         D,
         Style::Contract,
         {1180, 0},
         "1\u00A0180,00 (Одной тысячи ста восьмидесяти) долларов США 00 центов"},
        {R,
         Nom,
         W,
         Style::Contract,
         {1180, 5},
         "1\u00A0180,05 (Одна тысяча сто восемьдесят) рублей пять копеек"},
        {R,
         Gen,
         D,
         Style::Contract,
         {-1180, -5},
         "-1\u00A0180,05 (Минус одной тысячи ста восьмидесяти) рублей 05 копеек"},
        {Currency::EUR,
         Ins,
         W,
         Style::Contract,
         {2000001, 2},
         "2\u00A0000\u00A0001,02 (Двумя миллионами одним) евро двумя евроцентами"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Line);
        EXPECT_EQ(
            AmountInWords(row.Amount, WordsOptions(row.Unit, row.InCase, row.Kopecks, row.Form)),
            row.Line);
    }
}

TEST(declined_number, words_of_a_count_in_a_case_and_gender) {
    struct Row {
        std::int64_t Value;
        Case InCase;
        Gender Of;
        const char* Words;
    };
    const Row rows[] = {
        {10, Case::Genitive, Gender::Masculine, "десяти"},
        {1, Case::Nominative, Gender::Neuter, "одно"},
        {1, Case::Genitive, Gender::Neuter, "одного"},
        {1, Case::Accusative, Gender::Feminine, "одну"},
        {2, Case::Nominative, Gender::Feminine, "две"},
        {2, Case::Accusative, Gender::Neuter, "два"},
        {21, Case::Genitive, Gender::Feminine, "двадцати одной"},
        {0, Case::Instrumental, Gender::Masculine, "нолем"},
        {1000, Case::Instrumental, Gender::Masculine, "одной тысячей"},
        {-2, Case::Dative, Gender::Feminine, "минус двум"},
        {1001, Case::Prepositional, Gender::Neuter, "одной тысяче одном"},
        {Min, Case::Nominative, Gender::Masculine,
         "минус девять квинтиллионов двести двадцать три квадриллиона триста семьдесят два "
         "триллиона тридцать шесть миллиардов восемьсот пятьдесят четыре миллиона семьсот "
         "семьдесят пять тысяч восемьсот восемь"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Words);
        EXPECT_EQ(NumberInWords(row.Value, row.InCase, row.Of), row.Words);
    }
}

// --- The forms of the data file -------------------------------------------

struct Noun {
    Gender NounGender = Gender::Masculine;
    std::array<std::string, 6> Singular;
    std::array<std::string, 6> Plural;
    std::string AfterFew;
};

struct CurrencyNouns {
    Noun Major;
    Noun Minor;
};

const std::map<std::string, CurrencyNouns>& FormsFromFile() {
    static const std::map<std::string, CurrencyNouns> forms = [] {
        std::map<std::string, CurrencyNouns> table;
        std::ifstream file(NDS_CURRENCY_FORMS);
        std::string line;
        std::getline(file, line);  // the heading
        while (std::getline(file, line)) {
            std::vector<std::string> fields;
            std::istringstream row(line);
            for (std::string field; std::getline(row, field, '\t');) {
                fields.push_back(field);
            }
            if (fields.size() != 16) {
                throw std::runtime_error("a row without 16 fields: " + line);
            }
            Noun noun;
            noun.NounGender = fields[2] == "f" ? Gender::Feminine : Gender::Masculine;
            for (std::size_t c = 0; c < 6; ++c) {
                noun.Singular[c] = fields[3 + c];
                noun.Plural[c] = fields[9 + c];
            }
            noun.AfterFew = fields[15];
            (fields[1] == "major" ? table[fields[0]].Major : table[fields[0]].Minor) = noun;
        }
        return table;
    }();
    return forms;
}

// The form of a noun after a count, the rule put as a reader of a document
// would apply it: by the last three digits as text.
const std::string& FormAfter(const Noun& noun, std::uint64_t count, Case grammaticalCase) {
    const std::string digits = "00" + std::to_string(count);
    const std::string last = digits.substr(digits.size() - 3);
    const auto c = static_cast<std::size_t>(grammaticalCase);
    if (last == "000") {
        return noun.Plural[1];  // genitive plural after zero and after a bare "тысяча"
    }
    const bool teen = last[1] == '1';
    if (!teen && last[2] == '1') {
        return noun.Singular[c];
    }
    if (grammaticalCase == Case::Nominative || grammaticalCase == Case::Accusative) {
        const bool few = !teen && (last[2] == '2' || last[2] == '3' || last[2] == '4');
        return few ? noun.AfterFew : noun.Plural[1];
    }
    return noun.Plural[c];
}

// The last number word before a noun for a count ending in 1 or 2, by
// gender and case, as grammar books list them.
std::string OneOrTwo(std::uint64_t count, Gender gender, Case grammaticalCase) {
    const auto c = static_cast<std::size_t>(grammaticalCase);
    static const std::array<std::array<const char*, 6>, 2> one = {{
        {"один", "одного", "одному", "один", "одним", "одном"},
        {"одна", "одной", "одной", "одну", "одной", "одной"},
    }};
    static const std::array<std::array<const char*, 6>, 2> two = {{
        {"два", "двух", "двум", "два", "двумя", "двух"},
        {"две", "двух", "двум", "две", "двумя", "двух"},
    }};
    const std::size_t g = gender == Gender::Feminine ? 1 : 0;
    return count % 10 == 1 ? one[g][c] : two[g][c];
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string TwoDigits(std::uint64_t kopecks) {
    return {static_cast<char>('0' + kopecks / 10), static_cast<char>('0' + kopecks % 10)};
}

// The numbers whose words or noun change form, and their negatives.
const std::int64_t FormNumbers[] = {
    0,    1,    2,    5,     11,      12,      14,
    21,   22,   25,   100,   101,     111,     1000,
    1001, 2000, 5000, 21000, 1000000, 2000001, 1000000000000000001,
    Max,  -1,   -22,  -1001, Min,
};
const std::int64_t FormKopecks[] = {0, 1, 2, 5, 11, 12, 14, 21, 22, 25, 99};

TEST(declined_amount, nouns_follow_the_last_digits_in_every_currency_and_case) {
    for (const Currency currency : AllCurrencies) {
        const CurrencyNouns& nouns = FormsFromFile().at(std::string(CurrencyName(currency)));
        for (const Case grammaticalCase : AllCases) {
            for (const std::int64_t rubles : FormNumbers) {
                for (std::int64_t kopecks : FormKopecks) {
                    if (rubles < 0) {
                        kopecks = -kopecks;
                    }
                    const MoneyAmount amount{rubles, kopecks};
                    const std::uint64_t major = detail::Magnitude(rubles);
                    const std::uint64_t minor = detail::Magnitude(kopecks);
                    const std::string line =
                        AmountInWords(amount, WordsOptions(currency, grammaticalCase));
                    const std::string tail = " " + FormAfter(nouns.Major, major, grammaticalCase) +
                                             " " + TwoDigits(minor) + " " +
                                             FormAfter(nouns.Minor, minor, grammaticalCase);
                    ASSERT_TRUE(EndsWith(line, tail)) << line << " | " << tail;
                    const std::string numberWords = line.substr(0, line.size() - tail.size());
                    // The number agrees with the major unit's gender.
                    if (major % 10 == 1 || major % 10 == 2) {
                        if (major % 100 / 10 != 1) {
                            ASSERT_TRUE(
                                EndsWith(numberWords, " " + OneOrTwo(major, nouns.Major.NounGender,
                                                                     grammaticalCase)) ||
                                numberWords ==
                                    OneOrTwo(major, nouns.Major.NounGender, grammaticalCase))
                                << line;
                        }
                    }
                    // Kopecks in words take the place of the two digits, in
                    // the minor unit's gender, and nothing else changes.
                    const std::string kopeckWords = NumberInWords(
                        static_cast<std::int64_t>(minor), grammaticalCase, nouns.Minor.NounGender);
                    const std::string inWords = AmountInWords(
                        amount, WordsOptions(currency, grammaticalCase, Fraction::Words));
                    const std::string minorNoun = FormAfter(nouns.Minor, minor, grammaticalCase);
                    const std::string digitsPart = TwoDigits(minor) + " " + minorNoun;
                    std::string expected = line.substr(0, line.size() - digitsPart.size());
                    expected.append(kopeckWords).append(" ").append(minorNoun);
                    ASSERT_EQ(inWords, expected);
                    if (minor % 10 == 1 || minor % 10 == 2) {
                        if (minor / 10 != 1) {
                            ASSERT_TRUE(
                                EndsWith(kopeckWords,
                                         OneOrTwo(minor, nouns.Minor.NounGender, grammaticalCase)))
                                << inWords;
                        }
                    }
                }
            }
        }
    }
}

bool IsCyrillicCapital(const std::string& text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const auto trail = static_cast<unsigned char>(text[1]);
    return lead == 0xD0 && trail >= 0x90 && trail <= 0xAF;
}

TEST(declined_amount, the_styles_are_the_plain_line_rearranged) {
    for (const Currency currency : AllCurrencies) {
        const Gender gender =
            FormsFromFile().at(std::string(CurrencyName(currency))).Major.NounGender;
        for (const Case grammaticalCase : AllCases) {
            for (const Fraction fraction : AllFractions) {
                for (const std::int64_t rubles : FormNumbers) {
                    const MoneyAmount amount{rubles, rubles < 0 ? -5 : 5};
                    const Options options = WordsOptions(currency, grammaticalCase, fraction);
                    const std::string plain = AmountInWords(amount, options);
                    Options capitalOptions = options;
                    capitalOptions.style = Style::Capital;
                    const std::string capital = AmountInWords(amount, capitalOptions);
                    ASSERT_EQ(capital.size(), plain.size());
                    ASSERT_EQ(capital.substr(2), plain.substr(2));
                    ASSERT_TRUE(IsCyrillicCapital(capital)) << capital;
                    ASSERT_FALSE(IsCyrillicCapital(plain)) << plain;

                    // The contract: the figures of today's contract line,
                    // the number's words capitalised in brackets, then what
                    // follows them in the plain line.
                    const std::string number = NumberInWords(rubles, grammaticalCase, gender);
                    ASSERT_EQ(plain.compare(0, number.size(), number), 0) << plain;
                    const std::string rest = plain.substr(number.size() + 1);
                    Options contractOptions = options;
                    contractOptions.style = Style::Contract;
                    const std::string contract = AmountInWords(amount, contractOptions);
                    const std::string today = AmountInWords(amount, Style::Contract, ',');
                    const std::string figures = today.substr(0, today.find(" (") + 2);
                    const std::string capitalNumber = AmountInWords(
                        MoneyAmount{rubles, 0},
                        WordsOptions(currency, grammaticalCase, fraction, Style::Capital));
                    const std::string words = capitalNumber.substr(0, number.size());
                    std::string expected = figures;
                    expected.append(words).append(") ").append(rest);
                    ASSERT_EQ(contract, expected);
                }
            }
        }
    }
}

TEST(declined_amount, nominative_rubles_in_digits_are_the_calculators_line) {
    // Through the engine itself, not AmountInWords's choice of Words.cpp for
    // these options: it must be able to take over the calculator's line.
    std::mt19937_64 random(20270103);
    std::vector<MoneyAmount> amounts;
    for (const std::int64_t rubles : FormNumbers) {
        for (const std::int64_t kopecks : FormKopecks) {
            amounts.push_back({rubles, rubles < 0 ? -kopecks : kopecks});
        }
    }
    for (int i = 0; i < 20000; ++i) {
        // Every length of 1 to 19 digits, as often as any other.
        const auto digits = 1 + static_cast<int>(random() % 19);
        std::uint64_t limit = 1;
        for (int d = 0; d < digits; ++d) {
            limit *= 10;
        }
        auto rubles = static_cast<std::int64_t>(
            random() % (limit > 9'000'000'000'000'000'000U ? 9'000'000'000'000'000'000U : limit));
        auto kopecks = static_cast<std::int64_t>(random() % 100);
        if (random() % 4 == 0) {
            rubles = -rubles;
            kopecks = -kopecks;
        }
        amounts.push_back({rubles, kopecks});
    }
    for (const MoneyAmount& amount : amounts) {
        for (const Style style : AllStyles) {
            Options options = WordsOptions(Currency::RUB, Case::Nominative);
            options.style = style;
            std::string line;
            detail::AppendDeclinedAmount(line, amount, options);
            ASSERT_EQ(line, AmountInWords(amount, style, ','))
                << amount.Rubles << "," << amount.Kopecks;
        }
        // Today's number words end in a space, except "ноль".
        std::string today = NumberInWords(amount.Rubles);
        if (today.back() == ' ') {
            today.pop_back();
        }
        ASSERT_EQ(NumberInWords(amount.Rubles, Case::Nominative, Gender::Masculine), today);
    }
}

TEST(declined_amount, the_longest_lines_fit_the_line_buffer) {
    // The longest words of every group ("семьюстами семьюдесятью семью",
    // "восемьюстами восемьюдесятью восемью") in the longest scale words; the
    // sanitizer build sees a write past the buffer.
    std::size_t longest = 0;
    for (const std::int64_t rubles : {-7777777777777777777, -8888888888888888888, Min}) {
        for (const Currency currency : AllCurrencies) {
            for (const Case grammaticalCase : AllCases) {
                for (const Style style : AllStyles) {
                    const std::string line = AmountInWords(
                        {rubles, -77},
                        WordsOptions(currency, grammaticalCase, Fraction::Words, style));
                    longest = std::max(longest, line.size());
                }
            }
        }
    }
    EXPECT_GT(longest, 600U);
    EXPECT_LT(longest, 1000U);
}

TEST(declined_amount, the_calculation_writes_its_lines_by_the_options) {
    Options options = WordsOptions(Currency::USD, Case::Genitive, Fraction::Words, Style::Contract);
    const Result result = Calculate("1180", options);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.gross.words,
              "1\u00A0180,00 (Одной тысячи ста восьмидесяти) долларов США ноля центов");
    EXPECT_EQ(result.vat.words, AmountInWords(result.vat.value, options));
    EXPECT_EQ(result.net.words, AmountInWords(result.net.value, options));
    // The default options: the calculator's line, as before.
    EXPECT_EQ(Calculate("1180").gross.words, "одна тысяча сто восемьдесят рублей 00 копеек");
}

TEST(declined_amount, refuses_kopecks_and_options_that_name_nothing) {
    const Options options = WordsOptions(Currency::USD, Case::Genitive);
    for (const MoneyAmount amount : {MoneyAmount{1, 100}, MoneyAmount{1, -1}, MoneyAmount{-1, 1},
                                     MoneyAmount{0, -100}, MoneyAmount{Min, 99}}) {
        SCOPED_TRACE(amount.Kopecks);
        ExpectThrowWithMessage<std::invalid_argument>(
            [&] { AmountInWords(amount, options); },
            "the kopecks must lie in -99 ... 99 and carry the sign of the rubles");
    }
    // The default words are checked as strictly as the others.
    EXPECT_THROW(AmountInWords({1, 100}, Options{}), std::invalid_argument);

    Options badCurrency = options;
    badCurrency.currency = static_cast<Currency>(13);
    ExpectThrowWithMessage<std::invalid_argument>(
        [&] {
            AmountInWords({1, 0}, badCurrency);
        },
        "the currency must be one of RUB, USD, EUR, CNY, BYN, KZT, UAH, GBP, CHF, TRY, INR, AMD, "
        "AED, not the value 13");
    EXPECT_THROW(Calculate("1", badCurrency), std::invalid_argument);
    Options badCase = options;
    badCase.grammaticalCase = static_cast<Case>(6);
    EXPECT_THROW(AmountInWords({1, 0}, badCase), std::invalid_argument);
    EXPECT_THROW(Calculate("1", badCase), std::invalid_argument);
    EXPECT_THROW(NumberInWords(1, static_cast<Case>(-1), Gender::Masculine), std::invalid_argument);
    EXPECT_THROW(NumberInWords(1, Case::Nominative, static_cast<Gender>(3)), std::invalid_argument);
    Options badFraction = options;
    badFraction.fraction = static_cast<Fraction>(2);
    EXPECT_THROW(AmountInWords({1, 0}, badFraction), std::invalid_argument);
    Options badSeparator = options;
    badSeparator.decimalSeparator = '\0';
    EXPECT_EQ(AmountInWords({1, 0}, badSeparator), "одного доллара США 00 центов");
    badSeparator.style = Style::Contract;
    EXPECT_THROW(AmountInWords({1, 0}, badSeparator), std::invalid_argument);
    Options badStyle = options;
    badStyle.style = static_cast<Style>(3);
    EXPECT_THROW(AmountInWords({1, 0}, badStyle), std::invalid_argument);
}

// --- The words of the options ------------------------------------------------

TEST(words_options, currency_codes_in_any_case_and_rur_for_the_ruble) {
    for (const Currency currency : AllCurrencies) {
        EXPECT_EQ(ParseCurrency(CurrencyName(currency)), currency);
    }
    struct Row {
        const char* Text;
        std::optional<Currency> Expected;
    };
    const Row rows[] = {
        {"usd", Currency::USD}, {" Eur\t", Currency::EUR}, {"RUR", Currency::RUB},
        {"rur", Currency::RUB}, {"try", Currency::TRY},    {"", std::nullopt},
        {"  ", std::nullopt},   {"US", std::nullopt},      {"USDX", std::nullopt},
        {"U SD", std::nullopt}, {"РУБ", std::nullopt},     {"XXX", std::nullopt},
        {"rub.", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(ParseCurrency(row.Text), row.Expected);
    }
    EXPECT_EQ(CurrencyWords(), "RUB, USD, EUR, CNY, BYN, KZT, UAH, GBP, CHF, TRY, INR, AMD, AED");
    EXPECT_EQ(CurrencyName(static_cast<Currency>(13)), "");
}

TEST(words_options, cases_in_english_and_russian_in_any_case) {
    const char* russian[] = {"именительный", "родительный",  "дательный",
                             "винительный",  "творительный", "предложный"};
    const char* english[] = {"nominative", "genitive",     "dative",
                             "accusative", "instrumental", "prepositional"};
    for (std::size_t i = 0; i < 6; ++i) {
        const Case grammaticalCase = AllCases[i];
        EXPECT_EQ(CaseName(grammaticalCase), english[i]);
        EXPECT_EQ(CaseRussianName(grammaticalCase), russian[i]);
        EXPECT_EQ(ParseCase(english[i]), grammaticalCase);
        EXPECT_EQ(ParseCase(russian[i]), grammaticalCase);
    }
    struct Row {
        const char* Text;
        std::optional<Case> Expected;
    };
    const Row rows[] = {
        {"GENITIVE", Case::Genitive},
        {" Dative ", Case::Dative},
        {"ИМЕНИТЕЛЬНЫЙ", Case::Nominative},
        {"\tРодительный\n", Case::Genitive},
        {"ТвОрИтЕлЬнЫй", Case::Instrumental},
        {"ПРЕДЛОЖНЫЙ", Case::Prepositional},
        {"gen", std::nullopt},
        {"genitive case", std::nullopt},
        {"родительный падеж", std::nullopt},
        {"родительныи", std::nullopt},
        {"", std::nullopt},
        {"\xD0", std::nullopt},          // a lead byte alone
        {"\xD0\x9F\xD0", std::nullopt},  // "П" and a lead byte
        {"nominativenominativenominativenominative", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(ParseCase(row.Text), row.Expected);
    }
    EXPECT_EQ(CaseWords(), "nominative, genitive, dative, accusative, instrumental, prepositional");
}

TEST(words_options, fractions) {
    EXPECT_EQ(ParseFraction("digits"), Fraction::Digits);
    EXPECT_EQ(ParseFraction(" WORDS "), Fraction::Words);
    EXPECT_EQ(ParseFraction("word"), std::nullopt);
    EXPECT_EQ(FractionName(Fraction::Words), "words");
    EXPECT_EQ(FractionWords(), "digits, words");
}

TEST(words_options, genders) {
    EXPECT_EQ(ParseGender("masculine"), Gender::Masculine);
    EXPECT_EQ(ParseGender(" Feminine"), Gender::Feminine);
    EXPECT_EQ(ParseGender("NEUTER\n"), Gender::Neuter);
    EXPECT_EQ(ParseGender("neutral"), std::nullopt);
    EXPECT_EQ(ParseGender(""), std::nullopt);
    EXPECT_EQ(GenderName(Gender::Feminine), "feminine");
    EXPECT_EQ(GenderWords(), "masculine, feminine, neuter");
}

}  // namespace
