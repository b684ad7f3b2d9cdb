#pragma once

// The one 128-by-64-bit division of the arithmetic's hot path: high:low over
// divisor, where high < divisor so that the quotient fits one word. On
// x86-64 that is the single integer instruction divq (an integer unit
// instruction: it reads and changes no floating-point state); elsewhere, and
// whenever the portable 128-bit form is forced, it is the long division of
// PortableDivideWord. The compiler's own unsigned __int128 division would be
// a call that also handles quotients of two words, at about twice the cost.

#include <cstdint>

#include "lib/extended/Uint128.h"

namespace nds::detail {

inline std::uint64_t DivideWord(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                std::uint64_t& remainder) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(NDS_PORTABLE_UINT128)
    std::uint64_t quotient = 0;
    asm("divq %[divisor]"
        : "=a"(quotient), "=d"(remainder)
        : [divisor] "rm"(divisor), "a"(low), "d"(high)
        : "cc");
    return quotient;
#else
    return PortableDivideWord(high, low, divisor, remainder);
#endif
}

// The reciprocal of a divisor with its top bit set, floor((2^128 - 1) /
// divisor) - 2^64, for DivideWordByReciprocal: worked out once, at compile
// time, for divisors that are constants.
constexpr std::uint64_t Reciprocal(std::uint64_t divisor) {
    std::uint64_t remainder = 0;
    return PortableDivideWord(~divisor, ~std::uint64_t{0}, divisor, remainder);
}

// DivideWord for a divisor with its top bit set and its reciprocal: two
// multiplications and at most two corrections instead of a division, exact
// all the same (Möller and Granlund, "Improved division by invariant
// integers", algorithm 4).
constexpr std::uint64_t DivideWordByReciprocal(std::uint64_t high, std::uint64_t low,
                                               std::uint64_t divisor, std::uint64_t reciprocal,
                                               std::uint64_t& remainder) {
    Uint128 estimate = Uint128::Multiply(reciprocal, high) + Uint128(high, low);
    std::uint64_t quotient = estimate.High() + 1;
    std::uint64_t rest = low - quotient * divisor;
    if (rest > estimate.Low()) {
        --quotient;
        rest += divisor;
    }
    if (rest >= divisor) {
        ++quotient;
        rest -= divisor;
    }
    remainder = rest;
    return quotient;
}

}  // namespace nds::detail
