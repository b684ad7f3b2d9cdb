#include "nds/money.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "lib/extended/Extended.h"
#include "lib/text/ReadNumber.h"
#include "money/Detail.h"
#include "nds/exceptions.h"

namespace nds {

namespace {

using detail::Extended;
using detail::ExtendedFromDouble;
using detail::ExtendedFromInt;

double StoreDouble(Extended value) {
    double stored = 0;
    if (!detail::TryStoreDouble(value, stored)) {
        throw EOverflow();
    }
    return stored;
}

bool IsNegative(const MoneyAmount& amount) {
    return amount.Rubles < 0 || amount.Kopecks < 0;
}

}  // namespace

namespace detail {

void NormaliseAmountText(std::string_view text, char separator, std::string& normalised) {
    // Both "." and "," become the separator and spaces go; other blanks (a
    // no-break space, a tab) stay and make the conversion fail. Written
    // through a pointer: a pasted text can be megabytes long.
    normalised.resize(text.size());
    char* out = normalised.data();
    for (const char c : text) {
        if (c == '.' || c == ',') {
            *out++ = separator;
        } else if (c != ' ') {
            *out++ = c;
        }
    }
    normalised.resize(static_cast<std::size_t>(out - normalised.data()));
}

std::string InvalidFloatMessage(std::string_view text) {
    // Built by concatenation: the user's text is data, never a format string.
    std::string message;
    message.reserve(text.size() + 40);
    message.append("'").append(text).append("' is not a valid floating point value");
    return message;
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

}  // namespace detail

double ParseAmountText(std::string_view text, std::string& normalised, char separator) {
    detail::NormaliseAmountText(text, separator, normalised);
    Extended value;
    if (!detail::ReadExtended(normalised, separator, value)) {
        throw EConvertError(detail::InvalidFloatMessage(normalised));
    }
    // Rounded twice, first to extended and then to double, as the amount is
    // stored.
    return StoreDouble(value);
}

MoneyAmount SplitAmount(double value) {
    MoneyAmount amount;
    if (!detail::SplitDouble(value, amount.Rubles, amount.Kopecks)) {
        throw EInvalidOp();  // 2^63 rubles or more, or not a number
    }
    return amount;
}

double AmountValue(const MoneyAmount& amount) {
    const Extended kopecks = Divide(ExtendedFromInt(amount.Kopecks), ExtendedFromInt(100));
    return StoreDouble(Add(ExtendedFromInt(amount.Rubles), kopecks));
}

std::string KopeckText(std::int64_t kopecks) {
    std::string text;
    detail::AppendKopeckText(text, kopecks);
    return text;
}

void detail::AppendFormattedAmount(std::string& text, const MoneyAmount& amount, char separator) {
    if (IsNegative(amount)) {
        text.push_back('-');
    }
    // Twenty digits hold any magnitude of a signed 64-bit value.
    char digits[20];
    const char* end = std::to_chars(digits, digits + sizeof digits, Magnitude(amount.Rubles)).ptr;
    text.append(digits, static_cast<std::size_t>(end - digits));
    text.push_back(separator);
    AppendKopeckText(text, amount.Kopecks);
}

std::string FormatAmount(const MoneyAmount& amount, char separator) {
    std::string text;
    detail::AppendFormattedAmount(text, amount, separator);
    return text;
}

double VatFromGross(double gross, int rate) {
    detail::CheckRate(rate);
    // Divide first, multiply second, both in extended precision; the other
    // order can differ in the last bit.
    const Extended quotient = Divide(ExtendedFromDouble(gross), ExtendedFromInt(100 + rate));
    return StoreDouble(Multiply(quotient, ExtendedFromInt(rate)));
}

double GrossFromNet(double net, int rate) {
    detail::CheckRate(rate);
    const Extended product = Multiply(ExtendedFromDouble(net), ExtendedFromInt(100 + rate));
    return StoreDouble(Divide(product, ExtendedFromInt(100)));
}

VatAmounts CalculateFromGross(const MoneyAmount& entered, int rate) {
    const double gross = AmountValue(entered);
    const double vat = VatFromGross(gross, rate);
    const MoneyAmount vatAmount = SplitAmount(vat);
    // The net is the gross less the unrounded VAT, not less the VAT amount.
    const double net = StoreDouble(Subtract(ExtendedFromDouble(gross), ExtendedFromDouble(vat)));
    return {entered, SplitAmount(net), vatAmount};
}

VatAmounts CalculateFromNet(const MoneyAmount& entered, int rate) {
    const double net = AmountValue(entered);
    const double gross = GrossFromNet(net, rate);
    const MoneyAmount grossAmount = SplitAmount(gross);
    // The VAT is the unrounded gross less the net.
    const double vat = StoreDouble(Subtract(ExtendedFromDouble(gross), ExtendedFromDouble(net)));
    return {grossAmount, entered, SplitAmount(vat)};
}

}  // namespace nds
