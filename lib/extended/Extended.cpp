#include "lib/extended/Extended.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "lib/extended/DivideWord.h"
#include "lib/extended/Uint128.h"

namespace nds::detail {

namespace {

constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t QuietBit = std::uint64_t{1} << 62;
// A significand normalised to bit 63 times 2^Exponent2 has the biased
// exponent Exponent2 + NormalOffset.
constexpr std::int64_t NormalOffset = ExtendedBias + 63;

constexpr std::uint64_t DoubleFractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t DoubleSignBit = std::uint64_t{1} << 63;
constexpr int DoubleMaxExponent = 0x7FF;

// A finite nonzero value as Significand * 2^Exponent2 with bit 63 of the
// significand set, subnormals included.
struct Unpacked {
    std::uint64_t Significand;
    std::int64_t Exponent2;
};

bool IsNaN(const Extended& x) {
    return x.Exponent == ExtendedMaxExponent && (x.Significand & ~IntegerBit) != 0;
}

bool IsInfinity(const Extended& x) {
    return x.Exponent == ExtendedMaxExponent && (x.Significand & ~IntegerBit) == 0;
}

bool IsZero(const Extended& x) {
    return x.Exponent == 0 && x.Significand == 0;
}

Unpacked Unpack(const Extended& x) {
    // Subnormals carry the exponent of the smallest normal binade; an
    // integer bit that is clear is normalised away here either way.
    const std::int64_t exponent = x.Exponent == 0 ? 1 : x.Exponent;
    const int shift = std::countl_zero(x.Significand);
    return {x.Significand << shift, exponent - NormalOffset - shift};
}

Extended Infinity(bool negative) {
    return {IntegerBit, ExtendedMaxExponent, negative};
}

Extended Zero(bool negative) {
    return {0, 0, negative};
}

// The default NaN that an invalid operation gives, as the x87 unit makes it.
Extended InvalidResult() {
    return {IntegerBit | QuietBit, ExtendedMaxExponent, true};
}

Extended Quieted(const Extended& nan) {
    return {nan.Significand | IntegerBit | QuietBit, ExtendedMaxExponent, nan.Negative};
}

// Shifts right by 0 ... 127 bits or more, or-ing every bit shifted out into the
// lowest bit: the rounding then still sees "more than nothing" there, and
// with at least two bits between that bit and the rounding position the
// result rounds as the exact value would.
Uint128 ShiftRightJam(Uint128 value, std::int64_t shift) {
    if (shift == 0) {
        return value;
    }
    if (shift >= 128) {
        return Uint128(value != Uint128(0) ? 1u : 0u);
    }
    const int n = static_cast<int>(shift);
    const bool lost = (value << (128 - n)) != Uint128(0);
    return (value >> n) | Uint128(lost ? 1u : 0u);
}

// Rounds value * 2^exponent2 (any nonzero 128-bit value) to the format.
Extended Round128(bool negative, std::int64_t exponent2, Uint128 value) {
    const int shift = 128 - BitLength(value);
    value = value << shift;
    return RoundToExtended(negative, exponent2 + 64 - shift, value.High(), value.Low());
}

}  // namespace

Extended RoundToExtended(bool negative, std::int64_t exponent2, std::uint64_t high,
                         std::uint64_t low) {
    std::int64_t exponent = exponent2 + NormalOffset;
    if (exponent < 1) {
        // Below the normal range: the significand is shifted to the fixed
        // exponent of the subnormals first and rounded there, once.
        const Uint128 shifted = ShiftRightJam(Uint128(high, low), 1 - exponent);
        high = shifted.High();
        low = shifted.Low();
        exponent = 0;
    }
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    if (low > half || (low == half && (high & 1) != 0)) {
        ++high;
        if (high == 0) {
            // 2^64: the next binade.
            high = IntegerBit;
            ++exponent;
        } else if (exponent == 0 && (high & IntegerBit) != 0) {
            exponent = 1;  // a subnormal rounded up to the smallest normal
        }
    }
    if (exponent >= ExtendedMaxExponent) {
        return Infinity(negative);
    }
    if (high == 0) {
        return Zero(negative);
    }
    return {high, static_cast<std::uint16_t>(exponent), negative};
}

Extended ExtendedFromDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits & DoubleSignBit) != 0;
    const auto exponent = static_cast<int>((bits >> 52) & DoubleMaxExponent);
    const std::uint64_t fraction = bits & DoubleFractionMask;
    if (exponent == DoubleMaxExponent) {
        return fraction == 0 ? Infinity(negative)
                             : Extended{IntegerBit | QuietBit | (fraction << 11),
                                        ExtendedMaxExponent, negative};
    }
    if (exponent == 0) {
        if (fraction == 0) {
            return Zero(negative);
        }
        // A subnormal double is a normal extended value.
        const int shift = std::countl_zero(fraction);
        return {fraction << shift, static_cast<std::uint16_t>(-1074 - shift + NormalOffset),
                negative};
    }
    return {(fraction | (std::uint64_t{1} << 52)) << 11,
            static_cast<std::uint16_t>(exponent - 1023 + ExtendedBias), negative};
}

Extended ExtendedFromMagnitude(std::uint64_t magnitude, bool negative) {
    if (magnitude == 0) {
        return Zero(negative);
    }
    const int shift = std::countl_zero(magnitude);
    return {magnitude << shift, static_cast<std::uint16_t>(NormalOffset - shift), negative};
}

Extended ExtendedFromInt(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return ExtendedFromMagnitude(value < 0 ? ~bits + 1 : bits, value < 0);
}

Extended Add(const Extended& a, const Extended& b) {
    if (IsNaN(a) || IsNaN(b)) {
        return Quieted(IsNaN(a) ? a : b);
    }
    if (IsInfinity(a) || IsInfinity(b)) {
        if (IsInfinity(a) && IsInfinity(b) && a.Negative != b.Negative) {
            return InvalidResult();
        }
        return IsInfinity(a) ? a : b;
    }
    if (IsZero(a) || IsZero(b)) {
        if (IsZero(a) && IsZero(b)) {
            // Under rounding to nearest, -0 + -0 alone is -0.
            return Zero(a.Negative && b.Negative);
        }
        return IsZero(a) ? b : a;
    }
    Unpacked x = Unpack(a);
    Unpacked y = Unpack(b);
    bool negative = a.Negative;
    bool ySubtracts = a.Negative != b.Negative;
    if (x.Exponent2 < y.Exponent2 ||
        (x.Exponent2 == y.Exponent2 && x.Significand < y.Significand)) {
        std::swap(x, y);
        negative = b.Negative;
    }
    // The larger magnitude at bits 125 ... 62 leaves room for the carry of
    // a sum and 62 exact bits below the smaller one's significand.
    const Uint128 larger = Uint128(x.Significand) << 62;
    const Uint128 smaller = ShiftRightJam(Uint128(y.Significand) << 62, x.Exponent2 - y.Exponent2);
    const Uint128 result = ySubtracts ? larger - smaller : larger + smaller;
    if (result == Uint128(0)) {
        return Zero(false);  // x - x is +0 under rounding to nearest
    }
    return Round128(negative, x.Exponent2 - 62, result);
}

Extended Subtract(const Extended& a, const Extended& b) {
    Extended negated = b;
    if (!IsNaN(b)) {
        negated.Negative = !b.Negative;
    }
    return Add(a, negated);
}

Extended Multiply(const Extended& a, const Extended& b) {
    const bool negative = a.Negative != b.Negative;
    if (IsNaN(a) || IsNaN(b)) {
        return Quieted(IsNaN(a) ? a : b);
    }
    if (IsInfinity(a) || IsInfinity(b)) {
        return IsZero(a) || IsZero(b) ? InvalidResult() : Infinity(negative);
    }
    if (IsZero(a) || IsZero(b)) {
        return Zero(negative);
    }
    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    // The 128-bit product is exact; its one rounding to 64 bits follows.
    return Round128(negative, x.Exponent2 + y.Exponent2,
                    Uint128::Multiply(x.Significand, y.Significand));
}

Extended Divide(const Extended& a, const Extended& b) {
    const bool negative = a.Negative != b.Negative;
    if (IsNaN(a) || IsNaN(b)) {
        return Quieted(IsNaN(a) ? a : b);
    }
    if (IsInfinity(a)) {
        return IsInfinity(b) ? InvalidResult() : Infinity(negative);
    }
    if (IsInfinity(b)) {
        return Zero(negative);
    }
    if (IsZero(b)) {
        return IsZero(a) ? InvalidResult() : Infinity(negative);
    }
    if (IsZero(a)) {
        return Zero(negative);
    }
    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    // Both significands lie in [2^63, 2^64), so their quotient lies in
    // (1/2, 2). The integer part (0 or 1) is taken off first, so that the
    // 128-by-64 division of the rest has a quotient of one word; its
    // remainder decides the rounding.
    const bool atLeastOne = x.Significand >= y.Significand;
    const std::uint64_t rest = atLeastOne ? x.Significand - y.Significand : x.Significand;
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = DivideWord(rest, 0, y.Significand, remainder);
    if (atLeastOne) {
        // 1.quotient: 65 bits, the last of which becomes the rounding bit.
        return RoundToExtended(negative, x.Exponent2 - y.Exponent2 - 63,
                               IntegerBit | (quotient >> 1),
                               (quotient << 63) | (remainder != 0 ? 1u : 0u));
    }
    // 0.quotient with its top bit set: the remainder against half the
    // divisor gives the rounding bit and whether anything follows it.
    std::uint64_t low = 0;
    if (remainder != 0) {
        const std::uint64_t toDivisor = y.Significand - remainder;
        low = remainder > toDivisor    ? 0xC000000000000000u
              : remainder == toDivisor ? 0x8000000000000000u
                                       : 0x4000000000000000u;
    }
    return RoundToExtended(negative, x.Exponent2 - y.Exponent2 - 64, quotient, low);
}

bool TryStoreDouble(const Extended& value, double& stored) {
    const std::uint64_t sign = value.Negative ? DoubleSignBit : 0;
    if (IsInfinity(value)) {
        return false;
    }
    if (IsNaN(value)) {
        stored = std::bit_cast<double>(sign | (std::uint64_t{DoubleMaxExponent} << 52) |
                                       (std::uint64_t{1} << 51) |
                                       ((value.Significand >> 11) & DoubleFractionMask));
        return true;
    }
    if (IsZero(value)) {
        stored = std::bit_cast<double>(sign);
        return true;
    }
    const Unpacked x = Unpack(value);
    // The double's biased exponent for a significand normalised to bit 63.
    std::int64_t exponent = x.Exponent2 + 63 + 1023;
    // Eleven bits fall away in the normal range, more below it; 65 or more
    // leave less than half the smallest subnormal, which rounds to zero.
    const std::int64_t shift = exponent >= 1 ? 11 : 12 - exponent;
    if (shift > 64) {
        stored = std::bit_cast<double>(sign);
        return true;
    }
    const int n = static_cast<int>(shift);
    std::uint64_t mantissa = n == 64 ? 0 : x.Significand >> n;
    const std::uint64_t rest =
        n == 64 ? x.Significand : x.Significand & ((std::uint64_t{1} << n) - 1);
    const std::uint64_t half = std::uint64_t{1} << (n - 1);
    if (rest > half || (rest == half && (mantissa & 1) != 0)) {
        ++mantissa;
    }
    std::uint64_t bits = 0;
    if (exponent >= 1) {
        if (mantissa == std::uint64_t{1} << 53) {
            mantissa >>= 1;
            ++exponent;
        }
        if (exponent >= DoubleMaxExponent) {
            return false;
        }
        bits = (static_cast<std::uint64_t>(exponent) << 52) | (mantissa & DoubleFractionMask);
    } else {
        // A subnormal that rounds up to 2^52 becomes the smallest normal
        // through the same bits.
        bits = mantissa;
    }
    stored = std::bit_cast<double>(sign | bits);
    return true;
}

bool SplitDouble(double value, std::int64_t& whole, std::int64_t& hundredths) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto exponent = static_cast<int>((bits >> 52) & DoubleMaxExponent);
    if (exponent == DoubleMaxExponent) {
        return false;
    }
    const std::uint64_t fraction = bits & DoubleFractionMask;
    // value = magnitude * 2^scale exactly.
    const std::uint64_t magnitude = exponent == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int scale = exponent == 0 ? -1074 : exponent - 1075;
    std::uint64_t integer = 0;
    std::uint64_t cents = 0;
    if (scale >= 0) {
        if (magnitude != 0 && 64 - std::countl_zero(magnitude) + scale > 63) {
            return false;  // 2^63 or more
        }
        integer = magnitude << scale;
    } else if (scale > -64) {
        const int n = -scale;
        integer = magnitude >> n;
        // The rest times 100 has at most 53 + 7 bits: exact in one word.
        const std::uint64_t product = (magnitude & ((std::uint64_t{1} << n) - 1)) * 100;
        cents = product >> n;
        const std::uint64_t rest = product & ((std::uint64_t{1} << n) - 1);
        const std::uint64_t half = std::uint64_t{1} << (n - 1);
        if (rest > half || (rest == half && (cents & 1) != 0)) {
            ++cents;
        }
        if (cents == 100) {
            cents = 0;
            ++integer;
        }
    }
    // Otherwise the value is below 2^-11 and rounds to 0 hundredths.
    const bool negative = (bits & DoubleSignBit) != 0;
    const auto signedInteger = static_cast<std::int64_t>(integer);
    const auto signedCents = static_cast<std::int64_t>(cents);
    whole = negative ? -signedInteger : signedInteger;
    hundredths = negative ? -signedCents : signedCents;
    return true;
}

}  // namespace nds::detail
