#include "nds/money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "money/Detail.h"
#include "nds/exceptions.h"
#include "nds/text_to_float.h"

namespace nds {

namespace {

// 2^63: the first magnitude that a signed 64-bit integer cannot hold.
constexpr long double TwoPow63 = 9223372036854775808.0L;

// The smallest extended magnitude that rounds beyond the largest double:
// DBL_MAX plus half an ulp (the midpoint rounds to even, i.e. up to 2^1024).
constexpr long double DoubleOverflowThreshold = 0x1.fffffffffffff8p1023L;

double StoreDouble(long double value) {
    double stored = 0;
    if (!detail::TryStoreDouble(value, stored)) {
        throw EOverflow();
    }
    return stored;
}

// Rounds an extended value of magnitude below 2^63 to the nearest integer,
// ties to even, without depending on the current rounding mode.
std::int64_t RoundHalfEven(long double value) {
    const long double whole = std::trunc(value);
    const long double rest = value - whole;  // exact: both share the exponent range
    auto result = static_cast<std::int64_t>(whole);
    const long double half = 0.5L;
    if (std::fabs(rest) > half || (std::fabs(rest) == half && result % 2 != 0)) {
        result += rest < 0 ? -1 : 1;
    }
    return result;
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

bool TryStoreDouble(long double value, double& stored) {
    // The range is checked first: converting an out-of-range value is
    // undefined behaviour.
    if (std::fabs(value) >= DoubleOverflowThreshold) {
        return false;
    }
    stored = static_cast<double>(value);
    return true;
}

bool FitsRubles(double value) {
    // Written so that a NaN fails too. The range is symmetric, so -2^63 is
    // refused as 2^63 is.
    return std::fabs(static_cast<long double>(value)) < TwoPow63;
}

void CheckRate(int rate) {
    if (rate < 0 || rate > 100) {
        throw std::invalid_argument("the VAT rate must be a whole percent from 0 to 100, not " +
                                    std::to_string(rate));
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
    long double value = 0;
    if (!TryTextToFloat(normalised, separator, value)) {
        throw EConvertError(InvalidFloatMessage(normalised));
    }
    // Rounded twice, first to extended and then to double, as the amount is
    // stored.
    return StoreDouble(value);
}

MoneyAmount SplitAmount(double value) {
    // The range check comes before the truncation; a magnitude of 2^63 or
    // more (or a NaN) has no signed 64-bit integer.
    if (!detail::FitsRubles(value)) {
        throw EInvalidOp();
    }
    MoneyAmount amount;
    amount.Rubles = static_cast<std::int64_t>(value);  // truncation toward zero
    // Both steps are exact in extended precision: the fraction of a double
    // has at most 53 significant bits, times 100 at most 60. So the rounding
    // below sees the double's true binary value (0.005 lies above the half).
    const long double difference = static_cast<long double>(value) - amount.Rubles;
    const long double product = difference * 100.0L;
    amount.Kopecks = RoundHalfEven(product);
    if (amount.Kopecks == 100) {
        amount.Kopecks = 0;
        ++amount.Rubles;
    } else if (amount.Kopecks == -100) {
        amount.Kopecks = 0;
        --amount.Rubles;
    }
    return amount;
}

double AmountValue(const MoneyAmount& amount) {
    const long double kopecks = static_cast<long double>(amount.Kopecks) / 100.0L;
    return StoreDouble(static_cast<long double>(amount.Rubles) + kopecks);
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
    const long double quotient = static_cast<long double>(gross) / (100.0L + rate);
    return StoreDouble(quotient * static_cast<long double>(rate));
}

double GrossFromNet(double net, int rate) {
    detail::CheckRate(rate);
    const long double product = static_cast<long double>(net) * (100.0L + rate);
    return StoreDouble(product / 100.0L);
}

VatAmounts CalculateFromGross(const MoneyAmount& entered, int rate) {
    const double gross = AmountValue(entered);
    const double vat = VatFromGross(gross, rate);
    const MoneyAmount vatAmount = SplitAmount(vat);
    // The net is the gross less the unrounded VAT, not less the VAT amount.
    const double net = StoreDouble(static_cast<long double>(gross) - vat);
    return {entered, SplitAmount(net), vatAmount};
}

VatAmounts CalculateFromNet(const MoneyAmount& entered, int rate) {
    const double net = AmountValue(entered);
    const double gross = GrossFromNet(net, rate);
    const MoneyAmount grossAmount = SplitAmount(gross);
    // The VAT is the unrounded gross less the net.
    const double vat = StoreDouble(static_cast<long double>(gross) - net);
    return {grossAmount, entered, SplitAmount(vat)};
}

}  // namespace nds
