// Arbitrary bytes through the whole calculation, nds::Calculate: text ->
// amount -> the two derived amounts -> six texts. The first byte picks the
// direction, the decimal separator, the rounding and the rate; the rest is
// the typed or pasted text. On x86-64 every input is also compared with the
// x87 oracle: the text's extended value and its double, and the
// calculator rounding's amounts or error, bit for bit.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/Utf8.h"
#include "lib/money/Money.h"
#include "lib/text/ReadNumber.h"
#include "lib/words/Words.h"
#include "nds/nds.h"
#if NDS_X87_ORACLE
#include "X87Oracle.h"
#endif

namespace {

using nds::MoneyAmount;

// Aborting is what makes the fuzzing engine record the current input as a crash. No caller
// continues after a failure, so later checks may rely on the earlier ones.
[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s: [%s]\n", what, detail.c_str());
    std::abort();
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Takes the value as the reference and holds both texts to it. Call it for successful results
// only: a failed one has empty texts, which these checks do not expect.
void CheckAmount(const nds::AmountTexts& texts, char separator) {
    const MoneyAmount& amount = texts.value;
    const std::string& number = texts.number;
    const std::string& words = texts.words;
    if (amount.Kopecks < -99 || amount.Kopecks > 99) {
        Fail("kopecks out of range", number);
    }
    // Zero rubles go with either sign of kopecks: 0 and -5 is minus five kopecks, while -3 and 5
    // is refused.
    if ((amount.Rubles < 0 && amount.Kopecks > 0) || (amount.Rubles > 0 && amount.Kopecks < 0)) {
        Fail("rubles and kopecks of opposite sign", number);
    }
    if (!IsValidUtf8(number) || !IsValidUtf8(words)) {
        Fail("invalid UTF-8", number + " / " + words);
    }
    // Both parts are needed, because -0.05 has 0 rubles and shows its sign in the kopecks alone.
    // The comparisons work both ways, so a minus in front of a zero amount fails too.
    const bool negative = amount.Rubles < 0 || amount.Kopecks < 0;
    if ((number.front() == '-') != negative || (words.rfind("минус ", 0) == 0) != negative) {
        Fail("sign does not match the amount", number + " / " + words);
    }
    // The number is [-]digits SEP two digits.
    if (number.size() < 4 || number[number.size() - 3] != separator) {
        Fail("malformed number", number);
    }
    // For "-5.00" the size is 5 and the separator index 2; the loop starts after the minus and
    // skips that index. Anything else that is not a digit, a grouping space included, is refused.
    const std::size_t sep = number.size() - 3;
    for (std::size_t i = negative ? 1 : 0; i < number.size(); ++i) {
        if (i != sep && (number[i] < '0' || number[i] > '9')) {
            Fail("malformed number", number);
        }
    }
    // Accepts any of the three plural forms; whether the form suits the number is not checked
    // here.
    if (!EndsWith(words, " копейка") && !EndsWith(words, " копейки") &&
        !EndsWith(words, " копеек")) {
        Fail("words line does not end in a kopeck word", words);
    }
    if (words.find("  ") != std::string::npos || words.back() == ' ') {
        Fail("words line has a stray space", words);
    }
    // The document styles end as the plain line does and are valid UTF-8.
    for (const nds::Style style : {nds::Style::Capital, nds::Style::Contract}) {
        // The contract style puts figures and brackets in front, so only the part from the ruble
        // word on, such as "рублей 00 копеек", is common to the styles and compared.
        const std::string styled = nds::AmountInWords(amount, style, separator);
        if (!IsValidUtf8(styled) ||
            !EndsWith(styled, words.substr(words.find(nds::detail::RubleWord(amount.Rubles))))) {
            Fail("styled words line", styled);
        }
    }
    // Up to 10^9 rubles an amount survives being written and read again.
    if (amount.Rubles > -1'000'000'000 && amount.Rubles < 1'000'000'000) {
        // Below 10^9 neighbouring doubles are at most 2^-23 apart, far less than half a kopeck, so
        // the nearest double still rounds to the same kopecks.
        std::string normalised;
        double value = 0;
        MoneyAmount back;
        if (nds::detail::ParseAmountText(number, normalised, separator, value) !=
                nds::Error::None ||
            nds::detail::SplitAmount(value, back) != nds::Error::None || back != amount) {
            Fail("number does not read back as the same amount", number);
        }
    }
}

// The failure that the step-by-step functions report for the text, or
// Error::None, and the entered amount; Calculate must report the same.
nds::Error StepwiseError(std::string_view text, const nds::Options& options,
                         std::string& normalised, MoneyAmount& entered) {
    double value = 0;
    // Each step runs only when the one before it succeeded, so the first failure is the one
    // reported. `normalised` is filled here for the caller's later check.
    if (const nds::Error error =
            nds::detail::ParseAmountText(text, normalised, options.decimalSeparator, value);
        error != nds::Error::None) {
        return error;
    }
    if (const nds::Error error = nds::detail::SplitAmount(value, entered);
        error != nds::Error::None) {
        return error;
    }
    // The amounts are dropped and only the error counts. This step can fail although the entered
    // amount fits: at 100 % a net of 5*10^18 rubles needs a gross of 10^19, beyond 2^63.
    nds::detail::VatAmounts amounts;
    return options.direction == nds::Direction::FromNet
               ? nds::detail::CalculateFromNet(entered, options.rate, amounts)
               : nds::detail::CalculateFromGross(entered, options.rate, amounts);
}

#if NDS_X87_ORACLE
// The reading of the raw text, its store to double and, for the calculator
// rounding, the whole calculation, against the x87 unit.
void CheckAgainstX87(std::string_view text, const nds::Options& options, bool halfUp,
                     const nds::Result& result) {
    const char separator = options.decimalSeparator;
    nds::detail::Extended expected;
    nds::detail::Extended actual;
    const bool expectedRead = nds::test::X87ReadExtended(text, separator, expected);
    const bool actualRead = nds::detail::ReadExtended(text, separator, actual);
    // The values are compared only when both readings succeeded; after a refusal there is no
    // number to compare.
    if (expectedRead != actualRead || (expectedRead && !(expected == actual))) {
        Fail("the reading differs from the x87 unit's", std::string(text));
    }
    if (expectedRead) {
        double expectedDouble = 0;
        double actualDouble = 0;
        // Both values are known to be equal by now, so a difference found here comes from the
        // store and not from the reading.
        const bool expectedStored = nds::test::X87StoreDouble(expected, expectedDouble);
        const bool actualStored = nds::detail::TryStoreDouble(actual, actualDouble);
        if (expectedStored != actualStored ||
            (expectedStored && std::memcmp(&expectedDouble, &actualDouble, sizeof(double)) != 0)) {
            Fail("the stored double differs from the x87 unit's", std::string(text));
        }
    }
    // The oracle's calculation takes no rounding and stands for the calculator's alone, so half-up
    // inputs stop after the reading and the store.
    if (halfUp) {
        return;
    }
    nds::detail::VatAmounts amounts;
    const nds::Error error =
        nds::test::X87Calculate(text, separator, options.direction, options.rate, amounts);
    if (error != result.error ||
        (error == nds::Error::None &&
         (amounts.gross != result.gross.value || amounts.net != result.net.value ||
          amounts.vat != result.vat.value))) {
        Fail("the calculation differs from the x87 unit's", std::string(text));
    }
}
#endif

// Rubles near 2^63 times 100 need about 70 bits, so 64 would overflow. Since the kopecks carry the
// sign, -3 and -5 simply add up to -305.
__int128 Cents(const MoneyAmount& amount) {
    return static_cast<__int128>(amount.Rubles) * 100 + amount.Kopecks;
}

// Returns where the first character lies that the reading does not drop as a
// space: the no-break, narrow no-break and thin spaces go as ' ' does, so a
// sign put in front of them would not be the sign of the number.
std::size_t FirstNotBlank(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::string_view rest = text.substr(at);
        if (rest.front() == ' ') {
            at += 1;
        } else if (rest.starts_with("\xC2\xA0")) {
            at += 2;
        } else if (rest.starts_with("\xE2\x80\xAF") || rest.starts_with("\xE2\x80\x89")) {
            at += 3;
        } else {
            return at;
        }
    }
    return std::string::npos;
}

void CheckHalfUp(std::string_view text, const nds::Options& options, const nds::Result& result) {
    if (result.message != nds::Message(result.error)) {
        Fail("message does not belong to the error", result.message);
    }
    if (result.error == nds::Error::Overflow) {
        Fail("exact decimal arithmetic overflowed", std::string(text));
    }
    if (!result.ok()) {
        return;
    }
    CheckAmount(result.gross, options.decimalSeparator);
    CheckAmount(result.net, options.decimalSeparator);
    CheckAmount(result.vat, options.decimalSeparator);
    if (Cents(result.gross.value) != Cents(result.net.value) + Cents(result.vat.value)) {
        Fail("gross is not net plus VAT", result.gross.number);
    }
    // The same text with the sign turned gives the negated amounts.
    std::string negated(text);
    const std::size_t sign = FirstNotBlank(negated);
    if (sign != std::string::npos && negated[sign] != '+' && negated[sign] != '-') {
        negated.insert(sign, 1, '-');
        const nds::Result minus = nds::Calculate(negated, options);
        if (!minus.ok() || Cents(minus.gross.value) != -Cents(result.gross.value) ||
            Cents(minus.vat.value) != -Cents(result.vat.value)) {
            Fail("negative amount is not the negation", negated);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there are no options to read, and size - 1 below would wrap around. A
    // single byte is enough: it tests the empty text.
    if (size == 0) {
        return 0;
    }
    nds::Options options;
    // Bit 0 is the direction, bit 1 the separator, bit 2 the rounding and bits 3-5 the rate index.
    // 0x2D thus means from net, ".", half-up and Rates[5], 100 %. Moving a bit changes the meaning
    // of every saved input.
    options.direction = (data[0] & 1u) != 0 ? nds::Direction::FromNet : nds::Direction::FromGross;
    options.decimalSeparator = (data[0] & 2u) != 0 ? ',' : '.';
    const bool halfUp = (data[0] & 4u) != 0;
    options.rounding = halfUp ? nds::Rounding::HalfUp : nds::Rounding::Calculator;
    // Rates 18, 0, 10, 20, 22, 100, 5 and 7.
    constexpr int Rates[] = {18, 0, 10, 20, 22, 100, 5, 7};
    // The mask keeps the index within the eight rates; change both together.
    options.rate = Rates[(data[0] >> 3) & 7u];
    const char separator = options.decimalSeparator;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const nds::Result result = nds::Calculate(text, options);
#if NDS_X87_ORACLE
    CheckAgainstX87(text, options, halfUp, result);
#endif
    std::string normalised;
    // StepwiseError ignores the rounding option, so half-up results must leave before the
    // comparison with it.
    if (halfUp) {
        CheckHalfUp(text, options, result);
        return 0;
    }
    MoneyAmount stepwiseEntered;
    // This call also fills `normalised` and `stepwiseEntered`, which the checks below read, so it
    // has to come first.
    if (StepwiseError(text, options, normalised, stepwiseEntered) != result.error) {
        Fail("Calculate and the step-by-step functions disagree", std::string(text));
    }
    if (result.message != nds::Message(result.error)) {
        Fail("message does not belong to the error", result.message);
    }
    if (result.ok()) {
        CheckAmount(result.gross, separator);
        CheckAmount(result.net, separator);
        CheckAmount(result.vat, separator);
        // The amount on the side the user typed must come back as it was split from the text, not
        // recomputed from the derived ones.
        const MoneyAmount entered =
            options.direction == nds::Direction::FromNet ? result.net.value : result.gross.value;
        if (entered != stepwiseEntered) {
            Fail("the entered amount is not the text's", std::string(text));
        }
        return 0;
    }
    // A caller that overlooks the error must not find leftovers of a partial calculation in any
    // amount.
    for (const nds::AmountTexts* texts : {&result.gross, &result.net, &result.vat}) {
        if (!texts->number.empty() || !texts->words.empty() || texts->value != MoneyAmount{}) {
            Fail("a failed calculation carries amounts", result.message);
        }
    }
    // With "," as the separator, "1.2 x" must have become "1,2x". Only these two errors are looked
    // at, being failures of the text itself.
    if (result.error == nds::Error::Empty || result.error == nds::Error::BadFormat) {
        // The normalised text holds no space and no separator but the given one.
        const char other = separator == ',' ? '.' : ',';
        if (normalised.find(' ') != std::string::npos ||
            normalised.find(other) != std::string::npos) {
            Fail("normalised text keeps a space or the other separator", normalised);
        }
    }
    return 0;
}
