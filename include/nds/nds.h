#pragma once

// The public C++ interface of the library: the calculation from an entered
// text to the three amounts in figures and in words, the words of amounts and
// numbers, and the words of the options. (nds/c.h is the same for C.)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "nds/export.h"
#include "nds/version.h"

// The library is built for one of libstdc++'s two layouts of std::string,
// and Result's strings have that layout. Functions whose std::string is in
// their signature carry the layout in their names ([abi:cxx11]); Result and
// AmountTexts carry it the same way, and so do the names of every function
// that takes or gives them, so that a program compiled for the other layout
// (-D_GLIBCXX_USE_CXX11_ABI=0) fails to link instead of freeing a string
// that it did not make. That program's names carry a tag that the library
// never defines; one built with another standard library carries none.
#if defined(_GLIBCXX_USE_CXX11_ABI) && _GLIBCXX_USE_CXX11_ABI
#define NDS_STRING_ABI __attribute__((abi_tag("cxx11")))
#elif defined(_GLIBCXX_USE_CXX11_ABI)
#define NDS_STRING_ABI __attribute__((abi_tag("nds_needs_cxx11_abi")))
#else
#define NDS_STRING_ABI
#endif

namespace nds {

// An amount of money: whole rubles and kopecks. In the amounts that the
// calculation gives, the kopecks lie in -99 ... 99 and carry the sign of the
// rubles (or of the value, when the rubles are 0).
struct MoneyAmount {
    std::int64_t Rubles = 0;
    std::int64_t Kopecks = 0;

    friend bool operator==(const MoneyAmount&, const MoneyAmount&) = default;
};

// The VAT rate in percent that the calculator is built for.
inline constexpr int StandardVatRate = 18;

// The forms of the words line that documents use.
enum class Style {
    // "одна тысяча сто восемьдесят рублей 00 копеек", the calculator's.
    Plain,
    // "Одна тысяча сто восемьдесят рублей 00 копеек": the line of a payment
    // order's amount in words.
    Capital,
    // "1 180,00 (Одна тысяча сто восемьдесят) рублей 00 копеек": the figures
    // grouped by no-break spaces, the words of the rubles in brackets, as in
    // contracts and acts.
    Contract,
};

// Which amount the entered text is.
enum class Direction {
    FromGross,  // the amount including VAT
    FromNet,    // the amount without VAT
};

// Why a text gave no amounts. Each has one message (Message).
enum class Error {
    None,
    Empty,      // nothing but spaces: "Введите число!"
    BadFormat,  // not a number: "Неверный формат входных данных!"
    InvalidOp,  // an amount of 2^63 rubles or more: "Invalid floating point operation."
    Overflow,   // beyond the range of a double: "Floating point overflow."
};

// How amounts are rounded to kopecks.
enum class Rounding {
    // Calculator at the standard rate of 18 %, HalfUp at every other rate:
    // the binary arithmetic keeps gross = net + VAT only at 18 %.
    Auto,
    // The arithmetic of the calculator window: the text is read as a binary
    // floating-point value, split with ties to even on its exact binary
    // value, the VAT derived in 80-bit extended precision.
    Calculator,
    // Exact decimal: the text's value rounded to kopecks halves away from
    // zero; the VAT is G * r / (100 + r) or N * r / 100 rounded the same way,
    // and the third amount the difference or the sum. No binary floating
    // point on the way, and gross = net + VAT always.
    HalfUp,
};

// The currency of the amounts, by its ISO 4217 code; each has a minor unit
// of 1/100 (копейка, цент, ...).
enum class Currency { RUB, USD, EUR, CNY, BYN, KZT, UAH, GBP, CHF, TRY, INR, AMD, AED };

// The grammatical case that the words are put in, every word of the line
// declining: "ста двадцати пяти тысяч восьмисот одного рубля 50 копеек" is
// the genitive. The accusative is that of an inanimate noun ("одну тысячу",
// "два рубля").
enum class GrammaticalCase {
    Nominative,
    Genitive,
    Dative,
    Accusative,
    Instrumental,
    Prepositional
};

// The gender of the thing that a number counts: it decides "один", "одна" or
// "одно" and "два" or "две".
enum class Gender { Masculine, Feminine, Neuter };

// How the minor unit is written: "05 копеек" or "пять копеек".
enum class Fraction { Digits, Words };

struct Options {
    Direction direction = Direction::FromGross;
    int rate = StandardVatRate;   // whole percent, 0 to 100
    char decimalSeparator = '.';  // read and written; see IsValidDecimalSeparator
    Rounding rounding = Rounding::Auto;
    Style style = Style::Plain;  // of the three words lines
    // The words lines' currency, case and kopecks, of Calculate's three
    // lines as of AmountInWords's; the defaults give the calculator's lines.
    Currency currency = Currency::RUB;
    GrammaticalCase grammaticalCase = GrammaticalCase::Nominative;
    Fraction fraction = Fraction::Digits;
};

// --- The words of the options -------------------------------------------------
//
// Every front end reads and writes the options with these words, so that
// nds, nds-calc, Python and SQL accept exactly the same ones:
//   direction  gross | net
//   rounding   auto | calculator | half-up
//   style      plain | capital | contract
// Each Parse function takes one word, ignoring ASCII case and the spaces
// around it (" Net " is net), and gives nothing for any other text; each
// Name function gives the word back.

NDS_API std::optional<Direction> ParseDirection(std::string_view word);
NDS_API std::optional<Rounding> ParseRounding(std::string_view word);
NDS_API std::optional<Style> ParseStyle(std::string_view word);
NDS_API std::string_view DirectionName(Direction direction);
NDS_API std::string_view RoundingName(Rounding rounding);
NDS_API std::string_view StyleName(Style style);

// The allowed words of each option, in the order above, separated by ", ":
// for the messages that refuse another word.
NDS_API std::string_view DirectionWords();
NDS_API std::string_view RoundingWords();
NDS_API std::string_view StyleWords();

// The words of the currency, the case and the fraction:
//   currency   RUB | USD | EUR | CNY | BYN | KZT | UAH | GBP | CHF | TRY | INR |
//              AMD | AED  (and RUR, the code of the ruble before 1998, for RUB)
//   case       nominative | genitive | dative | accusative | instrumental |
//              prepositional, or in Russian именительный | родительный |
//              дательный | винительный | творительный | предложный
//   fraction   digits | words
// These too are matched ignoring case (of ASCII and of Cyrillic letters) and
// the spaces around them: "usd", " Родительный ". Each Name function gives
// the first word (the code, the English case); CaseRussianName the Russian
// one.

NDS_API std::optional<Currency> ParseCurrency(std::string_view word);
NDS_API std::optional<GrammaticalCase> ParseCase(std::string_view word);
NDS_API std::optional<Fraction> ParseFraction(std::string_view word);
NDS_API std::string_view CurrencyName(Currency currency);
NDS_API std::string_view CaseName(GrammaticalCase grammaticalCase);
NDS_API std::string_view CaseRussianName(GrammaticalCase grammaticalCase);
NDS_API std::string_view FractionName(Fraction fraction);

// The allowed words, separated by ", ", for the messages that refuse another:
// the thirteen codes (without RUR), the English cases, the fractions.
NDS_API std::string_view CurrencyWords();
NDS_API std::string_view CaseWords();
NDS_API std::string_view FractionWords();

// The gender of what NumberInWords counts, for the front ends that name it:
// masculine | feminine | neuter, matched as the words above.
NDS_API std::optional<Gender> ParseGender(std::string_view word);
NDS_API std::string_view GenderName(Gender gender);
NDS_API std::string_view GenderWords();

// --- Every words option once ---------------------------------------------------
//
// The options that are chosen by a word, one entry each, in the order in
// which front ends list them: direction, rounding, style, currency, case,
// fraction. A front end builds its option names, help, checks and refusals
// from these entries, so that adding an option is one entry here and one
// line in each front end. Names are the library's; a front end may spell
// them as its language must (SQL's "grammatical_case", nds's "--from").
struct WordOption {
    std::string_view name;          // "currency"
    std::string_view words;         // the allowed words, as CurrencyWords()
    std::string_view alternatives;  // for a usage line: "digits|words", or "CODE" when long
    std::string_view defaultWord;   // the word of the default options, "RUB"
    std::string_view help;          // one line, no full stop: "Currency of the words, ..."
    // Reads a word, ignoring ASCII and Cyrillic case and the spaces around
    // it, into its field of options; false, options untouched, when the word
    // names nothing.
    bool (*read)(std::string_view word, Options& options);
    // The word of the field's value in options ("" for a value that names
    // nothing, cast from an integer).
    std::string_view (*write)(const Options& options);
};

// All of them, and the one of a name (nullptr for another name).
NDS_API std::span<const WordOption> WordOptions();
NDS_API const WordOption* FindWordOption(std::string_view name);

// The refusal of a word: "'usd2' is not one of: RUB, USD, ...", which a front
// end prefixes with the option as it names it ("--currency: ").
NDS_API std::string WordRefusal(const WordOption& option, std::string_view word);

// The message for a separator that IsValidDecimalSeparator refuses: "the
// decimal separator must be one printable ASCII character other than a
// digit, a space, '+', '-', 'e' or 'E'".
NDS_API std::string_view SeparatorRule();

// The name of an error for programs: "empty", "bad_format", "invalid_op",
// "overflow"; "" for Error::None.
NDS_API std::string_view ErrorName(Error error);

// The message of an error in English, for a reader that cannot show
// Cyrillic: "enter a number", "invalid format of the input data", and
// Message(error) for the two that are English already.
NDS_API std::string_view EnglishMessage(Error error);

// True for a whole percent from 0 to 100, the rates the calculation takes.
NDS_API bool IsValidRate(int rate);

// The message for a rate outside 0 ... 100 or a rate text that ParseRate
// refuses: "the rate must be a whole number from 0 to 100".
NDS_API std::string_view RateRule();

// What the roundings mean, for a program's help: one line per word,
// indented by two spaces, ending in a newline.
NDS_API std::string_view RoundingHelp();

// Reads a rate as a person writes it on a command line: exactly a whole
// number from 0 to 100, digits only, so neither a sign, nor spaces, nor "010"
// read as anything but ten. Nothing for any other text.
NDS_API std::optional<int> ParseRate(std::string_view text);

// Returns the rounding that Auto stands for at a rate, or rounding itself.
NDS_API Rounding EffectiveRounding(Rounding rounding, int rate);

// One amount in figures ("1180,00") and in words ("одна тысяча сто
// восемьдесят рублей 00 копеек").
struct NDS_STRING_ABI AmountTexts {
    MoneyAmount value;
    std::string number;
    std::string words;
};

struct NDS_STRING_ABI Result {
    Error error = Error::None;
    std::string message;          // Message(error); empty on success
    AmountTexts gross, net, vat;  // empty when error != Error::None

    bool ok() const { return error == Error::None; }
};

// The longest text that Calculate and ReadAmount read, 2^31 - 1 bytes:
// more than any box, line or field holds, and a length beyond it is a
// caller's mistake rather than an amount. NDS_MAX_TEXT_LENGTH in nds/c.h.
inline constexpr std::size_t MaxTextLength = 2147483647;

// Calculates the three amounts of a sale from an entered text: the text is
// normalised ("." and "," both mean the separator, spaces go), read as a
// number and rounded to kopecks, and the other two amounts are derived from
// it by the rounding of the options. With the default options this is
// exactly what the calculator window does. All or nothing: when any amount
// fails, the result carries only the error.
//
// Bad input never throws; its failure comes back in the result. The
// caller's mistakes are std::invalid_argument, as the C interface refuses
// them: a rate outside 0 ... 100, a separator that IsValidDecimalSeparator
// refuses, an enum value that is none of its enumerators (Direction(7)),
// and a text longer than MaxTextLength. Only std::bad_alloc may escape
// otherwise.
NDS_API Result Calculate(std::string_view text, const Options& options = {});

// The same, into an existing result, whose strings keep their capacity from
// one call to the next: for callers that calculate millions of amounts.
NDS_API void Calculate(std::string_view text, const Options& options, Result& result);

// Reads an entered text as Calculate does, to the amount it stands for by
// the options' rounding, separator and rate, without deriving the other two:
// for a caller that only spells the amount (AmountInWords). The amount is
// {} on failure. Options are refused as by Calculate.
//
// Tagged with the string layout though no string is in its signature: it is
// the reading of Calculate, and a program built for the other layout learns
// so when it links, whichever of the two it calls first.
NDS_API NDS_STRING_ABI Error ReadAmount(std::string_view text, const Options& options,
                                        MoneyAmount& amount);

// Returns the cardinal words of value (masculine), each word followed by one
// space ("одна тысяча сто восемьдесят "); 0 is "ноль" without a space, and a
// negative value is "минус " and the words of its magnitude. Defined for
// every signed 64-bit value.
NDS_API std::string NumberInWords(std::int64_t value);

// Returns the words line of an amount: "одна тысяча сто восемьдесят рублей 00
// копеек"; a negative amount is "минус " and the line of its magnitude. The
// kopecks lie in -99 ... 99 and carry the sign of the rubles (-5.25 is {-5,
// -25}, -0.25 {0, -25}); other kopecks, {0, 150} or {5, -25}, are
// std::invalid_argument, as nds_amount_in_words refuses them.
NDS_API std::string AmountInWords(const MoneyAmount& amount);

// Returns the words line of an amount in a style; the separator is that of
// the figures of the contract style, which the other styles do not show.
// The amount as above; a style that is none of Style's enumerators, or a
// separator that IsValidDecimalSeparator refuses, is std::invalid_argument.
NDS_API std::string AmountInWords(const MoneyAmount& amount, Style style, char decimalSeparator);

// Returns the words line of an amount by the options' style, decimal
// separator, currency, case and fraction: "ста двадцати пяти тысяч восьмисот
// одного рубля 50 копеек" in the genitive, "1 180,00 (Одной тысячи ста
// восьмидесяти) долларов США 00 центов" in the contract style. With the
// default words options the line is AmountInWords(amount, style, separator).
// Kopecks outside -99 ... 99, kopecks whose sign differs from that of the
// rubles, an option value that names nothing and, in the contract style, a
// separator that IsValidDecimalSeparator refuses are std::invalid_argument.
NDS_API std::string AmountInWords(const MoneyAmount& amount, const Options& options);

// Spells the amount that a text stands for, as the person who typed it means
// it: the text is read as Calculate reads it, with the options' separator,
// and rounded to kopecks as a decimal number, halves away from zero
// (1180.005 is 1180.01), whatever the options' direction, rate and rounding;
// the words line is then that of AmountInWords by the options. Returns
// Error::None with the line in words, or the error with words empty. Options
// and a text longer than MaxTextLength are refused as by Calculate.
NDS_API Error SpellAmount(std::string_view text, const Options& options, std::string& words);

// Returns the cardinal words of value in a case and the gender of what it
// counts, the words of the number alone without a space at either end: the
// "десяти" of "10 (десяти) дней", "двадцати одной" for 21 in the genitive
// feminine. A negative value is "минус " and the words of its magnitude;
// defined for every signed 64-bit value.
NDS_API std::string NumberInWords(std::int64_t value, GrammaticalCase grammaticalCase,
                                  Gender gender);

// The decimal separator is an argument of every function that reads or
// writes an amount; the library keeps no process-wide copy. A program reads
// the user's choice once at start-up and passes it in.

// Returns true for a character that can separate rubles from kopecks: one
// printable ASCII character that cannot be part of a number itself, so no
// digit, sign, space or exponent letter. "." and "," are the usual ones.
NDS_API bool IsValidDecimalSeparator(char separator);

// Returns the decimal separator of the user's environment (on POSIX the
// LC_NUMERIC radix character of LC_ALL, LC_NUMERIC, LANG), or "." when the
// locale gives none, gives more than one byte, or gives one that
// IsValidDecimalSeparator refuses. The process locale is neither read nor
// changed.
NDS_API char LocaleDecimalSeparator();

// Returns the message of an error: "" for Error::None, otherwise the text
// that the calculator shows for it.
NDS_API std::string_view Message(Error error);

}  // namespace nds
