#pragma once

// The 80-bit extended format of the calculator's arithmetic, in software:
// a sign, a 15-bit biased exponent and a 64-bit significand with an explicit
// integer bit, exactly the x87 double-extended layout. Every operation is
// integer work rounded to nearest with ties to even, so a result is the same
// on every processor and no floating-point state is read, changed or left
// with a flag raised. Doubles are only carriers here: they are taken apart
// and put together through their bits, never operated on.

#include <cstdint>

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
Extended Add(const Extended& a, const Extended& b);
Extended Subtract(const Extended& a, const Extended& b);
Extended Multiply(const Extended& a, const Extended& b);
Extended Divide(const Extended& a, const Extended& b);

// Stores an extended value as a double, to nearest with ties to even,
// through double's subnormals. False (and stored left alone) when the value
// rounds beyond the largest double or is an infinity: the overflow that the
// calculator reports.
bool TryStoreDouble(const Extended& value, double& stored);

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

}  // namespace nds::detail
