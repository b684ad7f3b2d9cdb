#pragma once

// An unsigned 128-bit integer with just the operations the extended
// arithmetic, the text reader and the half-up mode need. Where the compiler
// has unsigned __int128 it is a thin wrapper around it; elsewhere (MSVC) it
// is two 64-bit words, with the multiply and divide written out in the
// manner of _umul128/_udiv128. NDS_PORTABLE_UINT128 forces the two-word form
// on any compiler, so that it is tested here although MSVC is not.
//
// Every operation is exact and wraps modulo 2^128, as unsigned arithmetic
// does; callers keep their values in range.

#include <bit>
#include <cstdint>

#if !defined(NDS_PORTABLE_UINT128) && !defined(__SIZEOF_INT128__)
#define NDS_PORTABLE_UINT128 1
#endif

namespace nds::detail {

// Divides high:low by divisor where high < divisor, so that the quotient
// fits one word: the long division of Knuth's algorithm D on 32-bit digits,
// with the divisor normalised so that its top bit is set. What _udiv128 and
// the x86-64 divq instruction do, in portable code.
constexpr std::uint64_t PortableDivideWord(std::uint64_t high, std::uint64_t low,
                                           std::uint64_t divisor, std::uint64_t& remainder) {
    const int shift = std::countl_zero(divisor);
    divisor <<= shift;
    high = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
    low <<= shift;
    const std::uint64_t d1 = divisor >> 32;
    const std::uint64_t d0 = divisor & 0xFFFFFFFFu;
    const std::uint64_t l1 = low >> 32;
    const std::uint64_t l0 = low & 0xFFFFFFFFu;

    // One 32-bit digit of the quotient from the 96-bit partial numerator
    // top:next, estimated from the divisor's top digit and corrected at
    // most twice.
    const auto digit = [&](std::uint64_t top, std::uint64_t next) {
        std::uint64_t q = top / d1;
        std::uint64_t r = top - q * d1;
        while (q > 0xFFFFFFFFu || q * d0 > ((r << 32) | next)) {
            --q;
            r += d1;
            if (r > 0xFFFFFFFFu) {
                break;
            }
        }
        return q;
    };
    const std::uint64_t q1 = digit(high, l1);
    const std::uint64_t middle = ((high << 32) | l1) - q1 * divisor;
    const std::uint64_t q0 = digit(middle, l0);
    remainder = (((middle << 32) | l0) - q0 * divisor) >> shift;
    return (q1 << 32) | q0;
}

#ifndef NDS_PORTABLE_UINT128

class Uint128 {
public:
    constexpr Uint128() = default;
    constexpr Uint128(std::uint64_t low) : value_(low) {}  // NOLINT: widening, as for built-ins
    constexpr Uint128(std::uint64_t high, std::uint64_t low)
        : value_(static_cast<unsigned __int128>(high) << 64 | low) {}

    constexpr std::uint64_t High() const { return static_cast<std::uint64_t>(value_ >> 64); }
    constexpr std::uint64_t Low() const { return static_cast<std::uint64_t>(value_); }

    // The full product of two 64-bit words.
    static constexpr Uint128 Multiply(std::uint64_t a, std::uint64_t b) {
        return FromRaw(static_cast<unsigned __int128>(a) * b);
    }

    friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
        return FromRaw(a.value_ + b.value_);
    }
    friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
        return FromRaw(a.value_ - b.value_);
    }
    friend constexpr Uint128 operator|(Uint128 a, Uint128 b) {
        return FromRaw(a.value_ | b.value_);
    }
    friend constexpr Uint128 operator*(Uint128 a, std::uint64_t b) { return FromRaw(a.value_ * b); }
    // Division by a 64-bit divisor, which must not be 0.
    friend constexpr Uint128 operator/(Uint128 a, std::uint64_t b) { return FromRaw(a.value_ / b); }
    friend constexpr std::uint64_t operator%(Uint128 a, std::uint64_t b) {
        return static_cast<std::uint64_t>(a.value_ % b);
    }
    // Shifts by 0 ... 127 bits.
    friend constexpr Uint128 operator<<(Uint128 a, int n) { return FromRaw(a.value_ << n); }
    friend constexpr Uint128 operator>>(Uint128 a, int n) { return FromRaw(a.value_ >> n); }
    friend constexpr bool operator==(Uint128 a, Uint128 b) = default;
    friend constexpr auto operator<=>(Uint128 a, Uint128 b) { return a.value_ <=> b.value_; }

private:
    static constexpr Uint128 FromRaw(unsigned __int128 value) {
        Uint128 result;
        result.value_ = value;
        return result;
    }

    unsigned __int128 value_ = 0;
};

#else

class Uint128 {
public:
    constexpr Uint128() = default;
    constexpr Uint128(std::uint64_t low) : low_(low) {}  // NOLINT: widening, as for built-ins
    constexpr Uint128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

    constexpr std::uint64_t High() const { return high_; }
    constexpr std::uint64_t Low() const { return low_; }

    // The full product of two 64-bit words, from four 32-bit products.
    static constexpr Uint128 Multiply(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t a0 = a & 0xFFFFFFFFu;
        const std::uint64_t a1 = a >> 32;
        const std::uint64_t b0 = b & 0xFFFFFFFFu;
        const std::uint64_t b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0;
        const std::uint64_t p01 = a0 * b1;
        const std::uint64_t p10 = a1 * b0;
        const std::uint64_t p11 = a1 * b1;
        // The middle sum holds at most three 32-bit halves: no overflow.
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
        return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
                (middle << 32) | (p00 & 0xFFFFFFFFu)};
    }

    friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
        const std::uint64_t low = a.low_ + b.low_;
        return {a.high_ + b.high_ + (low < a.low_ ? 1u : 0u), low};
    }
    friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
        return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1u : 0u), a.low_ - b.low_};
    }
    friend constexpr Uint128 operator|(Uint128 a, Uint128 b) {
        return {a.high_ | b.high_, a.low_ | b.low_};
    }
    friend constexpr Uint128 operator*(Uint128 a, std::uint64_t b) {
        const Uint128 low = Multiply(a.low_, b);
        return {low.high_ + a.high_ * b, low.low_};
    }
    // Division by a 64-bit divisor, which must not be 0: the high word first,
    // then the remainder and the low word as one 128-by-64 step.
    friend constexpr Uint128 operator/(Uint128 a, std::uint64_t b) {
        std::uint64_t remainder = 0;
        return Divide(a, b, remainder);
    }
    friend constexpr std::uint64_t operator%(Uint128 a, std::uint64_t b) {
        std::uint64_t remainder = 0;
        Divide(a, b, remainder);
        return remainder;
    }
    // Shifts by 0 ... 127 bits.
    friend constexpr Uint128 operator<<(Uint128 a, int n) {
        if (n == 0) {
            return a;
        }
        if (n >= 64) {
            return {a.low_ << (n - 64), 0};
        }
        return {(a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n};
    }
    friend constexpr Uint128 operator>>(Uint128 a, int n) {
        if (n == 0) {
            return a;
        }
        if (n >= 64) {
            return {0, a.high_ >> (n - 64)};
        }
        return {a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n))};
    }
    friend constexpr bool operator==(Uint128 a, Uint128 b) = default;
    friend constexpr auto operator<=>(Uint128 a, Uint128 b) {
        return a.high_ != b.high_ ? a.high_ <=> b.high_ : a.low_ <=> b.low_;
    }

private:
    static constexpr Uint128 Divide(Uint128 a, std::uint64_t b, std::uint64_t& remainder) {
        const std::uint64_t high = a.high_ / b;
        const std::uint64_t low = PortableDivideWord(a.high_ % b, a.low_, b, remainder);
        return {high, low};
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#endif

// The number of significant bits of a value: 0 for 0, 128 for one with the
// top bit set.
constexpr int BitLength(Uint128 value) {
    return value.High() != 0 ? 128 - std::countl_zero(value.High())
                             : 64 - std::countl_zero(value.Low());
}

}  // namespace nds::detail
