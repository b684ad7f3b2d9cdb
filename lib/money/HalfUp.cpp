// The half-up mode: exact decimal arithmetic on whole kopecks, in 128-bit
// integers. No binary floating point is anywhere on this path, so the amount
// that a text denotes is the amount that is calculated, and gross = net + VAT
// holds for every amount and rate.

#include <cstdint>
#include <string_view>

#include "lib/extended/Uint128.h"
#include "lib/money/HalfUp.h"
#include "lib/text/ReadNumber.h"

namespace nds::detail {

namespace {

using Kopecks = Uint128;

// 2^63 rubles in kopecks: the first magnitude whose rubles a signed 64-bit
// integer cannot hold. About 9.2e20, so 21 decimal digits.
constexpr Kopecks KopeckLimit = Kopecks(std::uint64_t{1} << 63) * 100;
constexpr std::int64_t KopeckLimitDigits = 21;

// The decimal order of the largest extended value, about 1.19e4932.
constexpr std::int64_t ExtendedDecimalOrder = 4932;

// Rounds a / b to the nearest integer, halves away from zero (the operands
// are magnitudes, so away from zero is up).
Kopecks DivideHalfUp(Kopecks a, std::uint64_t b) {
    return (a * 2 + Kopecks(b)) / (2 * b);
}

MoneyAmount ToAmount(Kopecks magnitude, bool negative) {
    // Both parts carry the sign, as a split of a negative value does.
    const auto rubles = static_cast<std::int64_t>((magnitude / 100).Low());
    const auto kopecks = static_cast<std::int64_t>(magnitude % 100);
    return negative ? MoneyAmount{-rubles, -kopecks} : MoneyAmount{rubles, kopecks};
}

}  // namespace

Error ReadHalfUp(std::string_view normalised, char separator, MoneyAmount& entered, bool& negative,
                 Kopecks& magnitude) {
    NumberParts parts;
    if (!ScanNumber(normalised, separator, parts)) {
        return normalised.empty() ? Error::Empty : Error::BadFormat;
    }
    // The digits as one string D = IntDigits FracDigits without its leading
    // zeros; the text's value in kopecks is D * 10^shift.
    const std::string_view intDigits = parts.IntDigits;
    const std::string_view fracDigits = parts.FracDigits;
    const auto digitAt = [&](std::size_t i) {
        return i < intDigits.size() ? intDigits[i] : fracDigits[i - intDigits.size()];
    };
    const std::size_t total = intDigits.size() + fracDigits.size();
    std::size_t first = LeadingZeros(intDigits);
    if (first == intDigits.size()) {
        first += LeadingZeros(fracDigits);
    }
    const auto significant = static_cast<std::int64_t>(total - first);
    const std::int64_t shift =
        std::int64_t{parts.Exponent} + 2 - static_cast<std::int64_t>(fracDigits.size());

    if (significant == 0) {
        // Zero, whatever exponent it is written with.
        negative = false;
        magnitude = 0;
        entered = {};
        return Error::None;
    }
    // The digits that stay in front of the kopecks' decimal point; counted
    // before any is converted, so megabytes of digits cost no arithmetic.
    const std::int64_t kept = significant + shift;
    if (kept > KopeckLimitDigits) {
        // Too large for kopecks; but a text that the calculator's reading
        // refuses as beyond the extended range gets its message here too.
        // Only the last decimal order (about 1e4932) needs that reading.
        const std::int64_t order = kept - 3;
        Extended ignored;
        if (order > ExtendedDecimalOrder ||
            (order == ExtendedDecimalOrder && !ReadExtended(parts, ignored))) {
            return Error::BadFormat;
        }
        return Error::InvalidOp;
    }
    Kopecks value = 0;
    const std::size_t keptDigits =
        kept > 0 ? static_cast<std::size_t>(std::min(kept, significant)) : 0;
    for (std::size_t i = 0; i < keptDigits; ++i) {
        value = value * 10 + Kopecks(static_cast<unsigned>(digitAt(first + i) - '0'));
    }
    for (std::int64_t i = significant; i < kept; ++i) {
        value = value * 10;  // the zeros that a positive exponent adds
    }
    // The first digit that falls away decides: exactly half goes up, as does
    // anything above it.
    if (kept >= 0 && kept < significant && digitAt(first + static_cast<std::size_t>(kept)) >= '5') {
        value = value + Kopecks(1);
    }
    if (value >= KopeckLimit) {
        return Error::InvalidOp;
    }
    negative = parts.Negative && value != Kopecks(0);
    magnitude = value;
    entered = ToAmount(value, negative);
    return Error::None;
}

Error CalculateHalfUp(bool negative, Kopecks entered, Direction direction, int rate,
                      VatAmounts& amounts) {
    const auto r = static_cast<std::uint64_t>(rate);
    Kopecks gross = 0;
    Kopecks net = 0;
    Kopecks vat = 0;
    if (direction == Direction::FromGross) {
        gross = entered;
        vat = DivideHalfUp(gross * r, 100 + r);
        net = gross - vat;
    } else {
        net = entered;
        vat = DivideHalfUp(net * r, 100);
        gross = net + vat;
        if (gross >= KopeckLimit) {
            return Error::InvalidOp;
        }
    }
    amounts = {ToAmount(gross, negative), ToAmount(net, negative), ToAmount(vat, negative)};
    return Error::None;
}

}  // namespace nds::detail
