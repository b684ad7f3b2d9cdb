#include "lib/words/Words.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "lib/money/Money.h"

namespace nds {

using detail::AppendKopeckText;
using detail::Magnitude;

namespace {

using std::string_view_literals::operator""sv;

constexpr std::array<std::string_view, 20> UnitsMasculine = {
    ""sv,
    "один "sv,
    "два "sv,
    "три "sv,
    "четыре "sv,
    "пять "sv,
    "шесть "sv,
    "семь "sv,
    "восемь "sv,
    "девять "sv,
    "десять "sv,
    "одиннадцать "sv,
    "двенадцать "sv,
    "тринадцать "sv,
    "четырнадцать "sv,
    "пятнадцать "sv,
    "шестнадцать "sv,
    "семнадцать "sv,
    "восемнадцать "sv,
    "девятнадцать "sv,
};

constexpr std::array<std::string_view, 10> Tens = {
    ""sv,
    ""sv,
    "двадцать "sv,
    "тридцать "sv,
    "сорок "sv,
    "пятьдесят "sv,
    "шестьдесят "sv,
    "семьдесят "sv,
    "восемьдесят "sv,
    "девяносто "sv,
};

constexpr std::array<std::string_view, 10> Hundreds = {
    ""sv,         "сто "sv,      "двести "sv,  "триста "sv,    "четыреста "sv,
    "пятьсот "sv, "шестьсот "sv, "семьсот "sv, "восемьсот "sv, "девятьсот "sv,
};

// A word or words padded to a fixed size, so that writing one is a copy of a
// constant size, which the compiler inlines; a variable-length append is a
// call to memmove, and those calls were a fifth of a whole calculation.
constexpr std::size_t PieceCapacity = 64;

struct Piece {
    std::array<char, PieceCapacity> Text{};
    std::size_t Size = 0;
};

constexpr Piece MakePiece(std::string_view text) {
    Piece piece;
    for (std::size_t i = 0; i < text.size(); ++i) {
        piece.Text[i] = text[i];
    }
    piece.Size = text.size();
    return piece;
}

// A line being written, with room for the longest line (about 600 bytes, at
// 2^63 with a hand-made kopeck count of 19 digits) and one piece's padding
// beyond it.
class LineBuffer {
public:
    // The buffer is left uninitialised on purpose: only what Put writes is
    // read, and clearing a kilobyte per line would cost more than the line.
    // cppcheck-suppress uninitMemberVar
    LineBuffer() = default;
    LineBuffer(const LineBuffer&) = delete;  // end_ points into buffer_
    LineBuffer& operator=(const LineBuffer&) = delete;

    void Put(const Piece& piece) {
        std::memcpy(end_, piece.Text.data(), PieceCapacity);
        end_ += piece.Size;
    }
    void Put(char c) { *end_++ = c; }
    // The magnitude of the kopecks, as AppendKopeckText writes it.
    void PutKopecks(std::int64_t kopecks) {
        const std::uint64_t magnitude = Magnitude(kopecks);
        if (magnitude < 100) {
            *end_++ = static_cast<char>('0' + magnitude / 10);
            *end_++ = static_cast<char>('0' + magnitude % 10);
            return;
        }
        end_ = std::to_chars(end_, end_ + 20, magnitude).ptr;
    }
    char Last() const { return end_[-1]; }
    void AppendTo(std::string& line) const {
        line.append(buffer_, static_cast<std::size_t>(end_ - buffer_));
    }

private:
    char buffer_[1024];
    char* end_ = buffer_;
};

struct Scale {
    std::uint64_t Value;
    bool Masculine;
    std::array<Piece, 3> Forms;  // one, few, many
};

// Largest first. The quintillions and quadrillions carry the words past the
// trillions, so every magnitude up to 2^63 has a count of 0 ... 999 per scale.
constexpr std::array<Piece, 3> Forms(std::string_view one, std::string_view few,
                                     std::string_view many) {
    return {MakePiece(one), MakePiece(few), MakePiece(many)};
}

constexpr std::array<Scale, 6> Scales = {{
    {1'000'000'000'000'000'000, true,
     Forms("квинтиллион "sv, "квинтиллиона "sv, "квинтиллионов "sv)},
    {1'000'000'000'000'000, true, Forms("квадриллион "sv, "квадриллиона "sv, "квадриллионов "sv)},
    {1'000'000'000'000, true, Forms("триллион "sv, "триллиона "sv, "триллионов "sv)},
    {1'000'000'000, true, Forms("миллиард "sv, "миллиарда "sv, "миллиардов "sv)},
    {1'000'000, true, Forms("миллион "sv, "миллиона "sv, "миллионов "sv)},
    {1'000, false, Forms("тысяча "sv, "тысячи "sv, "тысяч "sv)},
}};

// Returns the words of a count of 0 ... 999 ("двадцать одна " for 21 in the
// feminine); empty for 0.
std::string GroupWords(unsigned count, bool masculine) {
    std::string words(Hundreds[count / 100]);
    count %= 100;
    if (count >= 20) {
        words.append(Tens[count / 10]);
        count %= 10;
    }
    if (!masculine && count == 1) {
        words.append("одна "sv);
    } else if (!masculine && count == 2) {
        words.append("две "sv);
    } else {
        words.append(UnitsMasculine[count]);
    }
    return words;
}

// The words of every group, masculine (0 ... 999) then feminine (1000 ...
// 1999), built once: a group is then one copy instead of up to three, which is
// most of the time of a words line.
const Piece& Group(std::uint64_t count, bool masculine) {
    static const std::vector<Piece> table = [] {
        std::vector<Piece> groups;
        groups.reserve(2000);
        for (const bool isMasculine : {true, false}) {
            for (unsigned n = 0; n < 1000; ++n) {
                groups.push_back(MakePiece(GroupWords(n, isMasculine)));
            }
        }
        return groups;
    }();
    // count < 1000, so the index fits a 32-bit size_t too.
    return table[static_cast<std::size_t>(count) + (masculine ? 0U : 1000U)];
}

enum PluralForm { One = 0, Few = 1, Many = 2 };

// The form that a count takes, by the last two digits of its magnitude. For a
// group count this is also the form of the last units word it is spelt with
// (21 -> "одна": one; 22 -> "две": few; 11 ... 14, whole tens: many), which is
// what decides the scale word after it.
PluralForm PluralFormOf(std::uint64_t magnitude) {
    const std::uint64_t r100 = magnitude % 100;
    const std::uint64_t r10 = magnitude % 10;
    if (r100 > 10 && r100 < 20) {
        return Many;
    }
    if (r10 == 1) {
        return One;
    }
    if (r10 > 1 && r10 < 5) {
        return Few;
    }
    return Many;
}

// Views of literals, so each is NUL-terminated and appending one needs no
// strlen.
constexpr std::string_view RubleForms[] = {"рубль"sv, "рубля"sv, "рублей"sv};
constexpr std::string_view KopeckForms[] = {"копейка"sv, "копейки"sv, "копеек"sv};
constexpr std::array<Piece, 3> RublePieces = Forms(RubleForms[0], RubleForms[1], RubleForms[2]);
constexpr std::array<Piece, 3> KopeckPieces = Forms(KopeckForms[0], KopeckForms[1], KopeckForms[2]);
constexpr Piece Zero = MakePiece("ноль"sv);
constexpr Piece Minus = MakePiece("минус "sv);

// Appends "рублей 00 копеек": the ruble word, the two kopeck digits and the
// kopeck word, one space between them.
void PutCurrencyWords(LineBuffer& line, const MoneyAmount& amount) {
    line.Put(RublePieces[PluralFormOf(Magnitude(amount.Rubles))]);
    line.Put(' ');
    line.PutKopecks(amount.Kopecks);
    line.Put(' ');
    // The kopeck word goes by the low 32 bits of the kopecks.
    line.Put(KopeckPieces[PluralFormOf(Magnitude(static_cast<std::int32_t>(amount.Kopecks)))]);
}

void PutNumberWords(LineBuffer& line, std::uint64_t remaining) {
    if (remaining == 0) {
        line.Put(Zero);
        return;
    }
    for (const Scale& scale : Scales) {
        if (remaining < scale.Value) {
            continue;
        }
        const std::uint64_t count = remaining / scale.Value;  // 1 ... 999
        line.Put(Group(count, scale.Masculine));
        line.Put(scale.Forms[PluralFormOf(count)]);
        remaining -= count * scale.Value;
    }
    line.Put(Group(remaining, true));
}

// The words of the rubles, then "рублей 00 копеек", with "минус " in front
// of a negative amount.
void PutAmountInWords(LineBuffer& line, const MoneyAmount& amount) {
    if (amount.Rubles < 0 || amount.Kopecks < 0) {
        line.Put(Minus);
    }
    PutNumberWords(line, Magnitude(amount.Rubles));
    if (line.Last() != ' ') {
        line.Put(' ');  // only "ноль" comes without its space
    }
    PutCurrencyWords(line, amount);
}

}  // namespace

std::string NumberInWords(std::int64_t value) {
    std::string result;
    result.reserve(128);
    LineBuffer line;
    if (value < 0) {
        line.Put(Minus);
    }
    PutNumberWords(line, Magnitude(value));
    line.AppendTo(result);
    return result;
}

const char* detail::RubleWord(std::int64_t rubles) {
    return RubleForms[PluralFormOf(Magnitude(rubles))].data();
}

const char* detail::KopeckWord(std::int32_t kopecks) {
    return KopeckForms[PluralFormOf(Magnitude(kopecks))].data();
}

void detail::AppendAmountInWords(std::string& line, const MoneyAmount& amount) {
    LineBuffer buffer;
    PutAmountInWords(buffer, amount);
    buffer.AppendTo(line);
}

std::string AmountInWords(const MoneyAmount& amount) {
    std::string line;
    line.reserve(160);
    detail::AppendAmountInWords(line, amount);
    return line;
}

namespace {

// Upper-cases the Cyrillic letter that starts text at byte start. Every
// words line begins with one of а ... я (U+0430 ... U+044F), two bytes in
// UTF-8, whose capitals are U+0410 ... U+042F.
void CapitaliseAt(std::string& text, std::size_t start) {
    const auto lead = static_cast<unsigned char>(text[start]);
    const auto trail = static_cast<unsigned char>(text[start + 1]);
    if (lead == 0xD0 && trail >= 0xB0 && trail <= 0xBF) {  // а ... п
        text[start + 1] = static_cast<char>(trail - 0x20);
    } else if (lead == 0xD1 && trail >= 0x80 && trail <= 0x8F) {  // р ... я
        text[start] = static_cast<char>(0xD0);
        text[start + 1] = static_cast<char>(trail + 0x20);
    }
}

// Appends the rubles' digits in groups of three, a no-break space between
// groups from 1000 up: "1 180", "2 000 000".
void AppendGroupedRubles(std::string& text, std::uint64_t rubles) {
    constexpr std::string_view NoBreakSpace = "\xC2\xA0";  // U+00A0
    char digits[20];
    const char* end = std::to_chars(digits, digits + sizeof digits, rubles).ptr;
    const auto count = static_cast<std::size_t>(end - digits);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) {
            text.append(NoBreakSpace);
        }
        text.push_back(digits[i]);
    }
}

}  // namespace

void detail::AppendAmountInWords(std::string& line, const MoneyAmount& amount, Style style,
                                 char separator) {
    const std::size_t start = line.size();
    if (style != Style::Contract) {
        AppendAmountInWords(line, amount);
        if (style == Style::Capital) {
            CapitaliseAt(line, start);
        }
        return;
    }
    const bool negative = amount.Rubles < 0 || amount.Kopecks < 0;
    const std::uint64_t rubles = Magnitude(amount.Rubles);
    if (negative) {
        line.push_back('-');
    }
    AppendGroupedRubles(line, rubles);
    line.push_back(separator);
    AppendKopeckText(line, amount.Kopecks);
    line.append(" ("sv);
    const std::size_t words = line.size();
    LineBuffer buffer;
    if (negative) {
        buffer.Put(Minus);
    }
    PutNumberWords(buffer, rubles);
    buffer.AppendTo(line);
    if (line.back() == ' ') {
        line.pop_back();
    }
    CapitaliseAt(line, words);
    line.append(") "sv);
    LineBuffer currency;
    PutCurrencyWords(currency, amount);
    currency.AppendTo(line);
}

std::string AmountInWords(const MoneyAmount& amount, Style style, char decimalSeparator) {
    std::string line;
    line.reserve(200);
    detail::AppendAmountInWords(line, amount, style, decimalSeparator);
    return line;
}

}  // namespace nds
