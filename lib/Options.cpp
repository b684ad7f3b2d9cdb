// The words of the options: one table each, read and written here for every
// front end.

#include <array>
#include <optional>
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
constexpr FixedText<Size> ListOf(const std::array<Word<Enum>, N>& words) {
    FixedText<Size> list;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            list.Text[list.Length++] = ',';
            list.Text[list.Length++] = ' ';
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

}  // namespace

std::optional<Direction> ParseDirection(std::string_view word) {
    return Parse(Directions, word);
}

std::optional<Rounding> ParseRounding(std::string_view word) {
    return Parse(Roundings, word);
}

std::optional<Style> ParseStyle(std::string_view word) {
    return Parse(Styles, word);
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
