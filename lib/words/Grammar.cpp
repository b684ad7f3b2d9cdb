// The words of numbers and amounts in the six cases, with the agreement of
// the nouns after them, as business documents write them: "е" for "ё"
// (трех, рублем), "ноль, ноля, нолю", "восемьюдесятью", "тысячей".

#include "lib/words/Grammar.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "lib/Calculation.h"
#include "lib/money/Money.h"
#include "lib/words/LineText.h"
#include "lib/words/Words.h"

namespace nds {

using detail::CapitaliseCyrillic;
using detail::Magnitude;
using detail::PutGroupedDigits;

namespace {

using std::string_view_literals::operator""sv;

constexpr std::size_t CaseCount = 6;
constexpr std::size_t CurrencyCount = 13;

using CaseForms = std::array<std::string_view, CaseCount>;

// The forms of a noun: the six cases of each number, and the form after 2,
// 3 and 4 in the nominative and accusative.
struct NounForms {
    Gender NounGender;
    CaseForms Singular;
    CaseForms Plural;
    std::string_view AfterFew;
};

struct CurrencyForms {
    Currency Code;
    std::string_view Iso;
    NounForms Major;
    NounForms Minor;
};

#include "lib/words/Currencies.inc"

// Row i is the currency of value i, which is how a line finds its row.
constexpr bool RowsInOrder() {
    for (std::size_t i = 0; i < CurrencyCount; ++i) {
        if (static_cast<std::size_t>(CurrencyTable[i].Code) != i) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInOrder());

// Nominative, genitive, dative, accusative (inanimate), instrumental,
// prepositional, in the order of GrammaticalCase.
constexpr std::array<CaseForms, 20> Units = {{
    {""sv, ""sv, ""sv, ""sv, ""sv, ""sv},
    {""sv, ""sv, ""sv, ""sv, ""sv, ""sv},  // 1 and 2 go by gender: One, Two
    {""sv, ""sv, ""sv, ""sv, ""sv, ""sv},
    {"три"sv, "трех"sv, "трем"sv, "три"sv, "тремя"sv, "трех"sv},
    {"четыре"sv, "четырех"sv, "четырем"sv, "четыре"sv, "четырьмя"sv, "четырех"sv},
    {"пять"sv, "пяти"sv, "пяти"sv, "пять"sv, "пятью"sv, "пяти"sv},
    {"шесть"sv, "шести"sv, "шести"sv, "шесть"sv, "шестью"sv, "шести"sv},
    {"семь"sv, "семи"sv, "семи"sv, "семь"sv, "семью"sv, "семи"sv},
    {"восемь"sv, "восьми"sv, "восьми"sv, "восемь"sv, "восемью"sv, "восьми"sv},
    {"девять"sv, "девяти"sv, "девяти"sv, "девять"sv, "девятью"sv, "девяти"sv},
    {"десять"sv, "десяти"sv, "десяти"sv, "десять"sv, "десятью"sv, "десяти"sv},
    {"одиннадцать"sv, "одиннадцати"sv, "одиннадцати"sv, "одиннадцать"sv, "одиннадцатью"sv,
     "одиннадцати"sv},
    {"двенадцать"sv, "двенадцати"sv, "двенадцати"sv, "двенадцать"sv, "двенадцатью"sv,
     "двенадцати"sv},
    {"тринадцать"sv, "тринадцати"sv, "тринадцати"sv, "тринадцать"sv, "тринадцатью"sv,
     "тринадцати"sv},
    {"четырнадцать"sv, "четырнадцати"sv, "четырнадцати"sv, "четырнадцать"sv, "четырнадцатью"sv,
     "четырнадцати"sv},
    {"пятнадцать"sv, "пятнадцати"sv, "пятнадцати"sv, "пятнадцать"sv, "пятнадцатью"sv,
     "пятнадцати"sv},
    {"шестнадцать"sv, "шестнадцати"sv, "шестнадцати"sv, "шестнадцать"sv, "шестнадцатью"sv,
     "шестнадцати"sv},
    {"семнадцать"sv, "семнадцати"sv, "семнадцати"sv, "семнадцать"sv, "семнадцатью"sv,
     "семнадцати"sv},
    {"восемнадцать"sv, "восемнадцати"sv, "восемнадцати"sv, "восемнадцать"sv, "восемнадцатью"sv,
     "восемнадцати"sv},
    {"девятнадцать"sv, "девятнадцати"sv, "девятнадцати"sv, "девятнадцать"sv, "девятнадцатью"sv,
     "девятнадцати"sv},
}};

// By Gender: masculine, feminine, neuter.
constexpr std::array<CaseForms, 3> One = {{
    {"один"sv, "одного"sv, "одному"sv, "один"sv, "одним"sv, "одном"sv},
    {"одна"sv, "одной"sv, "одной"sv, "одну"sv, "одной"sv, "одной"sv},
    {"одно"sv, "одного"sv, "одному"sv, "одно"sv, "одним"sv, "одном"sv},
}};

constexpr std::array<CaseForms, 3> Two = {{
    {"два"sv, "двух"sv, "двум"sv, "два"sv, "двумя"sv, "двух"sv},
    {"две"sv, "двух"sv, "двум"sv, "две"sv, "двумя"sv, "двух"sv},
    {"два"sv, "двух"sv, "двум"sv, "два"sv, "двумя"sv, "двух"sv},
}};

constexpr std::array<CaseForms, 10> Tens = {{
    {""sv, ""sv, ""sv, ""sv, ""sv, ""sv},
    {""sv, ""sv, ""sv, ""sv, ""sv, ""sv},  // 10 ... 19 are Units
    {"двадцать"sv, "двадцати"sv, "двадцати"sv, "двадцать"sv, "двадцатью"sv, "двадцати"sv},
    {"тридцать"sv, "тридцати"sv, "тридцати"sv, "тридцать"sv, "тридцатью"sv, "тридцати"sv},
    {"сорок"sv, "сорока"sv, "сорока"sv, "сорок"sv, "сорока"sv, "сорока"sv},
    {"пятьдесят"sv, "пятидесяти"sv, "пятидесяти"sv, "пятьдесят"sv, "пятьюдесятью"sv,
     "пятидесяти"sv},
    {"шестьдесят"sv, "шестидесяти"sv, "шестидесяти"sv, "шестьдесят"sv, "шестьюдесятью"sv,
     "шестидесяти"sv},
    {"семьдесят"sv, "семидесяти"sv, "семидесяти"sv, "семьдесят"sv, "семьюдесятью"sv,
     "семидесяти"sv},
    {"восемьдесят"sv, "восьмидесяти"sv, "восьмидесяти"sv, "восемьдесят"sv, "восемьюдесятью"sv,
     "восьмидесяти"sv},
    {"девяносто"sv, "девяноста"sv, "девяноста"sv, "девяносто"sv, "девяноста"sv, "девяноста"sv},
}};

constexpr std::array<CaseForms, 10> Hundreds = {{
    {""sv, ""sv, ""sv, ""sv, ""sv, ""sv},
    {"сто"sv, "ста"sv, "ста"sv, "сто"sv, "ста"sv, "ста"sv},
    {"двести"sv, "двухсот"sv, "двумстам"sv, "двести"sv, "двумястами"sv, "двухстах"sv},
    {"триста"sv, "трехсот"sv, "тремстам"sv, "триста"sv, "тремястами"sv, "трехстах"sv},
    {"четыреста"sv, "четырехсот"sv, "четыремстам"sv, "четыреста"sv, "четырьмястами"sv,
     "четырехстах"sv},
    {"пятьсот"sv, "пятисот"sv, "пятистам"sv, "пятьсот"sv, "пятьюстами"sv, "пятистах"sv},
    {"шестьсот"sv, "шестисот"sv, "шестистам"sv, "шестьсот"sv, "шестьюстами"sv, "шестистах"sv},
    {"семьсот"sv, "семисот"sv, "семистам"sv, "семьсот"sv, "семьюстами"sv, "семистах"sv},
    {"восемьсот"sv, "восьмисот"sv, "восьмистам"sv, "восемьсот"sv, "восемьюстами"sv, "восьмистах"sv},
    {"девятьсот"sv, "девятисот"sv, "девятистам"sv, "девятьсот"sv, "девятьюстами"sv, "девятистах"sv},
}};

constexpr CaseForms Zero = {"ноль"sv, "ноля"sv, "нолю"sv, "ноль"sv, "нолем"sv, "ноле"sv};

constexpr NounForms Million(std::string_view sg, std::string_view gen, std::string_view dat,
                            std::string_view ins, std::string_view prep, std::string_view plNom,
                            std::string_view plGen, std::string_view plDat, std::string_view plIns,
                            std::string_view plPrep) {
    return {Gender::Masculine,
            {sg, gen, dat, sg, ins, prep},
            {plNom, plGen, plDat, plNom, plIns, plPrep},
            gen};
}

struct Scale {
    std::uint64_t Value;
    NounForms Forms;
};

// Largest first, as in Words.cpp: every magnitude up to 2^63 has a count of
// 0 ... 999 per scale.
constexpr std::array<Scale, 6> Scales = {{
    {1'000'000'000'000'000'000,
     Million("квинтиллион"sv, "квинтиллиона"sv, "квинтиллиону"sv, "квинтиллионом"sv,
             "квинтиллионе"sv, "квинтиллионы"sv, "квинтиллионов"sv, "квинтиллионам"sv,
             "квинтиллионами"sv, "квинтиллионах"sv)},
    {1'000'000'000'000'000,
     Million("квадриллион"sv, "квадриллиона"sv, "квадриллиону"sv, "квадриллионом"sv,
             "квадриллионе"sv, "квадриллионы"sv, "квадриллионов"sv, "квадриллионам"sv,
             "квадриллионами"sv, "квадриллионах"sv)},
    {1'000'000'000'000,
     Million("триллион"sv, "триллиона"sv, "триллиону"sv, "триллионом"sv, "триллионе"sv,
             "триллионы"sv, "триллионов"sv, "триллионам"sv, "триллионами"sv, "триллионах"sv)},
    {1'000'000'000,
     Million("миллиард"sv, "миллиарда"sv, "миллиарду"sv, "миллиардом"sv, "миллиарде"sv,
             "миллиарды"sv, "миллиардов"sv, "миллиардам"sv, "миллиардами"sv, "миллиардах"sv)},
    {1'000'000, Million("миллион"sv, "миллиона"sv, "миллиону"sv, "миллионом"sv, "миллионе"sv,
                        "миллионы"sv, "миллионов"sv, "миллионам"sv, "миллионами"sv, "миллионах"sv)},
    {1'000,
     {Gender::Feminine,
      {"тысяча"sv, "тысячи"sv, "тысяче"sv, "тысячу"sv, "тысячей"sv, "тысяче"sv},
      {"тысячи"sv, "тысяч"sv, "тысячам"sv, "тысячи"sv, "тысячами"sv, "тысячах"sv},
      "тысячи"sv}},
}};

// --- Pieces -------------------------------------------------------------
//
// Every word is kept padded to a fixed size with its space after it, so
// that writing one is a copy of a constant size, which the compiler inlines
// (a variable-length append is a call to memmove). The tables are built at
// compile time: no object here has a constructor or destructor that runs.

// The number words and scale words, up to "восемьюдесятью " (29 bytes),
// fit a piece of 32, two vector moves; the currencies' nouns, up to
// "швейцарскими франками " (42 bytes), one of 48.
constexpr std::size_t WordCapacity = 32;
constexpr std::size_t NounCapacity = 48;

template <std::size_t Capacity>
struct Piece {
    std::array<char, Capacity> Text{};
    std::uint32_t Size = 0;
};

template <std::size_t Capacity>
constexpr Piece<Capacity> MakePiece(std::string_view text) {
    // A word longer than the piece fails the compilation here: the throw
    // cannot be evaluated in a constant expression.
    if (text.size() + 1 > Capacity) {
        throw std::length_error("a word longer than a piece");
    }
    Piece<Capacity> piece;
    if (text.empty()) {
        return piece;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        piece.Text[i] = text[i];
    }
    piece.Text[text.size()] = ' ';
    piece.Size = static_cast<std::uint32_t>(text.size() + 1);
    return piece;
}

template <std::size_t Capacity>
using CasePieces = std::array<Piece<Capacity>, CaseCount>;

template <std::size_t Capacity>
constexpr CasePieces<Capacity> MakePieces(const CaseForms& forms) {
    CasePieces<Capacity> pieces{};
    for (std::size_t c = 0; c < CaseCount; ++c) {
        pieces[c] = MakePiece<Capacity>(forms[c]);
    }
    return pieces;
}

template <std::size_t N>
constexpr std::array<CasePieces<WordCapacity>, N> MakeWords(const std::array<CaseForms, N>& table) {
    std::array<CasePieces<WordCapacity>, N> pieces{};
    for (std::size_t i = 0; i < N; ++i) {
        pieces[i] = MakePieces<WordCapacity>(table[i]);
    }
    return pieces;
}

template <std::size_t Capacity>
struct NounPieces {
    Gender NounGender;
    CasePieces<Capacity> Singular;
    CasePieces<Capacity> Plural;
    Piece<Capacity> AfterFew;
};

template <std::size_t Capacity>
constexpr NounPieces<Capacity> MakeNoun(const NounForms& forms) {
    return {forms.NounGender, MakePieces<Capacity>(forms.Singular),
            MakePieces<Capacity>(forms.Plural), MakePiece<Capacity>(forms.AfterFew)};
}

struct CurrencyPieces {
    NounPieces<NounCapacity> Major;
    NounPieces<NounCapacity> Minor;
};

constexpr std::array<CurrencyPieces, CurrencyCount> MakeCurrencies() {
    std::array<CurrencyPieces, CurrencyCount> pieces{};
    for (std::size_t i = 0; i < CurrencyCount; ++i) {
        pieces[i] = {MakeNoun<NounCapacity>(CurrencyTable[i].Major),
                     MakeNoun<NounCapacity>(CurrencyTable[i].Minor)};
    }
    return pieces;
}

struct ScalePieces {
    std::uint64_t Value;
    NounPieces<WordCapacity> Forms;
};

constexpr std::array<ScalePieces, Scales.size()> MakeScales() {
    std::array<ScalePieces, Scales.size()> pieces{};
    for (std::size_t i = 0; i < Scales.size(); ++i) {
        pieces[i] = {Scales[i].Value, MakeNoun<WordCapacity>(Scales[i].Forms)};
    }
    return pieces;
}

constexpr auto UnitPieces = MakeWords(Units);
constexpr auto OnePieces = MakeWords(One);
constexpr auto TwoPieces = MakeWords(Two);
constexpr auto TenPieces = MakeWords(Tens);
constexpr auto HundredPieces = MakeWords(Hundreds);
constexpr auto ZeroPieces = MakePieces<WordCapacity>(Zero);
constexpr auto ScaleTable = MakeScales();
constexpr auto CurrencyNouns = MakeCurrencies();
constexpr Piece<WordCapacity> Minus = MakePiece<WordCapacity>("минус"sv);

// A line being written into storage of DeclinedLineCapacity bytes, which
// has room for the longest line (752 bytes: the contract line of
// -4 484 484 484 484 484 484,84 Swiss francs in the instrumental, the
// kopecks in words, "четырьмястами восемьюдесятью четырьмя" being longer
// than the 8s) and one piece's padding beyond it: Put copies the whole
// piece.
class LineBuffer {
public:
    explicit LineBuffer(char* storage) : start_(storage), end_(storage) {}
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    template <std::size_t Capacity>
    void Put(const Piece<Capacity>& piece) {
        std::memcpy(end_, piece.Text.data(), Capacity);
        end_ += piece.Size;
    }
    void Put(char c) { *end_++ = c; }
    void Put(std::string_view text) {
        std::memcpy(end_, text.data(), text.size());
        end_ += text.size();
    }
    // Two digits and a space: the kopecks as the numeric text shows them.
    void PutTwoDigits(std::uint64_t value) {
        *end_++ = static_cast<char>('0' + value / 10);
        *end_++ = static_cast<char>('0' + value % 10);
        *end_++ = ' ';
    }
    // Drops the space that the last piece ended with.
    void DropSpace() {
        if (end_ != start_ && end_[-1] == ' ') {
            --end_;
        }
    }
    [[nodiscard]] std::size_t Size() const { return static_cast<std::size_t>(end_ - start_); }
    [[nodiscard]] char* At(std::size_t offset) const { return start_ + offset; }

private:
    char* start_;
    char* end_;
};

std::size_t Index(GrammaticalCase grammaticalCase) {
    return static_cast<std::size_t>(grammaticalCase);
}

// The form of a noun after a count of it, by the count's last digits.
template <std::size_t Capacity>
const Piece<Capacity>& NounAfter(const NounPieces<Capacity>& noun, std::uint64_t count,
                                 std::size_t c) {
    constexpr std::size_t Nominative = 0;
    constexpr std::size_t Genitive = 1;
    constexpr std::size_t Accusative = 3;
    // Zero and a count that ends in a bare scale word ("одному миллиону
    // рублей") take the genitive plural, whatever the case.
    if (count % 1000 == 0) {
        return noun.Plural[Genitive];
    }
    const std::uint64_t r100 = count % 100;
    const std::uint64_t r10 = count % 10;
    const bool teen = r100 >= 11 && r100 <= 19;
    if (r10 == 1 && !teen) {
        return noun.Singular[c];
    }
    if (c == Nominative || c == Accusative) {
        return r10 >= 2 && r10 <= 4 && !teen ? noun.AfterFew : noun.Plural[Genitive];
    }
    return noun.Plural[c];
}

// The words of a count of 1 ... 999 in a case, agreeing with the gender of
// what follows it (a scale word or the counted noun).
void PutGroup(LineBuffer& line, std::uint64_t count, std::size_t c, Gender gender) {
    const auto g = static_cast<std::size_t>(gender);
    // count < 1000, so each index fits a 32-bit size_t too.
    const auto hundreds = static_cast<std::size_t>(count / 100);
    auto rest = static_cast<std::size_t>(count % 100);
    if (hundreds != 0) {
        line.Put(HundredPieces[hundreds][c]);
    }
    if (rest >= 20) {
        line.Put(TenPieces[rest / 10][c]);
        rest %= 10;
    }
    if (rest == 1) {
        line.Put(OnePieces[g][c]);
    } else if (rest == 2) {
        line.Put(TwoPieces[g][c]);
    } else if (rest != 0) {
        line.Put(UnitPieces[rest][c]);
    }
}

// The words of a magnitude, each followed by a space; the scale words
// agree with their counts as the noun after the whole number will.
void PutNumber(LineBuffer& line, std::uint64_t magnitude, std::size_t c, Gender gender) {
    if (magnitude == 0) {
        line.Put(ZeroPieces[c]);
        return;
    }
    for (const ScalePieces& scale : ScaleTable) {
        if (magnitude < scale.Value) {
            continue;
        }
        const std::uint64_t count = magnitude / scale.Value;  // 1 ... 999
        PutGroup(line, count, c, scale.Forms.NounGender);
        line.Put(NounAfter(scale.Forms, count, c));
        magnitude -= count * scale.Value;
    }
    if (magnitude != 0) {
        PutGroup(line, magnitude, c, gender);
    }
}

// The major unit's noun, the kopecks (digits or words) and the minor unit's
// noun, each followed by a space.
void PutCurrencyWords(LineBuffer& line, const CurrencyPieces& currency, std::uint64_t rubles,
                      std::uint64_t kopecks, std::size_t c, Fraction fraction) {
    line.Put(NounAfter(currency.Major, rubles, c));
    if (fraction == Fraction::Words) {
        // Below 100: a group, or zero, without the scales' loop.
        if (kopecks == 0) {
            line.Put(ZeroPieces[c]);
        } else {
            PutGroup(line, kopecks, c, currency.Minor.NounGender);
        }
    } else {
        line.PutTwoDigits(kopecks);
    }
    line.Put(NounAfter(currency.Minor, kopecks, c));
}

}  // namespace

bool detail::HasDefaultWords(const Options& options) {
    return options.currency == Currency::RUB &&
           options.grammaticalCase == GrammaticalCase::Nominative &&
           options.fraction == Fraction::Digits;
}

void detail::CheckWordsOptions(const Options& options) {
    if (!IsEnumerator(options.currency, Currency::AED)) {
        RefuseValue("currency", CurrencyWords(), static_cast<int>(options.currency));
    }
    if (!IsEnumerator(options.grammaticalCase, GrammaticalCase::Prepositional)) {
        RefuseValue("case", CaseWords(), static_cast<int>(options.grammaticalCase));
    }
    if (!IsEnumerator(options.fraction, Fraction::Words)) {
        RefuseValue("fraction", FractionWords(), static_cast<int>(options.fraction));
    }
}

void detail::CheckKopecks(const MoneyAmount& amount) {
    const bool mixedSigns =
        (amount.Rubles < 0 && amount.Kopecks > 0) || (amount.Rubles > 0 && amount.Kopecks < 0);
    if (amount.Kopecks < -99 || amount.Kopecks > 99 || mixedSigns) {
        throw std::invalid_argument(
            "the kopecks must lie in -99 ... 99 and carry the sign of the rubles");
    }
}

namespace {

// Throws what is wrong with the arguments of AmountInWords.
[[noreturn]] void RefuseWords(const MoneyAmount& amount, const Options& options) {
    detail::CheckWordsOptions(options);
    detail::CheckKopecks(amount);
    detail::CheckStyle(options.style);
    // What is left is the contract's separator: only the contract's figures
    // show it, and only there is it refused.
    detail::CheckDecimalSeparator(options.decimalSeparator);
    throw std::logic_error("RefuseWords found nothing to refuse");
}

}  // namespace

std::size_t detail::WriteDeclinedAmount(char* storage, const MoneyAmount& amount,
                                        const Options& options) {
    const CurrencyPieces& currency = CurrencyNouns[static_cast<std::size_t>(options.currency)];
    const std::size_t c = Index(options.grammaticalCase);
    const bool negative = amount.Rubles < 0 || amount.Kopecks < 0;
    const std::uint64_t rubles = Magnitude(amount.Rubles);
    const std::uint64_t kopecks = Magnitude(amount.Kopecks);
    LineBuffer line(storage);
    if (options.style != Style::Contract) {
        if (negative) {
            line.Put(Minus);
        }
        PutNumber(line, rubles, c, currency.Major.NounGender);
        PutCurrencyWords(line, currency, rubles, kopecks, c, options.fraction);
        line.DropSpace();
        if (options.style == Style::Capital) {
            CapitaliseCyrillic(line.At(0));
        }
        return line.Size();
    }
    // "1 180,05 (Одна тысяча сто восемьдесят) рублей 05 копеек": the
    // figures, the words of the major part in brackets, then the rest of the
    // plain line. The kopecks have passed CheckKopecks: two digits.
    if (negative) {
        line.Put('-');
    }
    PutGroupedDigits(line, rubles);
    line.Put(options.decimalSeparator);
    line.Put(static_cast<char>('0' + kopecks / 10));
    line.Put(static_cast<char>('0' + kopecks % 10));
    line.Put(" ("sv);
    const std::size_t words = line.Size();
    if (negative) {
        line.Put(Minus);
    }
    PutNumber(line, rubles, c, currency.Major.NounGender);
    line.DropSpace();
    CapitaliseCyrillic(line.At(words));
    line.Put(") "sv);
    PutCurrencyWords(line, currency, rubles, kopecks, c, options.fraction);
    line.DropSpace();
    return line.Size();
}

void detail::AppendDeclinedAmount(std::string& line, const MoneyAmount& amount,
                                  const Options& options) {
    char storage[DeclinedLineCapacity];
    line.append(storage, WriteDeclinedAmount(storage, amount, options));
}

std::size_t detail::WriteDeclinedNumber(char* storage, std::int64_t value,
                                        GrammaticalCase grammaticalCase, Gender gender) {
    LineBuffer line(storage);
    if (value < 0) {
        line.Put(Minus);
    }
    PutNumber(line, Magnitude(value), Index(grammaticalCase), gender);
    line.DropSpace();
    return line.Size();
}

std::string AmountInWords(const MoneyAmount& amount, const Options& options) {
    // One test of everything on the way of a good call; the checks that say
    // what is wrong run only when something is.
    const bool kopecksInRange = amount.Kopecks >= -99 && amount.Kopecks <= 99 &&
                                !(amount.Rubles < 0 && amount.Kopecks > 0) &&
                                !(amount.Rubles > 0 && amount.Kopecks < 0);
    const bool optionsValid =
        static_cast<std::size_t>(options.currency) < CurrencyCount &&
        static_cast<std::size_t>(options.grammaticalCase) < CaseCount &&
        static_cast<unsigned>(options.fraction) <= 1 && static_cast<unsigned>(options.style) <= 2 &&
        (options.style != Style::Contract || IsValidDecimalSeparator(options.decimalSeparator));
    if (!kopecksInRange || !optionsValid) {
        RefuseWords(amount, options);
    }
    std::string line;
    if (detail::HasDefaultWords(options)) {
        line.reserve(160);  // as AmountInWords(amount) does
        if (options.style == Style::Plain) {
            detail::AppendAmountInWords(line, amount);  // one call fewer on the common way
        } else {
            detail::AppendAmountInWords(line, amount, options.style, options.decimalSeparator);
        }
    } else {
        line.reserve(200);
        detail::AppendDeclinedAmount(line, amount, options);
    }
    return line;
}

std::string NumberInWords(std::int64_t value, GrammaticalCase grammaticalCase, Gender gender) {
    if (!detail::IsEnumerator(grammaticalCase, GrammaticalCase::Prepositional)) {
        detail::RefuseValue("case", CaseWords(), static_cast<int>(grammaticalCase));
    }
    if (gender != Gender::Masculine && gender != Gender::Feminine && gender != Gender::Neuter) {
        throw std::invalid_argument("the gender must be masculine, feminine or neuter");
    }
    char storage[detail::DeclinedLineCapacity];
    return {storage, detail::WriteDeclinedNumber(storage, value, grammaticalCase, gender)};
}

}  // namespace nds
