// The table of the words options, from which every front end builds its
// options, help and refusals, and the texts it takes from the library.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "nds/nds.h"

namespace {

using namespace nds;

// The words of a list "a, b, c".
std::vector<std::string> Split(std::string_view list) {
    std::vector<std::string> words;
    while (!list.empty()) {
        // With no comma left, npos as the length takes the whole rest, and the list is then
        // emptied to end the loop. For "a, b" the first comma is at 1, so "a" is stored and
        // substr(3) leaves "b".
        const std::size_t comma = list.find(", ");
        words.emplace_back(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 2);
    }
    return words;
}

// Lowered ASCII, with spaces around: how people type a word.
std::string Typed(const std::string& word) {
    std::string typed = " ";
    for (const char c : word) {
        // Only the letters a to z change, to capitals; digits, hyphens and capitals stay, so
        // "half-up" becomes " HALF-UP" and a tab follows it at the end.
        typed += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return typed + "\t";
}

TEST(word_options, every_word_reads_back_and_the_defaults_are_the_default_options) {
    std::set<std::string_view> names;
    for (const WordOption& option : WordOptions()) {
        SCOPED_TRACE(std::string(option.name));
        EXPECT_TRUE(names.insert(option.name).second) << "a name twice";
        // Addresses are compared, so the lookup has to return the table's own element and not an
        // equal copy of it.
        EXPECT_EQ(FindWordOption(option.name), &option);
        EXPECT_EQ(option.write(Options{}), option.defaultWord);
        EXPECT_FALSE(option.help.empty());
        const std::vector<std::string> words = Split(option.words);
        ASSERT_GE(words.size(), 2U);
        std::set<std::string> written;
        for (const std::string& word : words) {
            for (const std::string& text : {word, Typed(word)}) {
                // Fresh options for each text, so that a value left by the word before cannot pass
                // for this one's.
                Options options;
                ASSERT_TRUE(option.read(text, options)) << text;
                EXPECT_EQ(option.write(options), word) << text;
                written.insert(std::string(option.write(options)));
            }
        }
        // The plain and the typed spelling write the same word and fall together in the set. A
        // word listed twice would still read back correctly above, and only this count shows it:
        // "a, a" gives two words but one written.
        EXPECT_EQ(written.size(), words.size()) << "two words for one value";
        // The usage line's alternatives are the words, or a placeholder for a long list.
        std::string alternatives;
        for (const std::string& word : words) {
            alternatives += (alternatives.empty() ? "" : "|") + word;
        }
        // A list that is not spelt out word by word must have more than four words, and its
        // placeholder may hold nothing but capital letters.
        if (option.alternatives != alternatives) {
            EXPECT_GT(words.size(), 4U);
            EXPECT_EQ(option.alternatives.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                      std::string_view::npos);
        }
    }
    EXPECT_EQ(names, (std::set<std::string_view>{"direction", "rounding", "style", "currency",
                                                 "case", "fraction"}));
    // Names of options are matched exactly, capitals included, unlike the words that are their
    // values.
    EXPECT_EQ(FindWordOption("Currency"), nullptr);
    EXPECT_EQ(FindWordOption("rate"), nullptr);
}

TEST(word_options, a_word_that_names_nothing_changes_nothing) {
    Options changed;
    changed.direction = Direction::FromNet;
    changed.rounding = Rounding::HalfUp;
    changed.style = Style::Contract;
    changed.currency = Currency::AED;
    changed.grammaticalCase = GrammaticalCase::Prepositional;
    changed.fraction = Fraction::Words;
    for (const WordOption& option : WordOptions()) {
        // Besides blanks these are near misses: a space in place of the hyphen, a code with one
        // letter too many, two words at once, the first byte of a UTF-8 pair alone, and a text
        // much longer than a word.
        for (const char* text : {"", " ", "gros", "half up", "RUBX", "netto", "digits words",
                                 "\xD0", "nominativenominativenominativenominative"}) {
            Options options = changed;
            EXPECT_FALSE(option.read(text, options)) << option.name << " '" << text << "'";
            // All the options are written out again, not just the one that was read, so that a
            // refused word which touched another option's field would show too.
            for (const WordOption& other : WordOptions()) {
                EXPECT_EQ(other.write(options), other.write(changed));
            }
        }
    }
    const WordOption& currency = *FindWordOption("currency");
    // The refusal quotes the text as it was typed, in small letters, and lists the words in the
    // order of the table.
    EXPECT_EQ(WordRefusal(currency, "usd2"),
              "'usd2' is not one of: RUB, USD, EUR, CNY, BYN, KZT, UAH, GBP, CHF, TRY, INR, "
              "AMD, AED");
}

TEST(word_options, the_first_words_are_matched_as_loosely_as_the_words_ones) {
    EXPECT_EQ(ParseDirection(" Net "), Direction::FromNet);
    EXPECT_EQ(ParseRounding("HALF-UP"), Rounding::HalfUp);
    EXPECT_EQ(ParseStyle("\tContract\n"), Style::Contract);
    // Looseness ends at case and surrounding blanks: an underscore does not stand for the hyphen,
    // and a second word is not ignored.
    EXPECT_EQ(ParseRounding("half_up"), std::nullopt);
    EXPECT_EQ(ParseStyle("plain capital"), std::nullopt);
}

TEST(texts_of_front_ends, error_names_and_english_messages) {
    struct Row {
        Error error;
        std::string_view name;
        std::string_view english;
    };
    const Row rows[] = {
        {Error::None, "", ""},
        {Error::Empty, "empty", "enter a number"},
        {Error::BadFormat, "bad_format", "invalid format of the input data"},
        {Error::InvalidOp, "invalid_op", "Invalid floating point operation."},
        {Error::Overflow, "overflow", "Floating point overflow."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ErrorName(row.error), row.name);
        EXPECT_EQ(EnglishMessage(row.error), row.english);
    }
    // The rule is the message of the separator that the calculation refuses.
    Options options;
    options.decimalSeparator = ' ';
    try {
        Calculate("1", options);
        // FAIL returns from the test and throws nothing, so the handler below sees only what the
        // calculation throws.
        FAIL() << "a space taken as the separator";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(e.what(), SeparatorRule());
    }
    EXPECT_NE(SeparatorRule().find("a space"), std::string_view::npos);
}

TEST(spell_amount, the_typed_amount_rounded_as_a_decimal_in_the_options_words) {
    Options genitiveDollars;
    genitiveDollars.currency = Currency::USD;
    genitiveDollars.grammaticalCase = GrammaticalCase::Genitive;
    genitiveDollars.fraction = Fraction::Words;
    Options contract;
    contract.style = Style::Contract;
    contract.decimalSeparator = ',';
    // The calculation's options do not round the spelt amount.
    Options net;
    net.direction = Direction::FromNet;
    net.rate = 20;
    net.rounding = Rounding::Calculator;
    struct Row {
        const char* text;
        // A reference, so the options declared above have to outlive the rows.
        const Options& options;
        Error error;
        const char* words;
    };
    const Options plain;
    // Halves of a kopeck go away from zero: 1180.005 gives 01 and -0,255 gives 26, with the minus
    // kept although the rubles are zero. Point and comma are both read, whatever separator the
    // options name. The last number is 2^63, one more than a signed 64-bit integer holds.
    const Row rows[] = {
        {"1180.005", plain, Error::None, "одна тысяча сто восемьдесят рублей 01 копейка"},
        {"1 180,005", net, Error::None, "одна тысяча сто восемьдесят рублей 01 копейка"},
        {"-0,255", plain, Error::None, "минус ноль рублей 26 копеек"},
        {"1180.05", genitiveDollars, Error::None,
         "одной тысячи ста восьмидесяти долларов США пяти центов"},
        {"1180", contract, Error::None,
         "1\u00A0180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек"},
        {"  ", plain, Error::Empty, ""},
        {"12a", plain, Error::BadFormat, ""},
        {"9223372036854775808", plain, Error::InvalidOp, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Filled beforehand, so that the rows with an error prove that the old text is cleared and
        // not just left alone.
        std::string words = "left from before";
        EXPECT_EQ(SpellAmount(row.text, row.options, words), row.error);
        EXPECT_EQ(words, row.words);
    }
    // Refused as the calculation refuses them, though the rate is not used.
    Options badRate;
    badRate.rate = 101;
    std::string words;
    EXPECT_THROW(SpellAmount("1", badRate, words), std::invalid_argument);
    Options badCurrency;
    // The refusal text above lists thirteen currencies, which counted from zero end at 12, so 13
    // is a value with no currency behind it.
    badCurrency.currency = static_cast<Currency>(13);
    EXPECT_THROW(SpellAmount("1", badCurrency, words), std::invalid_argument);
}

}  // namespace
