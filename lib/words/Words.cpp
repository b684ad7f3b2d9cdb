#include "lib/words/Words.h"

#include <array>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lib/Calculation.h"
#include "lib/money/Money.h"
#include "lib/words/LineText.h"

namespace nds {

using detail::CapitaliseCyrillic;
using detail::Magnitude;
using detail::PutGroupedDigits;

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

// A line being written into storage of LineCapacity bytes, which holds the
// longest line (about 600 bytes, at 2^63 with a hand-made kopeck count of 19
// digits) and one piece's padding beyond it. The storage is left
// uninitialised on purpose: only what Put writes is read, and clearing a
// kilobyte per line would cost more than the line.
class LineBuffer {
public:
    explicit LineBuffer(char* storage) : start_(storage), end_(storage) {}
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    void Put(const Piece& piece) {
        std::memcpy(end_, piece.Text.data(), PieceCapacity);
        end_ += piece.Size;
    }
    void Put(char c) { *end_++ = c; }
    void Put(std::string_view text) {
        std::memcpy(end_, text.data(), text.size());
        end_ += text.size();
    }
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
    // After a write of its own into At(Size()).
    void Advance(std::size_t size) { end_ += size; }
    char Last() const { return end_[-1]; }
    void DropLast() { --end_; }
    std::size_t Size() const { return static_cast<std::size_t>(end_ - start_); }
    char* At(std::size_t position) const { return start_ + position; }

private:
    char* start_;
    char* end_;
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

// The three parts of the words of a count of 0 ... 999: its hundreds, its
// tens and its units ("двадцать одна " for 21 in the feminine); all empty
// for 0.
struct GroupParts {
    std::string_view Hundreds, Tens, Units;
    constexpr std::size_t Size() const { return Hundreds.size() + Tens.size() + Units.size(); }
};

constexpr GroupParts PartsOf(unsigned count, bool masculine) {
    GroupParts parts{Hundreds[count / 100], {}, {}};
    count %= 100;
    if (count >= 20) {
        parts.Tens = Tens[count / 10];
        count %= 10;
    }
    if (!masculine && count == 1) {
        parts.Units = "одна "sv;
    } else if (!masculine && count == 2) {
        parts.Units = "две "sv;
    } else {
        parts.Units = UnitsMasculine[count];
    }
    return parts;
}

// The feminine words differ from the masculine only where the units are
// one or two: 1, 2, 21, 22, ..., 992, but not 11 or 12.
constexpr bool FeminineDiffers(unsigned count) {
    const unsigned units = count % 10;
    return (units == 1 || units == 2) && count % 100 / 10 != 1;
}

constexpr unsigned GroupCount = 1000;

// The bytes of all the groups' words, each text once.
constexpr std::size_t GroupTextSize() {
    std::size_t size = 0;
    for (unsigned n = 0; n < GroupCount; ++n) {
        size += PartsOf(n, true).Size();
        if (FeminineDiffers(n)) {
            size += PartsOf(n, false).Size();
        }
    }
    return size;
}

// The words of every group, masculine (0 ... 999) then feminine (1000 ...
// 1999), as constant data: a group is then one copy instead of up to three,
// which is most of the time of a words line. Constant, and not built on first
// use, because a program may spell amounts until its very end, from an
// atexit handler or a thread's last destructor, after the destructors of the
// library's objects have run. Each group is a place in one text, so that the
// table takes its 45 KB of words and 10 KB of places rather than 2000 padded
// pieces (144 KB); the text is padded by a piece, so that the copy of
// PieceCapacity bytes from the last group stays inside it.
struct GroupTable {
    std::array<char, GroupTextSize() + PieceCapacity> Text{};
    std::array<std::uint32_t, std::size_t{2} * GroupCount> Start{};
    std::array<std::uint8_t, std::size_t{2} * GroupCount> Size{};
};

constexpr GroupTable MakeGroups() {
    GroupTable table;
    std::size_t end = 0;
    const auto put = [&table, &end](unsigned index, const GroupParts& parts) {
        table.Start[index] = static_cast<std::uint32_t>(end);
        table.Size[index] = static_cast<std::uint8_t>(parts.Size());
        for (const std::string_view part : {parts.Hundreds, parts.Tens, parts.Units}) {
            for (const char c : part) {
                table.Text[end++] = c;
            }
        }
    };
    for (unsigned n = 0; n < GroupCount; ++n) {
        put(n, PartsOf(n, true));
    }
    for (unsigned n = 0; n < GroupCount; ++n) {
        if (FeminineDiffers(n)) {
            put(GroupCount + n, PartsOf(n, false));
        } else {
            table.Start[GroupCount + n] = table.Start[n];
            table.Size[GroupCount + n] = table.Size[n];
        }
    }
    return table;
}

constexpr GroupTable Groups = MakeGroups();

constexpr bool EveryGroupFitsAPiece() {
    for (const std::uint8_t size : Groups.Size) {
        if (size > PieceCapacity) {
            return false;
        }
    }
    return true;
}
static_assert(EveryGroupFitsAPiece(), "a group is written as one piece");

// Writes the words of a group, count 0 ... 999, as one copy of a piece's
// size.
void PutGroup(LineBuffer& line, std::uint64_t count, bool masculine) {
    // count < 1000, so the index fits a 32-bit size_t too.
    const std::size_t index = static_cast<std::size_t>(count) + (masculine ? 0U : GroupCount);
    std::memcpy(line.At(line.Size()), Groups.Text.data() + Groups.Start[index], PieceCapacity);
    line.Advance(Groups.Size[index]);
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
        PutGroup(line, count, scale.Masculine);
        line.Put(scale.Forms[PluralFormOf(count)]);
        remaining -= count * scale.Value;
    }
    PutGroup(line, remaining, true);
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

// The contract line: "1 180,00 (Одна тысяча сто восемьдесят) рублей 00
// копеек".
void PutContractLine(LineBuffer& line, const MoneyAmount& amount, char separator) {
    const bool negative = amount.Rubles < 0 || amount.Kopecks < 0;
    const std::uint64_t rubles = Magnitude(amount.Rubles);
    if (negative) {
        line.Put('-');
    }
    PutGroupedDigits(line, rubles);
    line.Put(separator);
    line.PutKopecks(amount.Kopecks);
    line.Put(" ("sv);
    const std::size_t words = line.Size();
    if (negative) {
        line.Put(Minus);
    }
    PutNumberWords(line, rubles);
    if (line.Last() == ' ') {
        line.DropLast();
    }
    CapitaliseCyrillic(line.At(words));
    line.Put(") "sv);
    PutCurrencyWords(line, amount);
}

void AppendTo(std::string& text, const char* storage, std::size_t size) {
    text.append(storage, size);
}

}  // namespace

std::size_t detail::WriteNumberInWords(char* storage, std::int64_t value) {
    LineBuffer line(storage);
    if (value < 0) {
        line.Put(Minus);
    }
    PutNumberWords(line, Magnitude(value));
    return line.Size();
}

std::size_t detail::WriteAmountInWords(char* storage, const MoneyAmount& amount, Style style,
                                       char separator) {
    LineBuffer line(storage);
    if (style == Style::Contract) {
        PutContractLine(line, amount, separator);
    } else {
        PutAmountInWords(line, amount);
        if (style == Style::Capital) {
            CapitaliseCyrillic(line.At(0));
        }
    }
    return line.Size();
}

std::string NumberInWords(std::int64_t value) {
    char storage[detail::LineCapacity];
    std::string result;
    AppendTo(result, storage, detail::WriteNumberInWords(storage, value));
    return result;
}

const char* detail::RubleWord(std::int64_t rubles) {
    return RubleForms[PluralFormOf(Magnitude(rubles))].data();
}

const char* detail::KopeckWord(std::int32_t kopecks) {
    return KopeckForms[PluralFormOf(Magnitude(kopecks))].data();
}

void detail::AppendAmountInWords(std::string& line, const MoneyAmount& amount) {
    AppendAmountInWords(line, amount, Style::Plain, '.');
}

void detail::AppendAmountInWords(std::string& line, const MoneyAmount& amount, Style style,
                                 char separator) {
    char storage[LineCapacity];
    AppendTo(line, storage, WriteAmountInWords(storage, amount, style, separator));
}

bool detail::IsSpellableAmount(const MoneyAmount& amount) {
    const bool kopecksInRange = amount.Kopecks >= -99 && amount.Kopecks <= 99;
    const bool mixedSigns =
        (amount.Rubles > 0 && amount.Kopecks < 0) || (amount.Rubles < 0 && amount.Kopecks > 0);
    return kopecksInRange && !mixedSigns;
}

namespace {

// The line takes its sign from either part and prints the kopecks' digits
// as they are: (5, -25) would read as -5.25, and 150 kopecks as «ноль
// рублей 150 копеек». The caller's mistake, as in the C interface.
void CheckSpellable(const MoneyAmount& amount) {
    if (amount.Kopecks < -99 || amount.Kopecks > 99) {
        throw std::invalid_argument("kopecks must lie from -99 to 99, not " +
                                    std::to_string(amount.Kopecks));
    }
    if (!detail::IsSpellableAmount(amount)) {
        throw std::invalid_argument(
            "kopecks must have the sign of the rubles: -5.25 is (-5, -25), not (" +
            std::to_string(amount.Rubles) + ", " + std::to_string(amount.Kopecks) + ")");
    }
}

}  // namespace

std::string AmountInWords(const MoneyAmount& amount) {
    CheckSpellable(amount);
    std::string line;
    detail::AppendAmountInWords(line, amount);
    return line;
}

std::string AmountInWords(const MoneyAmount& amount, Style style, char decimalSeparator) {
    CheckSpellable(amount);
    detail::CheckStyle(style);
    detail::CheckDecimalSeparator(decimalSeparator);
    std::string line;
    detail::AppendAmountInWords(line, amount, style, decimalSeparator);
    return line;
}

}  // namespace nds
