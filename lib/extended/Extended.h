#pragma once

// The 80-bit extended format of the calculator's arithmetic, in software:
// a sign, a 15-bit biased exponent and a 64-bit significand with an explicit
// integer bit, exactly the x87 double-extended layout. Every operation is
// integer work rounded to nearest with ties to even, so a result is the same
// on every processor and no floating-point state is read, changed or left
// with a flag raised. Doubles are only carriers here: they are taken apart
// and put together through their bits, never operated on.

#include <bit>
#include <cstdint>
#include <utility>

#include "lib/extended/DivideWord.h"
#include "lib/extended/Uint128.h"

namespace nds::detail {

struct Extended {
    // The integer bit is bit 63; it is clear only for zero and subnormals
    // (Exponent 0). Exponent 0x7FFF is an infinity (significand 2^63) or a
    // NaN.
    std::uint64_t Significand = 0;
    std::uint16_t Exponent = 0;  // biased by 16383
    bool Negative = false;

    friend bool operator==(const Extended&, const Extended&) = default;
};

inline constexpr int ExtendedBias = 16383;
inline constexpr std::uint16_t ExtendedMaxExponent = 0x7FFF;

// Exact conversions in: every double and every 64-bit integer is an
// extended value.
Extended ExtendedFromDouble(double value);
Extended ExtendedFromInt(std::int64_t value);
Extended ExtendedFromMagnitude(std::uint64_t magnitude, bool negative);

// The arithmetic, each rounded once to the nearest extended value, ties to
// even, with subnormal results and overflow to infinity as the format has
// them.
Extended Add(Extended a, Extended b);
Extended Subtract(Extended a, Extended b);
Extended Multiply(Extended a, Extended b);
Extended Divide(Extended a, Extended b);

// Stores an extended value as a double, to nearest with ties to even,
// through double's subnormals. False (and stored left alone) when the value
// rounds beyond the largest double or is an infinity: the overflow that the
// calculator reports.
bool TryStoreDouble(Extended value, double& stored);

// The kopeck split of a double: whole = the value truncated toward zero,
// hundredths = the rest times 100 rounded to nearest with ties to even on its
// exact binary value, 100 carried into the whole; both carry the value's
// sign. Exact integer work on the double's bits, which is what the extended
// steps give too: the rest of a double has at most 53 significant bits and
// times 100 at most 60, so neither step rounds. False for a magnitude of 2^63
// or more, an infinity or a NaN, which have no 64-bit whole part.
bool SplitDouble(double value, std::int64_t& whole, std::int64_t& hundredths);

// Rounds a significand, extended by the bits below it, to the format: value
// = (high + low / 2^64) * 2^exponent2 with bit 63 of high set, low's top bit
// the first bit beyond and any other bit of low standing for "something
// more". The one rounding of every operation and of the text reader.
Extended RoundToExtended(bool negative, std::int64_t exponent2, std::uint64_t high,
                         std::uint64_t low);

// The quotient of two significands with their top bits set, times
// 2^exponent2, rounded once; divideWord(high, divisor, remainder) divides
// high:0 by the divisor (high below it). Divide's core, for a reader that
// divides by a constant in a faster way.
template <typename DivideWordBy>
Extended DivideSignificands(bool negative, std::uint64_t dividend, std::uint64_t divisor,
                            std::int64_t exponent2, DivideWordBy divideWord);

// --- Definitions: inline, so that constant operands (100, 100 + rate) fold and
// the calls of a calculation cost nothing. -------------------------------

namespace extended {

constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t QuietBit = std::uint64_t{1} << 62;
// A significand normalised to bit 63 times 2^Exponent2 has the biased
// exponent Exponent2 + NormalOffset.
constexpr std::int64_t NormalOffset = ExtendedBias + 63;

constexpr std::uint64_t DoubleFractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t DoubleSignBit = std::uint64_t{1} << 63;
constexpr int DoubleMaxExponent = 0x7FF;

// std::bit_cast, which the C++ library of the WebAssembly toolchain
// (emscripten 3.1.6) lacks; the builtin beneath it is in GCC, clang and MSVC.
template <typename To, typename From>
constexpr To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}

// A finite nonzero value as Significand * 2^Exponent2 with bit 63 of the
// significand set, subnormals included.
struct Unpacked {
    std::uint64_t Significand;
    std::int64_t Exponent2;
};

inline bool IsNaN(Extended x) {
    return x.Exponent == ExtendedMaxExponent && (x.Significand & ~IntegerBit) != 0;
}

inline bool IsInfinity(Extended x) {
    return x.Exponent == ExtendedMaxExponent && (x.Significand & ~IntegerBit) == 0;
}

inline bool IsZero(Extended x) {
    return x.Exponent == 0 && x.Significand == 0;
}

inline Unpacked Unpack(Extended x) {
    // Subnormals carry the exponent of the smallest normal binade; an
    // integer bit that is clear is normalised away here either way.
    const std::int64_t exponent = x.Exponent == 0 ? 1 : x.Exponent;
    const int shift = std::countl_zero(x.Significand);
    return {x.Significand << shift, exponent - NormalOffset - shift};
}

inline Extended Infinity(bool negative) {
    return {IntegerBit, ExtendedMaxExponent, negative};
}

inline Extended Zero(bool negative) {
    return {0, 0, negative};
}

// The default NaN that an invalid operation gives, as the x87 unit makes it.
inline Extended InvalidResult() {
    return {IntegerBit | QuietBit, ExtendedMaxExponent, true};
}

inline Extended Quieted(Extended nan) {
    return {nan.Significand | IntegerBit | QuietBit, ExtendedMaxExponent, nan.Negative};
}

// Shifts right by 0 ... 127 bits or more, or-ing every bit shifted out into the
// lowest bit: the rounding then still sees "more than nothing" there, and
// with at least two bits between that bit and the rounding position the
// result rounds as the exact value would.
inline Uint128 ShiftRightJam(Uint128 value, std::int64_t shift) {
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
inline Extended Round128(bool negative, std::int64_t exponent2, Uint128 value) {
    const int shift = 128 - BitLength(value);
    value = value << shift;
    return RoundToExtended(negative, exponent2 + 64 - shift, value.High(), value.Low());
}

}  // namespace extended

inline Extended RoundToExtended(bool negative, std::int64_t exponent2, std::uint64_t high,
                                std::uint64_t low) {
    std::int64_t exponent = exponent2 + extended::NormalOffset;
    if (exponent < 1) {
        // Below the normal range: the significand is shifted to the fixed
        // exponent of the subnormals first and rounded there, once.
        const Uint128 shifted = extended::ShiftRightJam(Uint128(high, low), 1 - exponent);
        high = shifted.High();
        low = shifted.Low();
        exponent = 0;
    }
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    if (low > half || (low == half && (high & 1) != 0)) {
        ++high;
        if (high == 0) {
            // 2^64: the next binade.
            high = extended::IntegerBit;
            ++exponent;
        } else if (exponent == 0 && (high & extended::IntegerBit) != 0) {
            exponent = 1;  // a subnormal rounded up to the smallest normal
        }
    }
    if (exponent >= ExtendedMaxExponent) {
        return extended::Infinity(negative);
    }
    if (high == 0) {
        return extended::Zero(negative);
    }
    return {high, static_cast<std::uint16_t>(exponent), negative};
}

inline Extended ExtendedFromDouble(double value) {
    const auto bits = extended::BitCast<std::uint64_t>(value);
    const bool negative = (bits & extended::DoubleSignBit) != 0;
    const auto exponent = static_cast<int>((bits >> 52) & extended::DoubleMaxExponent);
    const std::uint64_t fraction = bits & extended::DoubleFractionMask;
    if (exponent == extended::DoubleMaxExponent) {
        return fraction == 0
                   ? extended::Infinity(negative)
                   : Extended{extended::IntegerBit | extended::QuietBit | (fraction << 11),
                              ExtendedMaxExponent, negative};
    }
    if (exponent == 0) {
        if (fraction == 0) {
            return extended::Zero(negative);
        }
        // A subnormal double is a normal extended value.
        const int shift = std::countl_zero(fraction);
        return {fraction << shift,
                static_cast<std::uint16_t>(-1074 - shift + extended::NormalOffset), negative};
    }
    return {(fraction | (std::uint64_t{1} << 52)) << 11,
            static_cast<std::uint16_t>(exponent - 1023 + ExtendedBias), negative};
}

inline Extended ExtendedFromMagnitude(std::uint64_t magnitude, bool negative) {
    if (magnitude == 0) {
        return extended::Zero(negative);
    }
    const int shift = std::countl_zero(magnitude);
    return {magnitude << shift, static_cast<std::uint16_t>(extended::NormalOffset - shift),
            negative};
}

inline Extended ExtendedFromInt(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return ExtendedFromMagnitude(value < 0 ? ~bits + 1 : bits, value < 0);
}

inline Extended Add(Extended a, Extended b) {
    if (extended::IsNaN(a) || extended::IsNaN(b)) {
        return extended::Quieted(extended::IsNaN(a) ? a : b);
    }
    if (extended::IsInfinity(a) || extended::IsInfinity(b)) {
        if (extended::IsInfinity(a) && extended::IsInfinity(b) && a.Negative != b.Negative) {
            return extended::InvalidResult();
        }
        return extended::IsInfinity(a) ? a : b;
    }
    if (extended::IsZero(a) || extended::IsZero(b)) {
        if (extended::IsZero(a) && extended::IsZero(b)) {
            // Under rounding to nearest, -0 + -0 alone is -0.
            return extended::Zero(a.Negative && b.Negative);
        }
        return extended::IsZero(a) ? b : a;
    }
    extended::Unpacked x = extended::Unpack(a);
    extended::Unpacked y = extended::Unpack(b);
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
    const Uint128 smaller =
        extended::ShiftRightJam(Uint128(y.Significand) << 62, x.Exponent2 - y.Exponent2);
    const Uint128 result = ySubtracts ? larger - smaller : larger + smaller;
    if (result == Uint128(0)) {
        return extended::Zero(false);  // x - x is +0 under rounding to nearest
    }
    return extended::Round128(negative, x.Exponent2 - 62, result);
}

inline Extended Subtract(Extended a, Extended b) {
    Extended negated = b;
    if (!extended::IsNaN(b)) {
        negated.Negative = !b.Negative;
    }
    return Add(a, negated);
}

inline Extended Multiply(Extended a, Extended b) {
    const bool negative = a.Negative != b.Negative;
    if (extended::IsNaN(a) || extended::IsNaN(b)) {
        return extended::Quieted(extended::IsNaN(a) ? a : b);
    }
    if (extended::IsInfinity(a) || extended::IsInfinity(b)) {
        return extended::IsZero(a) || extended::IsZero(b) ? extended::InvalidResult()
                                                          : extended::Infinity(negative);
    }
    if (extended::IsZero(a) || extended::IsZero(b)) {
        return extended::Zero(negative);
    }
    const extended::Unpacked x = extended::Unpack(a);
    const extended::Unpacked y = extended::Unpack(b);
    // The 128-bit product is exact; its one rounding to 64 bits follows.
    return extended::Round128(negative, x.Exponent2 + y.Exponent2,
                              Uint128::Multiply(x.Significand, y.Significand));
}

// The quotient of two significands in [2^63, 2^64), times 2^exponent2,
// rounded once. Their quotient lies in (1/2, 2): the integer part (0 or 1)
// is taken off first, so that the 128-by-64 division of the rest, high:0
// over the divisor by divideWord, has a quotient of one word; its remainder
// decides the rounding.
template <typename DivideWordBy>
Extended DivideSignificands(bool negative, std::uint64_t dividend, std::uint64_t divisor,
                            std::int64_t exponent2, DivideWordBy divideWord) {
    const bool atLeastOne = dividend >= divisor;
    const std::uint64_t rest = atLeastOne ? dividend - divisor : dividend;
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = divideWord(rest, divisor, remainder);
    if (atLeastOne) {
        // 1.quotient: 65 bits, the last of which becomes the rounding bit.
        return RoundToExtended(negative, exponent2 - 63, extended::IntegerBit | (quotient >> 1),
                               (quotient << 63) | (remainder != 0 ? 1u : 0u));
    }
    // 0.quotient with its top bit set: the remainder against half the
    // divisor gives the rounding bit and whether anything follows it.
    std::uint64_t low = 0;
    if (remainder != 0) {
        const std::uint64_t toDivisor = divisor - remainder;
        low = remainder > toDivisor    ? 0xC000000000000000u
              : remainder == toDivisor ? 0x8000000000000000u
                                       : 0x4000000000000000u;
    }
    return RoundToExtended(negative, exponent2 - 64, quotient, low);
}

inline Extended Divide(Extended a, Extended b) {
    const bool negative = a.Negative != b.Negative;
    if (extended::IsNaN(a) || extended::IsNaN(b)) {
        return extended::Quieted(extended::IsNaN(a) ? a : b);
    }
    if (extended::IsInfinity(a)) {
        return extended::IsInfinity(b) ? extended::InvalidResult() : extended::Infinity(negative);
    }
    if (extended::IsInfinity(b)) {
        return extended::Zero(negative);
    }
    if (extended::IsZero(b)) {
        return extended::IsZero(a) ? extended::InvalidResult() : extended::Infinity(negative);
    }
    if (extended::IsZero(a)) {
        return extended::Zero(negative);
    }
    const extended::Unpacked x = extended::Unpack(a);
    const extended::Unpacked y = extended::Unpack(b);
    return DivideSignificands(negative, x.Significand, y.Significand, x.Exponent2 - y.Exponent2,
                              [](std::uint64_t high, std::uint64_t divisor, std::uint64_t& rest) {
                                  return DivideWord(high, 0, divisor, rest);
                              });
}

inline bool TryStoreDouble(Extended value, double& stored) {
    const std::uint64_t sign = value.Negative ? extended::DoubleSignBit : 0;
    if (extended::IsInfinity(value)) {
        return false;
    }
    if (extended::IsNaN(value)) {
        stored = extended::BitCast<double>(
            sign | (std::uint64_t{extended::DoubleMaxExponent} << 52) | (std::uint64_t{1} << 51) |
            ((value.Significand >> 11) & extended::DoubleFractionMask));
        return true;
    }
    if (extended::IsZero(value)) {
        stored = extended::BitCast<double>(sign);
        return true;
    }
    const extended::Unpacked x = extended::Unpack(value);
    // The double's biased exponent for a significand normalised to bit 63.
    std::int64_t exponent = x.Exponent2 + 63 + 1023;
    // Eleven bits fall away in the normal range, more below it; 65 or more
    // leave less than half the smallest subnormal, which rounds to zero.
    const std::int64_t shift = exponent >= 1 ? 11 : 12 - exponent;
    if (shift > 64) {
        stored = extended::BitCast<double>(sign);
        return true;
    }
    if (shift == 64) {
        // Half the smallest subnormal or more, below the smallest itself:
        // exactly the half rounds to even, which is zero.
        stored = extended::BitCast<double>(sign | (x.Significand > extended::IntegerBit ? 1u : 0u));
        return true;
    }
    const int n = static_cast<int>(shift);  // 11 ... 63
    std::uint64_t mantissa = x.Significand >> n;
    const std::uint64_t rest = x.Significand & ((std::uint64_t{1} << n) - 1);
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
        if (exponent >= extended::DoubleMaxExponent) {
            return false;
        }
        bits = (static_cast<std::uint64_t>(exponent) << 52) |
               (mantissa & extended::DoubleFractionMask);
    } else {
        // A subnormal that rounds up to 2^52 becomes the smallest normal
        // through the same bits.
        bits = mantissa;
    }
    stored = extended::BitCast<double>(sign | bits);
    return true;
}

inline bool SplitDouble(double value, std::int64_t& whole, std::int64_t& hundredths) {
    const auto bits = extended::BitCast<std::uint64_t>(value);
    const auto exponent = static_cast<int>((bits >> 52) & extended::DoubleMaxExponent);
    if (exponent == extended::DoubleMaxExponent) {
        return false;
    }
    const std::uint64_t fraction = bits & extended::DoubleFractionMask;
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
        const std::uint64_t half = (std::uint64_t{1} << 63) >> (64 - n);  // 2^(n - 1)
        if (rest > half || (rest == half && (cents & 1) != 0)) {
            ++cents;
        }
        if (cents == 100) {
            cents = 0;
            ++integer;
        }
    }
    // Otherwise the value is below 2^-11 and rounds to 0 hundredths.
    const bool negative = (bits & extended::DoubleSignBit) != 0;
    const auto signedInteger = static_cast<std::int64_t>(integer);
    const auto signedCents = static_cast<std::int64_t>(cents);
    whole = negative ? -signedInteger : signedInteger;
    hundredths = negative ? -signedCents : signedCents;
    return true;
}

}  // namespace nds::detail
