// The 128-bit integers of the extended arithmetic. Built twice: once in the
// form the compiler gives (unsigned __int128 where it has one) and once with
// NDS_PORTABLE_UINT128, the two-word form that MSVC builds get; both must
// pass the same tables. Where the compiler has unsigned __int128, the
// portable form is also checked against it on random operands.
//
// Header-only code, and neither executable links the library, so the two
// forms of the one class never meet in a program.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "lib/extended/DivideWord.h"
#include "lib/extended/Uint128.h"

namespace nds::detail {

// Checks two-word integer arithmetic and the division of two words by one, first against tables of
// worked results and then, where the compiler has a 128-bit type, against that type on random
// operands. The tests share no state and can run in any order. Nearly every check goes through the
// class's own equality, so a fault there would blur the other results. The printer stands in the
// namespace of the class because GoogleTest finds it by argument-dependent lookup; it writes
// high:low, and its hex and showbase settings stay on the stream.
void PrintTo(Uint128 value, std::ostream* out) {
    *out << std::hex << std::showbase << value.High() << ':' << value.Low();
}

}  // namespace nds::detail

namespace {

using nds::detail::Uint128;

constexpr std::uint64_t Max = 0xFFFFFFFFFFFFFFFF;

// Exactly what a caller may rely on at compile time.
static_assert(Uint128::Multiply(Max, Max) == Uint128(Max - 1, 1));
// The borrow out of the low word: 2^64 - 1 leaves a high word of 0 and a low word of all ones.
static_assert(Uint128(1, 0) - Uint128(1) == Uint128(0, Max));
// The remainder of the high word carries down: 5 / 3 is 1 remainder 2, then 2 * 2^64 / 3 is
// 0xAAAAAAAAAAAAAAAA, again with remainder 2.
static_assert(Uint128(5, 0) / 3 == Uint128(1, 0xAAAAAAAAAAAAAAAA) && Uint128(5, 0) % 3 == 2);
// Bit 0 goes to the top and back. A right shift that filled with copies of the top bit would give
// all ones.
static_assert(((Uint128(1) << 127) >> 127) == Uint128(1));

TEST(uint128, multiply_gives_the_full_product_of_two_words) {
    // Max * Max is 2^128 - 2^65 + 1, hence a high word of Max - 1 and a low word of 1. 0x100000001
    // * 0xFFFFFFFF is 2^64 - 1, the largest product that leaves the high word empty.
    const struct {
        std::uint64_t A, B, High, Low;
    } cases[] = {
        {0, Max, 0, 0},
        {1, Max, 0, Max},
        {Max, Max, 0xFFFFFFFFFFFFFFFE, 1},
        {0x8000000000000000, 2, 1, 0},
        {0x100000001, 0xFFFFFFFF, 0, Max},
        {0x00000000FFFFFFFF, 0xFFFFFFFF00000000, 0xFFFFFFFE, 0x100000000},
        // Every 32-bit partial product carries into the middle sum.
        {0xFFFFFFFF80000001, 0xFFFFFFFF80000001, 0xFFFFFFFF00000002, 0x3FFFFFFF00000001},
        {0x123456789ABCDEF0, 0xFEDCBA9876543210, 0x121FA00AD77D7422, 0x236D88FE5618CF00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.A << " * " << c.B);
        EXPECT_EQ(Uint128::Multiply(c.A, c.B), Uint128(c.High, c.Low));
        // The factors swapped, so that a cross product dropped or misplaced on one side only shows
        // up.
        EXPECT_EQ(Uint128::Multiply(c.B, c.A), Uint128(c.High, c.Low));
        EXPECT_EQ(Uint128(c.A) * c.B, Uint128(c.High, c.Low));
    }
    // By a word, modulo 2^128.
    EXPECT_EQ(Uint128(Max, Max) * 2, Uint128(Max, Max - 1));
    // The low word gives 2 * 2^63 = 2^64, a carry of 1 and nothing left; the high word is 2^63
    // plus that carry.
    EXPECT_EQ(Uint128(1, 2) * 0x8000000000000000, Uint128(0x8000000000000001, 0));
    EXPECT_EQ(Uint128(0x0123456789ABCDEF, 0) * 0x10, Uint128(0x123456789ABCDEF0, 0));
}

TEST(uint128, add_and_subtract_carry_between_the_words_and_wrap) {
    EXPECT_EQ(Uint128(0, Max) + Uint128(1), Uint128(1, 0));
    EXPECT_EQ(Uint128(Max, Max) + Uint128(1), Uint128(0, 0));
    // Both words take part: Max + Max leaves Max - 1 and carries 1, so the high word is 1 + 1 + 1
    // = 3.
    EXPECT_EQ(Uint128(1, Max) + Uint128(1, Max), Uint128(3, Max - 1));
    EXPECT_EQ(Uint128(1, 0) - Uint128(1), Uint128(0, Max));
    EXPECT_EQ(Uint128(0) - Uint128(1), Uint128(Max, Max));
    // 3 - 7 wraps to Max - 3 and borrows, so the high word is 5 - 2 - 1 = 2.
    EXPECT_EQ(Uint128(5, 3) - Uint128(2, 7), Uint128(2, Max - 3));
    EXPECT_EQ(Uint128(0xF0, 0x0F) | Uint128(0x0F, 0xF0), Uint128(0xFF, 0xFF));
}

TEST(uint128, divide_by_a_word) {
    // The quotient may need both words here: 2^128 - 1 is (2^64 - 1) * (2^64 + 1), so dividing it
    // by Max gives 1:1 with no remainder.
    const struct {
        std::uint64_t High, Low, Divisor, QuotientHigh, QuotientLow, Remainder;
    } cases[] = {
        {0, 100, 7, 0, 14, 2},
        {0, 99, 100, 0, 0, 99},
        {1, 0, 2, 0, 0x8000000000000000, 0},
        {5, 0, 3, 1, 0xAAAAAAAAAAAAAAAA, 2},
        {Max, Max, 1, Max, Max, 0},
        {Max, Max, Max, 1, 1, 0},
        {Max, Max, 0x8000000000000000, 1, Max, 0x7FFFFFFFFFFFFFFF},
        {Max, 0, 0xFFFFFFFF, 0x100000001, 0, 0},
        {0x123456789ABCDEF0, 0x0FEDCBA987654321, 0x100000001, 0x12345678, 0x8888887787654331,
         0xFFFFFFF0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.High << ':' << c.Low << " / " << c.Divisor);
        EXPECT_EQ(Uint128(c.High, c.Low) / c.Divisor, Uint128(c.QuotientHigh, c.QuotientLow));
        EXPECT_EQ(Uint128(c.High, c.Low) % c.Divisor, c.Remainder);
    }
}

TEST(uint128, divide_word_when_the_quotient_fits_one_word) {
    // high < divisor; the cases where a quotient digit estimated from the
    // divisor's top 32 bits is too large, and the largest quotients.
    const struct {
        // High below the divisor keeps the quotient under 2^64. In the row with divisor
        // 0x8000000000000001, the first digit estimated from the top half is 0x7FFFFFFF00000000 /
        // 0x80000000 = 0xFFFFFFFE, but the true digit is 0xFFFFFFFD, so the estimate must be
        // corrected by one.
        std::uint64_t High, Low, Divisor, Quotient, Remainder;
    } cases[] = {
        {0, 7, 7, 1, 0},
        {0, Max, 1, Max, 0},
        {0, 12345, 0x100000000, 0, 12345},
        {0xFFFFFFFFFFFFFFFE, Max, Max, Max, 0xFFFFFFFFFFFFFFFE},
        {0x7FFFFFFFFFFFFFFF, Max, 0x8000000000000000, Max, 0x7FFFFFFFFFFFFFFF},
        {0xFFFFFFFF, Max, 0x100000000, Max, 0xFFFFFFFF},
        {0x7FFFFFFF00000000, 0, 0x8000000000000001, 0xFFFFFFFDFFFFFFFE, 0x200000002},
        {0x8000000000000000, 0, 0x80000000FFFFFFFF, 0xFFFFFFFE00000005, 0x7FFFFFF900000005},
        {0xFFFFFFFE, 0, 0xFFFFFFFF, 0xFFFFFFFEFFFFFFFE, 0xFFFFFFFE},
        {0x7FFFFFFFFFFFFFFE, 0x8000000000000000, 0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE,
         0x7FFFFFFFFFFFFFFE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.High << ':' << c.Low << " / " << c.Divisor);
        std::uint64_t remainder = 0;
        EXPECT_EQ(nds::detail::PortableDivideWord(c.High, c.Low, c.Divisor, remainder), c.Quotient);
        EXPECT_EQ(remainder, c.Remainder);
        // Cleared so that the first call's remainder cannot pass for the second's.
        remainder = 0;
        EXPECT_EQ(nds::detail::DivideWord(c.High, c.Low, c.Divisor, remainder), c.Quotient);
        EXPECT_EQ(remainder, c.Remainder);
    }
}

TEST(uint128, shifts_move_bits_across_the_words) {
    const Uint128 value(0x0123456789ABCDEF, 0xFEDCBA9876543210);
    // Counts of 0, 64 and more need care in two words, since shifting a 64-bit word by 64 is
    // undefined. At 100 only one word contributes, moved by 100 - 64 = 36 bits, or nine hex
    // digits: 0xFEDCBA9876543210 becomes 0x6543210000000000.
    const struct {
        int Count;
        Uint128 Left, Right;
    } cases[] = {
        {0, value, value},
        {1, {0x02468ACF13579BDF, 0xFDB97530ECA86420}, {0x0091A2B3C4D5E6F7, 0xFF6E5D4C3B2A1908}},
        {4, {0x123456789ABCDEFF, 0xEDCBA98765432100}, {0x00123456789ABCDE, 0xFFEDCBA987654321}},
        {63, {0xFF6E5D4C3B2A1908, 0}, {0, 0x02468ACF13579BDF}},
        {64, {0xFEDCBA9876543210, 0}, {0, 0x0123456789ABCDEF}},
        {65, {0xFDB97530ECA86420, 0}, {0, 0x0091A2B3C4D5E6F7}},
        {100, {0x6543210000000000, 0}, {0, 0x123456}},
        {127, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        EXPECT_EQ(value << c.Count, c.Left);
        EXPECT_EQ(value >> c.Count, c.Right);
    }
    // Bits 127, 64 and 0 are set. The value above has both end bits clear, so its shifts by 127
    // give 0 and could not show that the end bits survive.
    const Uint128 ends(0x8000000000000001, 1);
    EXPECT_EQ(ends << 127, Uint128(0x8000000000000000, 0));
    EXPECT_EQ(ends >> 127, Uint128(1));
    EXPECT_EQ(ends >> 64, Uint128(0x8000000000000001));
}

TEST(uint128, compares_by_the_high_word_first) {
    // In increasing order.
    const Uint128 values[] = {{0, 0}, {0, 1}, {0, Max}, {1, 0}, {1, 1}, {Max, 0}, {Max, Max}};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        for (std::size_t j = 0; j < std::size(values); ++j) {
            SCOPED_TRACE(testing::Message() << i << " against " << j);
            // The indices stand for the order of the values, so the list must stay strictly
            // increasing, without duplicates.
            EXPECT_EQ(values[i] == values[j], i == j);
            EXPECT_EQ(values[i] < values[j], i < j);
            EXPECT_EQ(values[i] > values[j], i > j);
            EXPECT_EQ(values[i] <= values[j], i <= j);
        }
    }
    EXPECT_EQ(Uint128(7).High(), 0u);
    EXPECT_EQ(Uint128(7).Low(), 7u);
}

// The length is the position of the highest set bit plus one, and 0 for zero; 64 and 65 lie either
// side of the word boundary.
TEST(uint128, bit_length) {
    EXPECT_EQ(nds::detail::BitLength(Uint128(0)), 0);
    EXPECT_EQ(nds::detail::BitLength(Uint128(1)), 1);
    EXPECT_EQ(nds::detail::BitLength(Uint128(Max)), 64);
    EXPECT_EQ(nds::detail::BitLength(Uint128(1, 0)), 65);
    EXPECT_EQ(nds::detail::BitLength(Uint128(Max, 0)), 128);
}

#ifdef __SIZEOF_INT128__

using Native = unsigned __int128;

Native ToNative(Uint128 value) {
    // Widened before the shift, because shifting the 64-bit word itself by 64 would be undefined.
    return static_cast<Native>(value.High()) << 64 | value.Low();
}

// A word with a random number of leading zeros and now and then a run of
// ones at the bottom: the operands on which carries and the normalisation
// of a division go wrong.
std::uint64_t RandomWord(std::mt19937_64& random) {
    std::uint64_t word = random() >> (random() % 64);
    if (random() % 4 == 0) {
        // Sets the lowest 0 to 63 bits: a draw of 4 gives 0xF, a draw of 0 changes nothing.
        word |= (std::uint64_t{1} << (random() % 64)) - 1;
    }
    return word;
}

TEST(uint128, agrees_with_the_compilers_unsigned_int128) {
    std::mt19937_64 random(20261225);
    for (int i = 0; i < 200'000; ++i) {
        const Uint128 a(RandomWord(random), RandomWord(random));
        const Uint128 b(RandomWord(random), RandomWord(random));
        // The lowest bit is set so that the divisor is never 0; even divisors are left to the
        // tables.
        const std::uint64_t word = RandomWord(random) | 1;
        // From 0 to 127, as the native type has no defined shift by 128.
        const int shift = static_cast<int>(random() % 128);
        const Native na = ToNative(a);
        const Native nb = ToNative(b);
        SCOPED_TRACE(testing::Message()
                     << std::hex << a.High() << ':' << a.Low() << ", " << b.High() << ':' << b.Low()
                     << ", " << word << ", " << std::dec << shift);
        // Unsigned native arithmetic wraps modulo 2^128, so overflowing sums and borrows below
        // zero are compared as well.
        ASSERT_EQ(ToNative(a + b), na + nb);
        ASSERT_EQ(ToNative(a - b), na - nb);
        ASSERT_EQ(ToNative(a * word), na * word);
        ASSERT_EQ(ToNative(Uint128::Multiply(a.Low(), word)), static_cast<Native>(a.Low()) * word);
        ASSERT_EQ(ToNative(a / word), na / word);
        ASSERT_EQ(a % word, static_cast<std::uint64_t>(na % word));
        ASSERT_EQ(ToNative(a << shift), na << shift);
        ASSERT_EQ(ToNative(a >> shift), na >> shift);
        ASSERT_EQ(a < b, na < nb);
        ASSERT_EQ(a == b, na == nb);

        // Reduced below the divisor, as the one-word quotient requires; the narrowing of the
        // native quotient below then loses nothing.
        const std::uint64_t high = a.High() % word;
        std::uint64_t remainder = 0;
        const Native numerator = static_cast<Native>(high) << 64 | a.Low();
        ASSERT_EQ(nds::detail::PortableDivideWord(high, a.Low(), word, remainder),
                  static_cast<std::uint64_t>(numerator / word));
        ASSERT_EQ(remainder, static_cast<std::uint64_t>(numerator % word));
    }
}

#endif

}  // namespace
