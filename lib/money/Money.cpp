#include "lib/money/Money.h"

#include <charconv>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "lib/extended/Extended.h"
#include "lib/text/ReadNumber.h"

namespace nds::detail {

namespace {

// Stores an extended value as a double; Overflow beyond a double's range.
Error StoreDouble(Extended value, double& stored) {
    return TryStoreDouble(value, stored) ? Error::None : Error::Overflow;
}

// For results that cannot leave a double's range: the amounts of a split
// (below 2^63), their VAT (below the gross) and differences of such.
double StoreInRange(Extended value) {
    double stored = 0;
    TryStoreDouble(value, stored);
    return stored;
}

bool IsNegative(const MoneyAmount& amount) {
    return amount.Rubles < 0 || amount.Kopecks < 0;
}

// The length of the UTF-8 space that starts at p: the no-break space
// U+00A0 (C2 A0), the narrow no-break space U+202F (E2 80 AF) and the thin
// space U+2009 (E2 80 89), which group the digits of amounts that ru-RU
// formatting, spreadsheets and the contract style write; 0 for anything
// else. Only whole sequences count: a lone C2 or a cut E2 80 stays in the
// text and fails it, as every other byte above ASCII does.
std::size_t GroupingSpaceLength(const char* p, const char* end) {
    const auto byte = [&](std::ptrdiff_t i) {
        return i < end - p ? static_cast<unsigned char>(p[i]) : 0u;
    };
    if (byte(0) == 0xC2) {
        return byte(1) == 0xA0 ? 2 : 0;
    }
    if (byte(0) == 0xE2 && byte(1) == 0x80) {
        return byte(2) == 0xAF || byte(2) == 0x89 ? 3 : 0;
    }
    return 0;
}

}  // namespace

std::size_t SpaceLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    return text.front() == ' ' ? 1 : GroupingSpaceLength(text.data(), text.data() + text.size());
}

std::size_t NormaliseAmountText(std::string_view text, char separator, char* normalised) {
    // Both "." and "," become the separator and spaces go, the three
    // grouping spaces of GroupingSpaceLength with them; other blanks (a tab,
    // a figure space) stay and make the conversion fail. The separator is
    // ASCII, so no byte of those sequences can be it. Written through a
    // pointer: a pasted text can be megabytes long.
    char* out = normalised;
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); p != end; ++p) {
        const char c = *p;
        if (c == '.' || c == ',') {
            *out++ = separator;
        } else if (c == ' ') {
            continue;
        } else if (c == '\xC2' || c == '\xE2') {
            if (const std::size_t space = GroupingSpaceLength(p, end); space != 0) {
                p += space - 1;
            } else {
                *out++ = c;
            }
        } else {
            *out++ = c;
        }
    }
    return static_cast<std::size_t>(out - normalised);
}

void NormaliseAmountText(std::string_view text, char separator, std::string& normalised) {
    normalised.resize(text.size());
    normalised.resize(NormaliseAmountText(text, separator, normalised.data()));
}

void CheckRate(int rate) {
    if (!IsValidRate(rate)) {
        throw std::invalid_argument(std::string(RateRule()) + ", not " + std::to_string(rate));
    }
}

void AppendKopeckText(std::string& text, std::int64_t kopecks) {
    const std::uint64_t magnitude = Magnitude(kopecks);
    if (magnitude < 100) {
        // Every split amount takes this way; the general one below is for
        // amounts put together by hand.
        text.push_back(static_cast<char>('0' + magnitude / 10));
        text.push_back(static_cast<char>('0' + magnitude % 10));
        return;
    }
    text.append(std::to_string(magnitude));
}

std::string KopeckText(std::int64_t kopecks) {
    std::string text;
    AppendKopeckText(text, kopecks);
    return text;
}

std::size_t WriteFormattedAmount(char* text, const MoneyAmount& amount, char separator) {
    char* out = text;
    if (IsNegative(amount)) {
        *out++ = '-';
    }
    // Twenty digits hold any magnitude of a signed 64-bit value.
    out = std::to_chars(out, out + 20, Magnitude(amount.Rubles)).ptr;
    *out++ = separator;
    const std::uint64_t kopecks = Magnitude(amount.Kopecks);
    if (kopecks < 100) {
        *out++ = static_cast<char>('0' + kopecks / 10);
        *out++ = static_cast<char>('0' + kopecks % 10);
    } else {
        out = std::to_chars(out, out + 20, kopecks).ptr;
    }
    return static_cast<std::size_t>(out - text);
}

void AppendFormattedAmount(std::string& text, const MoneyAmount& amount, char separator) {
    char formatted[FormattedAmountCapacity];
    text.append(formatted, WriteFormattedAmount(formatted, amount, separator));
}

std::string FormatAmount(const MoneyAmount& amount, char separator) {
    std::string text;
    AppendFormattedAmount(text, amount, separator);
    return text;
}

Error ReadNormalisedAmount(std::string_view normalised, char separator, double& value) {
    Extended parsed;
    if (!ReadExtended(normalised, separator, parsed)) {
        // The message goes by the normalised text: "  " is as empty as "".
        return normalised.empty() ? Error::Empty : Error::BadFormat;
    }
    // Rounded twice, first to extended and then to double, as the amount is
    // stored.
    return StoreDouble(parsed, value);
}

Error ParseAmountText(std::string_view text, std::string& normalised, char separator,
                      double& value) {
    NormaliseAmountText(text, separator, normalised);
    return ReadNormalisedAmount(normalised, separator, value);
}

Error SplitAmount(double value, MoneyAmount& amount) {
    // 2^63 rubles or more, or not a number, have no 64-bit rubles.
    return SplitDouble(value, amount.Rubles, amount.Kopecks) ? Error::None : Error::InvalidOp;
}

double AmountValue(const MoneyAmount& amount) {
    const Extended kopecks = Divide(ExtendedFromInt(amount.Kopecks), ExtendedFromInt(100));
    return StoreInRange(Add(ExtendedFromInt(amount.Rubles), kopecks));
}

double VatFromGross(double gross, int rate) {
    CheckRate(rate);
    // Divide first, multiply second, both in extended precision; the other
    // order can differ in the last bit.
    const Extended quotient = Divide(ExtendedFromDouble(gross), ExtendedFromInt(100 + rate));
    return StoreInRange(Multiply(quotient, ExtendedFromInt(rate)));
}

Error GrossFromNet(double net, int rate, double& gross) {
    CheckRate(rate);
    const Extended product = Multiply(ExtendedFromDouble(net), ExtendedFromInt(100 + rate));
    return StoreDouble(Divide(product, ExtendedFromInt(100)), gross);
}

Error CalculateFromGross(const MoneyAmount& entered, int rate, VatAmounts& amounts) {
    const double gross = AmountValue(entered);
    const double vat = VatFromGross(gross, rate);
    // The net is the gross less the unrounded VAT, not less the VAT amount.
    const double net = StoreInRange(Subtract(ExtendedFromDouble(gross), ExtendedFromDouble(vat)));
    amounts.gross = entered;
    if (const Error error = SplitAmount(vat, amounts.vat); error != Error::None) {
        return error;
    }
    return SplitAmount(net, amounts.net);
}

Error CalculateFromNet(const MoneyAmount& entered, int rate, VatAmounts& amounts) {
    const double net = AmountValue(entered);
    double gross = 0;
    if (const Error error = GrossFromNet(net, rate, gross); error != Error::None) {
        return error;
    }
    amounts.net = entered;
    // An entered amount from about 7.8e18 rubles gives a gross of 2^63 or more.
    if (const Error error = SplitAmount(gross, amounts.gross); error != Error::None) {
        return error;
    }
    // The VAT is the unrounded gross less the net.
    const double vat = StoreInRange(Subtract(ExtendedFromDouble(gross), ExtendedFromDouble(net)));
    return SplitAmount(vat, amounts.vat);
}

}  // namespace nds::detail
