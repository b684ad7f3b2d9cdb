#pragma once

// Extended values for the tests as their fields, so that an expectation is
// the same on every processor (long double is the x87 format on x86-64 and
// binary128 on aarch64, where a literal such as 0.1L is another number),
// and a failure that prints them in hex.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <ostream>

#include "lib/extended/Extended.h"

namespace nds::detail {

// Shown by GoogleTest as {significand, biased exponent} and the sign.
inline void PrintTo(const Extended& value, std::ostream* out) {
    char text[64];
    std::snprintf(text, sizeof text, "{0x%016llX, 0x%04X%s}",
                  static_cast<unsigned long long>(value.Significand), value.Exponent,
                  value.Negative ? ", -" : "");
    *out << text;
}

}  // namespace nds::detail

namespace nds::test {

// magnitude * 2^exponent2 for a nonzero magnitude that the format holds
// exactly as a normal value: the significand moved up to bit 63.
constexpr detail::Extended Exact(std::uint64_t magnitude, int exponent2 = 0,
                                 bool negative = false) {
    const int shift = std::countl_zero(magnitude);
    return {magnitude << shift,
            static_cast<std::uint16_t>(detail::ExtendedBias + 63 - shift + exponent2), negative};
}

constexpr detail::Extended Negated(detail::Extended value) {
    value.Negative = !value.Negative;
    return value;
}

inline constexpr detail::Extended PositiveZero{0, 0, false};
inline constexpr detail::Extended NegativeZero{0, 0, true};
inline constexpr detail::Extended One = Exact(1);
inline constexpr detail::Extended SmallestSubnormal{1, 0, false};
inline constexpr detail::Extended LargestSubnormal{0x7FFFFFFFFFFFFFFF, 0, false};
inline constexpr detail::Extended SmallestNormal{0x8000000000000000, 1, false};
inline constexpr detail::Extended Largest{0xFFFFFFFFFFFFFFFF, 0x7FFE, false};
inline constexpr detail::Extended Infinity{0x8000000000000000, 0x7FFF, false};
// The NaN of an invalid operation as the x87 unit makes it: negative,
// quiet, no payload.
inline constexpr detail::Extended DefaultNaN{0xC000000000000000, 0x7FFF, true};

}  // namespace nds::test
