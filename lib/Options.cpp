// The words of the options: one table each, read and written here for every
// front end.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "nds/nds.h"

namespace nds {

namespace {

using std::string_view_literals::operator""sv;

template <typename Enum>
struct Word {
    std::string_view Text;
    Enum Value;
};

constexpr std::array<Word<Direction>, 2> Directions{{
    {"gross"sv, Direction::FromGross},
    {"net"sv, Direction::FromNet},
}};

constexpr std::array<Word<Rounding>, 3> Roundings{{
    {"auto"sv, Rounding::Auto},
    {"calculator"sv, Rounding::Calculator},
    {"half-up"sv, Rounding::HalfUp},
}};

constexpr std::array<Word<Style>, 3> Styles{{
    {"plain"sv, Style::Plain},
    {"capital"sv, Style::Capital},
    {"contract"sv, Style::Contract},
}};

constexpr std::array<Word<Currency>, 13> Currencies{{
    {"RUB"sv, Currency::RUB},
    {"USD"sv, Currency::USD},
    {"EUR"sv, Currency::EUR},
    {"CNY"sv, Currency::CNY},
    {"BYN"sv, Currency::BYN},
    {"KZT"sv, Currency::KZT},
    {"UAH"sv, Currency::UAH},
    {"GBP"sv, Currency::GBP},
    {"CHF"sv, Currency::CHF},
    {"TRY"sv, Currency::TRY},
    {"INR"sv, Currency::INR},
    {"AMD"sv, Currency::AMD},
    {"AED"sv, Currency::AED},
}};

constexpr std::array<Word<GrammaticalCase>, 6> Cases{{
    {"nominative"sv, GrammaticalCase::Nominative},
    {"genitive"sv, GrammaticalCase::Genitive},
    {"dative"sv, GrammaticalCase::Dative},
    {"accusative"sv, GrammaticalCase::Accusative},
    {"instrumental"sv, GrammaticalCase::Instrumental},
    {"prepositional"sv, GrammaticalCase::Prepositional},
}};

constexpr std::array<Word<GrammaticalCase>, 6> RussianCases{{
    {"именительный"sv, GrammaticalCase::Nominative},
    {"родительный"sv, GrammaticalCase::Genitive},
    {"дательный"sv, GrammaticalCase::Dative},
    {"винительный"sv, GrammaticalCase::Accusative},
    {"творительный"sv, GrammaticalCase::Instrumental},
    {"предложный"sv, GrammaticalCase::Prepositional},
}};

constexpr std::array<Word<Gender>, 3> Genders{{
    {"masculine"sv, Gender::Masculine},
    {"feminine"sv, Gender::Feminine},
    {"neuter"sv, Gender::Neuter},
}};

constexpr std::array<Word<Fraction>, 2> Fractions{{
    {"digits"sv, Fraction::Digits},
    {"words"sv, Fraction::Words},
}};

template <typename Enum, std::size_t N>
std::optional<Enum> Parse(const std::array<Word<Enum>, N>& words, std::string_view text) {
    for (const Word<Enum>& word : words) {
        if (word.Text == text) {
            return word.Value;
        }
    }
    return std::nullopt;
}

template <typename Enum, std::size_t N>
std::string_view Name(const std::array<Word<Enum>, N>& words, Enum value) {
    for (const Word<Enum>& word : words) {
        if (word.Value == value) {
            return word.Text;
        }
    }
    return {};  // a value cast from an integer that names no option
}

// The list "a, b, c" of a table, built at compile time so that it cannot
// drift from the table.
template <std::size_t Size>
struct FixedText {
    std::array<char, Size> Text{};
    std::size_t Length = 0;
    constexpr std::string_view View() const { return {Text.data(), Length}; }
};

template <std::size_t Size, typename Enum, std::size_t N>
constexpr FixedText<Size> ListOf(const std::array<Word<Enum>, N>& words,
                                 std::string_view separator = ", "sv) {
    FixedText<Size> list;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            for (const char c : separator) {
                list.Text[list.Length++] = c;
            }
        }
        for (const char c : words[i].Text) {
            list.Text[list.Length++] = c;
        }
    }
    return list;
}

constexpr auto DirectionList = ListOf<32>(Directions);
constexpr auto RoundingList = ListOf<32>(Roundings);
constexpr auto StyleList = ListOf<32>(Styles);
constexpr auto CurrencyList = ListOf<64>(Currencies);
constexpr auto CaseList = ListOf<80>(Cases);
constexpr auto FractionList = ListOf<16>(Fractions);
constexpr auto GenderList = ListOf<32>(Genders);
constexpr auto DirectionAlternatives = ListOf<32>(Directions, "|"sv);
constexpr auto RoundingAlternatives = ListOf<32>(Roundings, "|"sv);
constexpr auto StyleAlternatives = ListOf<32>(Styles, "|"sv);
constexpr auto FractionAlternatives = ListOf<16>(Fractions, "|"sv);

// The longest word that a typed option can be: the longest Russian case
// (24 bytes) with room to spare. Anything longer is no option word, and
// is refused before it is folded.
constexpr std::size_t FoldCapacity = 32;

// The text without the spaces around it, its ASCII and Cyrillic capitals
// lowered (А ... Я and Ё, two bytes each in UTF-8), into folded; false when
// it is longer than any option word. Other bytes are kept as they are, so a
// malformed UTF-8 text simply matches nothing.
bool Fold(std::string_view text, std::array<char, FoldCapacity>& folded, std::size_t& size) {
    constexpr std::string_view Spaces = " \t\n\r\f\v"sv;
    const std::size_t first = text.find_first_not_of(Spaces);
    if (first == std::string_view::npos) {
        size = 0;
        return true;
    }
    text = text.substr(first, text.find_last_not_of(Spaces) - first + 1);
    if (text.size() > FoldCapacity) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<unsigned char>(byte + ('a' - 'A'));
        } else if (byte == 0xD0 && i + 1 < text.size()) {
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            if (trail >= 0x90 && trail <= 0x9F) {  // А ... П -> а ... п
                folded[i] = static_cast<char>(0xD0);
                folded[++i] = static_cast<char>(trail + 0x20);
                continue;
            }
            if (trail >= 0xA0 && trail <= 0xAF) {  // Р ... Я -> р ... я
                folded[i] = static_cast<char>(0xD1);
                folded[++i] = static_cast<char>(trail - 0x20);
                continue;
            }
            if (trail == 0x81) {  // Ё -> ё
                folded[i] = static_cast<char>(0xD1);
                folded[++i] = static_cast<char>(0x91);
                continue;
            }
        }
        folded[i] = static_cast<char>(byte);
    }
    size = text.size();
    return true;
}

template <typename Enum, std::size_t N>
std::optional<Enum> ParseFolded(const std::array<Word<Enum>, N>& words, std::string_view text) {
    std::array<char, FoldCapacity> folded{};
    std::size_t size = 0;
    if (!Fold(text, folded, size)) {
        return std::nullopt;
    }
    return Parse(words, std::string_view(folded.data(), size));
}

}  // namespace

std::optional<Direction> ParseDirection(std::string_view word) {
    return ParseFolded(Directions, word);
}

std::optional<Rounding> ParseRounding(std::string_view word) {
    return ParseFolded(Roundings, word);
}

std::optional<Style> ParseStyle(std::string_view word) {
    return ParseFolded(Styles, word);
}

std::string_view DirectionName(Direction direction) {
    return Name(Directions, direction);
}

std::string_view RoundingName(Rounding rounding) {
    return Name(Roundings, rounding);
}

std::string_view StyleName(Style style) {
    return Name(Styles, style);
}

std::string_view DirectionWords() {
    return DirectionList.View();
}

std::string_view RoundingWords() {
    return RoundingList.View();
}

std::string_view StyleWords() {
    return StyleList.View();
}

std::optional<Currency> ParseCurrency(std::string_view word) {
    std::array<char, FoldCapacity> folded{};
    std::size_t size = 0;
    if (!Fold(word, folded, size) || size != 3) {
        return std::nullopt;
    }
    // The codes are upper case, the folded text lower.
    for (std::size_t i = 0; i < size; ++i) {
        if (folded[i] >= 'a' && folded[i] <= 'z') {
            folded[i] = static_cast<char>(folded[i] - ('a' - 'A'));
        }
    }
    const std::string_view code(folded.data(), size);
    // The code of the ruble before the redenomination of 1998, which
    // accounting programs still write.
    if (code == "RUR"sv) {
        return Currency::RUB;
    }
    return Parse(Currencies, code);
}

std::optional<GrammaticalCase> ParseCase(std::string_view word) {
    if (const auto english = ParseFolded(Cases, word)) {
        return english;
    }
    return ParseFolded(RussianCases, word);
}

std::optional<Fraction> ParseFraction(std::string_view word) {
    return ParseFolded(Fractions, word);
}

std::optional<Gender> ParseGender(std::string_view word) {
    return ParseFolded(Genders, word);
}

std::string_view GenderName(Gender gender) {
    return Name(Genders, gender);
}

std::string_view GenderWords() {
    return GenderList.View();
}

std::string_view CurrencyName(Currency currency) {
    return Name(Currencies, currency);
}

std::string_view CaseName(GrammaticalCase grammaticalCase) {
    return Name(Cases, grammaticalCase);
}

std::string_view CaseRussianName(GrammaticalCase grammaticalCase) {
    return Name(RussianCases, grammaticalCase);
}

std::string_view FractionName(Fraction fraction) {
    return Name(Fractions, fraction);
}

std::string_view CurrencyWords() {
    return CurrencyList.View();
}

std::string_view CaseWords() {
    return CaseList.View();
}

std::string_view FractionWords() {
    return FractionList.View();
}

namespace {

// Each option's reading and writing of its field, for the table: plain
// functions, since the table is a constant that front ends hold pointers to.
template <auto Field, auto ParseWord>
bool ReadInto(std::string_view word, Options& options) {
    const auto value = ParseWord(word);
    if (!value) {
        return false;
    }
    options.*Field = *value;
    return true;
}

template <auto Field, auto NameOf>
std::string_view WriteFrom(const Options& options) {
    return NameOf(options.*Field);
}

constexpr std::array<WordOption, 6> WordOptionTable{{
    {"direction"sv, DirectionList.View(), DirectionAlternatives.View(), "gross"sv,
     "Amounts include VAT (gross, default) or not (net)"sv,
     &ReadInto<&Options::direction, &ParseDirection>,
     &WriteFrom<&Options::direction, &DirectionName>},
    {"rounding"sv, RoundingList.View(), RoundingAlternatives.View(), "auto"sv,
     "Rounding; default auto: calculator at 18 %, else half-up"sv,
     &ReadInto<&Options::rounding, &ParseRounding>, &WriteFrom<&Options::rounding, &RoundingName>},
    {"style"sv, StyleList.View(), StyleAlternatives.View(), "plain"sv,
     "Form of the words; default plain"sv, &ReadInto<&Options::style, &ParseStyle>,
     &WriteFrom<&Options::style, &StyleName>},
    {"currency"sv, CurrencyList.View(), "CODE"sv, "RUB"sv,
     "Currency of the words, its ISO 4217 code; default RUB"sv,
     &ReadInto<&Options::currency, &ParseCurrency>, &WriteFrom<&Options::currency, &CurrencyName>},
    {"case"sv, CaseList.View(), "CASE"sv, "nominative"sv,
     "Grammatical case of the words; default nominative"sv,
     &ReadInto<&Options::grammaticalCase, &ParseCase>,
     &WriteFrom<&Options::grammaticalCase, &CaseName>},
    {"fraction"sv, FractionList.View(), FractionAlternatives.View(), "digits"sv,
     "Kopecks in the words as digits (default) or words"sv,
     &ReadInto<&Options::fraction, &ParseFraction>, &WriteFrom<&Options::fraction, &FractionName>},
}};

}  // namespace

std::span<const WordOption> WordOptions() {
    return WordOptionTable;
}

const WordOption* FindWordOption(std::string_view name) {
    for (const WordOption& option : WordOptionTable) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

std::string WordRefusal(const WordOption& option, std::string_view word) {
    std::string message;
    message.reserve(word.size() + option.words.size() + 20);
    message.append("'").append(word).append("' is not one of: ").append(option.words);
    return message;
}

std::string_view SeparatorRule() {
    return "the decimal separator must be one printable ASCII character other than a digit, "
           "a space, '+', '-', 'e' or 'E'"sv;
}

bool IsValidDecimalSeparator(char separator) {
    const bool printable = separator > ' ' && separator < 0x7F;
    const bool partOfNumber = (separator >= '0' && separator <= '9') || separator == '+' ||
                              separator == '-' || separator == 'e' || separator == 'E';
    return printable && !partOfNumber;
}

bool IsValidRate(int rate) {
    return rate >= 0 && rate <= 100;
}

std::string_view RateRule() {
    return "the rate must be a whole number from 0 to 100"sv;
}

std::string_view RoundingHelp() {
    return "  auto        calculator at the standard rate of 18 %, half-up at every other\n"
           "              rate (the default)\n"
           "  calculator  the arithmetic of the calculator window: the amount is read as\n"
           "              a binary floating-point number and rounded to kopecks on its\n"
           "              binary value, ties to even\n"
           "  half-up     exact decimal arithmetic: each amount is rounded to kopecks,\n"
           "              halves away from zero, and gross = net + VAT always\n"sv;
}

}  // namespace nds
