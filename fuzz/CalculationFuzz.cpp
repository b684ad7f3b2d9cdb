// Arbitrary bytes through the whole calculation: text -> amount -> the two
// derived amounts -> six texts. The first byte picks the direction and the
// decimal separator; the rest is the typed or pasted text.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/Utf8.h"
#include "money/Money.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "words/Words.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s: [%s]\n", what, detail.c_str());
    std::abort();
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

void CheckAmount(const MoneyAmount& amount, char separator) {
    const std::string number = FormatAmount(amount);
    const std::string words = AmountInWords(amount);
    if (amount.Kopecks < -99 || amount.Kopecks > 99) {
        Fail("kopecks out of range", number);
    }
    if ((amount.Rubles < 0 && amount.Kopecks > 0) || (amount.Rubles > 0 && amount.Kopecks < 0)) {
        Fail("rubles and kopecks of opposite sign", number);
    }
    if (!IsValidUtf8(number) || !IsValidUtf8(words)) {
        Fail("invalid UTF-8", number + " / " + words);
    }
    const bool negative = amount.Rubles < 0 || amount.Kopecks < 0;
    if ((number.front() == '-') != negative || (words.rfind("минус ", 0) == 0) != negative) {
        Fail("sign does not match the amount", number + " / " + words);
    }
    // The number is [-]digits SEP two digits.
    if (number.size() < 4 || number[number.size() - 3] != separator) {
        Fail("malformed number", number);
    }
    const std::size_t sep = number.size() - 3;
    for (std::size_t i = negative ? 1 : 0; i < number.size(); ++i) {
        if (i != sep && (number[i] < '0' || number[i] > '9')) {
            Fail("malformed number", number);
        }
    }
    if (!EndsWith(words, " копейка") && !EndsWith(words, " копейки") &&
        !EndsWith(words, " копеек")) {
        Fail("words line does not end in a kopeck word", words);
    }
    if (words.find("  ") != std::string::npos || words.back() == ' ') {
        Fail("words line has a stray space", words);
    }
    // Up to 10^9 rubles an amount survives being written and read again.
    if (amount.Rubles > -1'000'000'000 && amount.Rubles < 1'000'000'000) {
        std::string normalised;
        if (SplitAmount(ParseAmountText(number, normalised)) != amount) {
            Fail("number does not read back as the same amount", number);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool fromNet = (data[0] & 1u) != 0;
    const char separator = (data[0] & 2u) != 0 ? ',' : '.';
    SetDecimalSeparator(separator);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string normalised;
    try {
        const MoneyAmount entered = SplitAmount(ParseAmountText(text, normalised));
        CheckAmount(entered, separator);
        if (fromNet) {
            const auto [gross, vat] = CalculateFromNet(entered);
            CheckAmount(gross, separator);
            CheckAmount(vat, separator);
        } else {
            const auto [vat, net] = CalculateFromGross(entered);
            CheckAmount(vat, separator);
            CheckAmount(net, separator);
        }
    } catch (const EConvertError&) {
        // The normalised text holds no space and no separator but the current one.
        const char other = separator == ',' ? '.' : ',';
        if (normalised.find(' ') != std::string::npos ||
            normalised.find(other) != std::string::npos) {
            Fail("normalised text keeps a space or the other separator", normalised);
        }
    } catch (const EInvalidOp&) {
    } catch (const EOverflow&) {
    }
    return 0;
}
