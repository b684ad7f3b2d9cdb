// The software extended arithmetic against exact expectations written as
// fields: each result is the exact value rounded once to 64 bits, ties to
// even, in the x87 layout. Nothing here uses long double or the x87 unit,
// so the same tables hold on every processor.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "extended/ExtendedFields.h"
#include "lib/extended/Extended.h"

namespace {

using nds::detail::Extended;
using nds::test::DefaultNaN;
using nds::test::Exact;
using nds::test::Infinity;
using nds::test::Largest;
using nds::test::LargestSubnormal;
using nds::test::Negated;
using nds::test::NegativeZero;
using nds::test::One;
using nds::test::PositiveZero;
using nds::test::SmallestNormal;
using nds::test::SmallestSubnormal;

// The stored exponent is 0, so bit 63 of the significand must be clear, and the value is
// significand * 2^-16445: the same unit as the lowest normal binade, whose stored exponent is 1.
// Exact cannot build these values, because it always moves the top bit up to bit 63.
constexpr Extended Subnormal(std::uint64_t significand) {
    return {significand, 0, false};
}

// A signalling NaN (quiet bit clear) and a negative quiet one, both with a
// payload.
constexpr Extended SignallingNaN{0x8000000000000001, 0x7FFF, false};
// The payload 0x1234 is what tells this value from DefaultNaN, which has the same sign, exponent
// and top two significand bits. A row that expects QuietNaN therefore fails if the operation hands
// back the default NaN instead of its operand.
constexpr Extended QuietNaN{0xC000000000001234, 0x7FFF, true};

// One row of a table for a binary operation: A is the left operand and B the right one, which
// matters for Subtract and Divide.
struct Operation {
    const char* Name;
    Extended A;
    Extended B;
    // Compared with ==, and the tables hold NaN and signed zero rows. The equality of Extended
    // must therefore find a NaN equal to itself and keep -0 apart from +0, as a comparison of the
    // fields does and one of floating-point values does not.
    Extended Expected;
};

// Runs each row through one operation of the library, passed as a plain function pointer, so the
// four arithmetic tests differ only in their tables. N is deduced from the array, and a row added
// to a table needs no count changed.
template <std::size_t N>
void ExpectAll(const Operation (&cases)[N], Extended (*operation)(Extended, Extended)) {
    for (const Operation& c : cases) {
        // All rows fail on the same source line, so the name in the trace is what identifies the
        // row. The trace lasts until the end of the iteration.
        SCOPED_TRACE(c.Name);
        // EXPECT rather than ASSERT, so a failing row does not hide the ones after it.
        EXPECT_EQ(operation(c.A, c.B), c.Expected);
    }
}

TEST(extended_arithmetic, add_rounds_once_to_nearest_with_ties_to_even) {
    // The spacing of values just above 1 is 2^-63, so 2^-64 is the tie there; just below 1 the
    // spacing halves and the tie is 2^-65. The rows with a tiny extra part, such as 2^-64 +
    // 2^-127, fail if bits shifted out during alignment are forgotten: the sum would look like a
    // plain tie and stay at 1. For Largest the last place is worth 2^(0x7FFE - 16383 - 63) =
    // 2^16320, hence 2^16319 as the half that overflows.
    const Operation cases[] = {
        {"1 + 2 exactly", One, Exact(2), Exact(3)},
        {"1 + 2^-64: the tie keeps the even 1", One, Exact(1, -64), One},
        {"(1 + 2^-63) + 2^-64: the tie goes up to the even neighbour",
         Exact(0x8000000000000001, -63), Exact(1, -64), Exact(0x8000000000000002, -63)},
        {"1 + (2^-64 + 2^-127): just beyond the tie rounds up", One,
         Exact(0x8000000000000001, -127), Exact(0x8000000000000001, -63)},
        {"1 + (2^-65 + 2^-128): below the tie", One, Exact(0x8000000000000001, -128), One},
        {"1 + 2^-200 far below sticks only", One, Exact(1, -200), One},
        {"1 - 2^-200: the borrow stays below the tie", One, Exact(1, -200, true), One},
        {"1 - 2^-64 exactly", One, Exact(1, -64, true), Exact(0xFFFFFFFFFFFFFFFF, -64)},
        {"1 - 2^-65: the tie below 1 goes to the even 1", One, Exact(1, -65, true), One},
        {"1 - (2^-65 + 2^-128): just beyond that tie", One, Exact(0x8000000000000001, -128, true),
         Exact(0xFFFFFFFFFFFFFFFF, -64)},
        {"(2 - 2^-63) + 2^-63 carries into the next binade", Exact(0xFFFFFFFFFFFFFFFF, -63),
         Exact(1, -63), Exact(2)},
        {"(2 - 2^-63) + 2^-64: a tie that carries", Exact(0xFFFFFFFFFFFFFFFF, -63), Exact(1, -64),
         Exact(2)},
        {"(1 + 2^-63) - 1 cancels exactly", Exact(0x8000000000000001, -63), Negated(One),
         Exact(1, -63)},
        {"-3 + 5", Exact(3, 0, true), Exact(5), Exact(2)},
        {"3 + -5", Exact(3), Exact(5, 0, true), Exact(2, 0, true)},
        {"largest + largest overflows", Largest, Largest, Infinity},
        {"largest + half its ulp: the tie rounds up to overflow", Largest, Exact(1, 16319),
         Infinity},
        {"-largest - half its ulp", Negated(Largest), Exact(1, 16319, true), Negated(Infinity)},
        {"largest + just below half its ulp", Largest, Exact(0xFFFFFFFFFFFFFFFF, 16255), Largest},
        {"subnormal + subnormal", SmallestSubnormal, SmallestSubnormal, Subnormal(2)},
        {"smallest normal - smallest subnormal", SmallestNormal, Negated(SmallestSubnormal),
         LargestSubnormal},
        {"largest subnormal + smallest subnormal", LargestSubnormal, SmallestSubnormal,
         SmallestNormal},
        {"x - x is +0", One, Negated(One), PositiveZero},
        {"-x + x is +0", Negated(One), One, PositiveZero},
        {"subnormal x - x is +0", Negated(SmallestSubnormal), SmallestSubnormal, PositiveZero},
        {"-0 + -0 is -0", NegativeZero, NegativeZero, NegativeZero},
        {"+0 + -0 is +0", PositiveZero, NegativeZero, PositiveZero},
        {"-0 + +0 is +0", NegativeZero, PositiveZero, PositiveZero},
        {"-0 + 1", NegativeZero, One, One},
        {"-1 + +0", Negated(One), PositiveZero, Negated(One)},
        {"infinity + 1", Infinity, One, Infinity},
        {"-infinity + largest", Negated(Infinity), Largest, Negated(Infinity)},
        {"infinity - infinity is invalid", Infinity, Negated(Infinity), DefaultNaN},
        {"a signalling NaN comes back quiet", SignallingNaN, One, {0xC000000000000001, 0x7FFF}},
        {"a quiet NaN comes back as it is", One, QuietNaN, QuietNaN},
    };
    ExpectAll(cases, nds::detail::Add);
}

// The expectations follow from A + (-B), for zeros too: -0 - +0 is -0 + -0, which is -0, while -0
// - -0 is -0 + +0, which is +0. A NaN as B is the exception: flipping its sign before the addition
// would show in the result, and the last row expects it unchanged.
TEST(extended_arithmetic, subtract_is_addition_of_the_negated_value) {
    const Operation cases[] = {
        {"3 - 5", Exact(3), Exact(5), Exact(2, 0, true)},
        {"1 - 1 is +0", One, One, PositiveZero},
        {"-1 - -1 is +0", Negated(One), Negated(One), PositiveZero},
        {"-0 - +0 is -0", NegativeZero, PositiveZero, NegativeZero},
        {"+0 - +0 is +0", PositiveZero, PositiveZero, PositiveZero},
        {"-0 - -0 is +0", NegativeZero, NegativeZero, PositiveZero},
        {"1 - 2^-65: the tie goes to the even 1", One, Exact(1, -65), One},
        {"infinity - infinity is invalid", Infinity, Infinity, DefaultNaN},
        {"-infinity - infinity", Negated(Infinity), Infinity, Negated(Infinity)},
        {"a NaN keeps its sign", One, QuietNaN, QuietNaN},
    };
    ExpectAll(cases, nds::detail::Subtract);
}

TEST(extended_arithmetic, multiply_rounds_the_exact_product_once) {
    // Ties can be checked on the significands alone: 0x8000000000000001 * 1.5 is
    // 0xC000000000000001 and a half, which goes to the even ...02, and 0x8000000000000003 * 1.5 is
    // 0xC000000000000004 and a half, which stays on ...04. Below the normal range the rounding
    // happens at the fixed unit 2^-16445 instead. The smallest normal is 2^63 such units, so times
    // (1 - 2^-64) it is 2^63 - 0.5 units, a tie between an odd subnormal and the even smallest
    // normal. A result that rounds to zero still carries the sign of the product.
    const Operation cases[] = {
        {"3 * 5", Exact(3), Exact(5), Exact(15)},
        {"-3 * 5", Exact(3, 0, true), Exact(5), Exact(15, 0, true)},
        {"-3 * -5", Exact(3, 0, true), Exact(5, 0, true), Exact(15)},
        {"(1 + 2^-63) * 1.5: the tie goes up to the even neighbour", Exact(0x8000000000000001, -63),
         Exact(3, -1), Exact(0xC000000000000002, -63)},
        {"(1 + 3 * 2^-63) * 1.5: the tie stays on the even one", Exact(0x8000000000000003, -63),
         Exact(3, -1), Exact(0xC000000000000004, -63)},
        {"(1 + 2^-63)^2: below the tie", Exact(0x8000000000000001, -63),
         Exact(0x8000000000000001, -63), Exact(0x8000000000000002, -63)},
        {"(2^64 - 1)^2", Exact(0xFFFFFFFFFFFFFFFF), Exact(0xFFFFFFFFFFFFFFFF),
         Exact(0xFFFFFFFFFFFFFFFE, 64)},
        {"6.25 * 118 exactly", Exact(25, -2), Exact(118), Exact(2950, -2)},
        {"largest * 2 overflows", Largest, Exact(2), Infinity},
        {"largest * -2", Largest, Exact(2, 0, true), Negated(Infinity)},
        {"largest * (1 + 2^-63) overflows by its rounding", Largest, Exact(0x8000000000000001, -63),
         Infinity},
        {"smallest normal * 0.5 is subnormal", SmallestNormal, Exact(1, -1),
         Subnormal(0x4000000000000000)},
        {"smallest normal * (1 - 2^-63) is the largest subnormal", SmallestNormal,
         Exact(0x7FFFFFFFFFFFFFFF, -63), LargestSubnormal},
        {"smallest normal * (1 - 2^-64): the tie rounds up to a normal", SmallestNormal,
         Exact(0xFFFFFFFFFFFFFFFF, -64), SmallestNormal},
        {"smallest subnormal * 0.5: the tie goes to the even 0", SmallestSubnormal, Exact(1, -1),
         PositiveZero},
        {"-smallest subnormal * 0.5 is -0", Negated(SmallestSubnormal), Exact(1, -1), NegativeZero},
        {"smallest subnormal * 0.75", SmallestSubnormal, Exact(3, -2), SmallestSubnormal},
        {"smallest subnormal * 1.5: the tie goes to the even 2", SmallestSubnormal, Exact(3, -1),
         Subnormal(2)},
        {"smallest subnormal * 2.5: the tie stays on the even 2", SmallestSubnormal, Exact(5, -1),
         Subnormal(2)},
        {"smallest subnormal squared underflows", SmallestSubnormal, SmallestSubnormal,
         PositiveZero},
        {"a subnormal operand", SmallestSubnormal, Exact(1, 16445), One},
        {"-1 * 0 is -0", Negated(One), PositiveZero, NegativeZero},
        {"-0 * -0 is +0", NegativeZero, NegativeZero, PositiveZero},
        {"0 * largest", PositiveZero, Largest, PositiveZero},
        {"infinity * -1", Infinity, Negated(One), Negated(Infinity)},
        {"infinity * 0 is invalid", Infinity, PositiveZero, DefaultNaN},
        {"a signalling NaN comes back quiet", One, SignallingNaN, {0xC000000000000001, 0x7FFF}},
    };
    ExpectAll(cases, nds::detail::Multiply);
}

TEST(extended_arithmetic, divide_rounds_the_exact_quotient_once) {
    // The inexact rows test both directions. The bits of 1 / 3 past the 64th are worth 2/3 of a
    // unit, so the last digit goes from A to B; those of 1 / 7 are worth 1/7 of a unit and are
    // dropped. (2^64 - 1) / (2^64 - 2) is about 1 + 2^-64 + 2^-127, so only a remainder taken into
    // account tells it from the tie and rounds it up. Subnormal quotients do reach real ties: 3
    // units / 2 is 1.5 and 5 units / 2 is 2.5, and both give 2. A NaN operand takes precedence
    // over division by zero.
    const Operation cases[] = {
        {"6 / 3", Exact(6), Exact(3), Exact(2)},
        {"1 / 3 rounds up", One, Exact(3), {0xAAAAAAAAAAAAAAAB, 0x3FFD}},
        {"2 / 3", Exact(2), Exact(3), {0xAAAAAAAAAAAAAAAB, 0x3FFE}},
        {"1 / 7 rounds down", One, Exact(7), {0x9249249249249249, 0x3FFC}},
        {"7 / 5, a quotient above 1, rounds down",
         Exact(7),
         Exact(5),
         {0xB333333333333333, 0x3FFF}},
        {"1 / 10", One, Exact(10), {0xCCCCCCCCCCCCCCCD, 0x3FFB}},
        {"118 / 100", Exact(118), Exact(100), {0x970A3D70A3D70A3D, 0x3FFF}},
        {"100 / 118", Exact(100), Exact(118), {0xD8F2FBA9386822B6, 0x3FFE}},
        {"(2^64 - 1) / (2^64 - 2): just beyond a tie", Exact(0xFFFFFFFFFFFFFFFF),
         Exact(0xFFFFFFFFFFFFFFFE), Exact(0x8000000000000001, -63)},
        {"(2^64 - 2) / (2^64 - 1)", Exact(0xFFFFFFFFFFFFFFFE), Exact(0xFFFFFFFFFFFFFFFF),
         Exact(0xFFFFFFFFFFFFFFFF, -64)},
        {"-1 / 3", Negated(One), Exact(3), {0xAAAAAAAAAAAAAAAB, 0x3FFD, true}},
        {"smallest normal / 2 is subnormal", SmallestNormal, Exact(2),
         Subnormal(0x4000000000000000)},
        {"smallest normal / (1 + 2^-63)", SmallestNormal, Exact(0x8000000000000001, -63),
         LargestSubnormal},
        {"smallest subnormal / 2: the tie goes to the even 0", SmallestSubnormal, Exact(2),
         PositiveZero},
        {"3 subnormal units / 2: the tie goes to the even 2", Subnormal(3), Exact(2), Subnormal(2)},
        {"5 subnormal units / 2: the tie stays on the even 2", Subnormal(5), Exact(2),
         Subnormal(2)},
        {"smallest subnormal / 1.5", SmallestSubnormal, Exact(3, -1), SmallestSubnormal},
        {"smallest subnormal / 3 underflows", SmallestSubnormal, Exact(3), PositiveZero},
        {"-smallest subnormal / 3 is -0", Negated(SmallestSubnormal), Exact(3), NegativeZero},
        {"subnormal / subnormal", Subnormal(3), SmallestSubnormal, Exact(3)},
        {"largest / 0.5 overflows", Largest, Exact(1, -1), Infinity},
        {"1 / smallest subnormal overflows", One, SmallestSubnormal, Infinity},
        {"1 / 0", One, PositiveZero, Infinity},
        {"-1 / 0", Negated(One), PositiveZero, Negated(Infinity)},
        {"1 / -0", One, NegativeZero, Negated(Infinity)},
        {"0 / 0 is invalid", PositiveZero, PositiveZero, DefaultNaN},
        {"infinity / infinity is invalid", Infinity, Infinity, DefaultNaN},
        {"infinity / 2", Infinity, Exact(2), Infinity},
        {"1 / infinity", One, Infinity, PositiveZero},
        {"-1 / infinity is -0", Negated(One), Infinity, NegativeZero},
        {"-0 / 5 is -0", NegativeZero, Exact(5), NegativeZero},
        {"a NaN divided", QuietNaN, PositiveZero, QuietNaN},
    };
    ExpectAll(cases, nds::detail::Divide);
}

// No rounding is involved: the 53 bits of a double and the 64 bits of an integer magnitude both
// fit the significand, and the exponent range is wider than a double's. Subnormal doubles
// therefore become normal values here.
TEST(extended_arithmetic, doubles_and_integers_come_in_exactly) {
    const struct {
        // Given as bits, so that the sign of a zero and the payload of a NaN are fixed exactly.
        // The 53-bit significand moves up by 11: 0x1999999999999A of the double 0.1 becomes
        // 0xCCCCCCCCCCCCD000, and a NaN payload of 1 becomes 0x800.
        std::uint64_t Bits;
        Extended Expected;
    } doubles[] = {
        {0x3FF0000000000000, One},                           // 1
        {0x3FB999999999999A, {0xCCCCCCCCCCCCD000, 0x3FFB}},  // 0.1
        {0xC00C000000000000, Exact(7, -1, true)},            // -3.5
        {0x7FEFFFFFFFFFFFFF, {0xFFFFFFFFFFFFF800, 0x43FE}},  // the largest double
        {0x0010000000000000, Exact(1, -1022)},               // the smallest normal double
        {0x0000000000000001, Exact(1, -1074)},               // a subnormal double is normal here
        {0x000FFFFFFFFFFFFF, Exact(0xFFFFFFFFFFFFF, -1074)},
        {0x0000000000000000, PositiveZero},
        {0x8000000000000000, NegativeZero},
        {0x7FF0000000000000, Infinity},
        {0xFFF0000000000000, Negated(Infinity)},
        {0x7FF8000000000000, {0xC000000000000000, 0x7FFF}},
        {0xFFF0000000000001, {0xC000000000000800, 0x7FFF, true}},  // quieted, payload kept
    };
    for (const auto& c : doubles) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Bits);
        EXPECT_EQ(nds::detail::ExtendedFromDouble(std::bit_cast<double>(c.Bits)), c.Expected);
    }

    const struct {
        // The limits are the delicate values. The maximum, 2^63 - 1, has 63 bits and moves up by
        // one place, giving exponent 0x403D. The minimum has the magnitude 2^63, which does not
        // fit a positive int64, so negating it as a signed number would overflow.
        std::int64_t Value;
        Extended Expected;
    } integers[] = {
        {0, PositiveZero},
        {1, One},
        {-1, Negated(One)},
        {118, Exact(118)},
        {std::numeric_limits<std::int64_t>::max(), {0xFFFFFFFFFFFFFFFE, 0x403D}},
        {std::numeric_limits<std::int64_t>::min(), {0x8000000000000000, 0x403E, true}},
    };
    for (const auto& c : integers) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(nds::detail::ExtendedFromInt(c.Value), c.Expected);
    }
    // A magnitude with all 64 bits set lies beyond int64 and needs no shift; its sign comes as a
    // separate argument.
    EXPECT_EQ(nds::detail::ExtendedFromMagnitude(0xFFFFFFFFFFFFFFFF, true),
              Exact(0xFFFFFFFFFFFFFFFF, 0, true));
}

TEST(extended_arithmetic, stores_a_double_to_nearest_with_ties_to_even) {
    struct Store {
        const char* Name;
        Extended Value;
        // What TryStoreDouble must return. It is false when the value rounds beyond the largest
        // double and for the infinities, but true for a NaN, which is stored.
        bool Stored;
        std::uint64_t Bits;  // of the double, when stored
    };
    // Narrowing drops the low 11 bits of the significand, so 0x400 there is the tie: ...0400 keeps
    // the even 1, while ...0C00 has an odd last kept bit and goes up to ...02. Under the normal
    // range of a double the unit is fixed at 2^-1074, so 2^-1075 is a tie and goes to 0. At the
    // top, the largest double plus half its last place is 2^1024 - 2^970, written as
    // 0xFFFFFFFFFFFFFC00 * 2^960; that tie already counts as overflow, and a significand one lower
    // still stores the largest double.
    const Store cases[] = {
        {"1", One, true, 0x3FF0000000000000},
        {"1 + 2^-53: the tie keeps the even 1", Exact(0x8000000000000400, -63), true,
         0x3FF0000000000000},
        {"1 + 3 * 2^-53: the tie goes up to the even neighbour", Exact(0x8000000000000C00, -63),
         true, 0x3FF0000000000002},
        {"just beyond the tie above 1", Exact(0x8000000000000401, -63), true, 0x3FF0000000000001},
        {"just below the tie above 1", Exact(0x80000000000003FF, -63), true, 0x3FF0000000000000},
        {"2 - 2^-53: the tie rounds up into the next binade", Exact(0xFFFFFFFFFFFFFC00, -63), true,
         0x4000000000000000},
        {"the extended 0.1 becomes the double 0.1",
         {0xCCCCCCCCCCCCCCCD, 0x3FFB},
         true,
         0x3FB999999999999A},
        {"-1.5", Exact(3, -1, true), true, 0xBFF8000000000000},
        {"+0", PositiveZero, true, 0x0000000000000000},
        {"-0", NegativeZero, true, 0x8000000000000000},
        {"the smallest normal double", Exact(1, -1022), true, 0x0010000000000000},
        {"the smallest subnormal double", Exact(1, -1074), true, 0x0000000000000001},
        {"half of it: the tie goes to the even 0", Exact(1, -1075), true, 0x0000000000000000},
        {"-half of it is -0", Exact(1, -1075, true), true, 0x8000000000000000},
        {"just beyond half of it", Exact(0x8000000000000001, -1138), true, 0x0000000000000001},
        {"1.5 units: the tie goes to the even 2", Exact(3, -1075), true, 0x0000000000000002},
        {"2.5 units: the tie stays on the even 2", Exact(5, -1075), true, 0x0000000000000002},
        {"a quarter unit", Exact(1, -1076), true, 0x0000000000000000},
        {"the largest subnormal double", Exact(0xFFFFFFFFFFFFF, -1074), true, 0x000FFFFFFFFFFFFF},
        {"the largest subnormal and a half rounds up to the smallest normal",
         Exact(0x1FFFFFFFFFFFFF, -1075), true, 0x0010000000000000},
        {"an extended subnormal", SmallestSubnormal, true, 0x0000000000000000},
        {"-an extended subnormal", Negated(SmallestSubnormal), true, 0x8000000000000000},
        {"the largest double", Exact(0x1FFFFFFFFFFFFF, 971), true, 0x7FEFFFFFFFFFFFFF},
        {"just below the overflow threshold", Exact(0xFFFFFFFFFFFFFBFF, 960), true,
         0x7FEFFFFFFFFFFFFF},
        {"-just below the overflow threshold", Exact(0xFFFFFFFFFFFFFBFF, 960, true), true,
         0xFFEFFFFFFFFFFFFF},
        {"the largest double + half its ulp: the tie overflows", Exact(0xFFFFFFFFFFFFFC00, 960),
         false, 0},
        {"-(the largest double + half its ulp)", Exact(0xFFFFFFFFFFFFFC00, 960, true), false, 0},
        {"2^1024", Exact(1, 1024), false, 0},
        {"the largest extended", Largest, false, 0},
        {"infinity", Infinity, false, 0},
        {"-infinity", Negated(Infinity), false, 0},
        {"the default NaN", DefaultNaN, true, 0xFFF8000000000000},
        {"a NaN keeps the top of its payload",
         {0xC000000000000800, 0x7FFF},
         true,
         0x7FF8000000000001},
    };
    for (const Store& c : cases) {
        SCOPED_TRACE(c.Name);
        // A pattern that no row expects, so the check below can see whether the output was
        // written.
        const auto untouched = std::bit_cast<double>(std::uint64_t{0x0123456789ABCDEF});
        double stored = untouched;
        // ASSERT leaves the whole test at the first wrong return value, so the rows after it do
        // not run.
        ASSERT_EQ(nds::detail::TryStoreDouble(c.Value, stored), c.Stored);
        // Bits are compared because == on doubles would take -0 for +0 and would never accept a
        // NaN. When the store is refused, the output must still hold the pattern it had before the
        // call.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(stored),
                  c.Stored ? c.Bits : std::bit_cast<std::uint64_t>(untouched));
    }
}

// The hundredths are rounded from the exact binary value, ties to even. For 0.015, which is stored
// slightly below that decimal, multiplying by 100 in double arithmetic would round to 1.5 and then
// to 2; the exact value gives 1.
TEST(extended_arithmetic, splits_a_double_into_whole_and_hundredths) {
    struct Split {
        double Value;
        bool Ok;
        // Rounding can carry into this part: 5.999 has 99.9 hundredths, which round to 100 and
        // give 6 and 0.
        std::int64_t Whole;
        // Has the sign of the value, like Whole: -7.25 is -7 and -25. For -0.125 the whole is 0,
        // so the sign survives only here.
        std::int64_t Hundredths;
    };
    // The accepted range is symmetric: a magnitude of 2^63 or more is refused, even -2^63, which
    // an int64 could hold. Infinities and NaN are refused as well.
    const Split cases[] = {
        {0.125, true, 0, 12},                   // 12.5 exactly: the tie goes to the even 12
        {0.375, true, 0, 38},                   // 37.5: to the even 38
        {-0.125, true, 0, -12},                 // the sign is the value's even where the whole is 0
        {0.005, true, 0, 1},                    // the double is a little above 0.005
        {0.015, true, 0, 1},                    // and this one a little below 0.015
        {1.005, true, 1, 0},                    // below too
        {2.675, true, 2, 67},                   // below too
        {5.999, true, 6, 0},                    // 99.9 hundredths round to 100, carried
        {-5.999, true, -6, 0},                  //
        {0.995, true, 0, 99},                   // 99.4999...: no carry
        {1180.0, true, 1180, 0},                //
        {-7.25, true, -7, -25},                 //
        {0.0, true, 0, 0},                      //
        {-0.0, true, 0, 0},                     //
        {0.0009765625, true, 0, 0},             // 2^-10: 0.098 hundredths
        {0.00048828125, true, 0, 0},            // 2^-11, the edge of the shifts
        {0.000244140625, true, 0, 0},           // 2^-12, beyond it
        {4.9406564584124654e-324, true, 0, 0},  // the smallest subnormal
        {9223372036854774784.0, true, 9223372036854774784, 0},    // the largest below 2^63
        {-9223372036854774784.0, true, -9223372036854774784, 0},  //
        {4503599627370495.5, true, 4503599627370495, 50},         // 2^52 - 0.5
        {9223372036854775808.0, false, 0, 0},                     // 2^63
        {-9223372036854775808.0, false, 0, 0},                    // -2^63 too: its magnitude
        {1e300, false, 0, 0},
        {std::numeric_limits<double>::infinity(), false, 0, 0},
        {-std::numeric_limits<double>::infinity(), false, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0, 0},
    };
    for (const Split& c : cases) {
        // Hexfloat shows the exact double, which matters for values such as 0.015 that are not the
        // decimal they are written as.
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.Value);
        // No row expects 77 in either part, so an output that was never written fails the
        // comparison.
        std::int64_t whole = 77;
        std::int64_t hundredths = 77;
        ASSERT_EQ(nds::detail::SplitDouble(c.Value, whole, hundredths), c.Ok);
        // When the split is refused, nothing is required of the two outputs; the zeros in those
        // rows are only placeholders.
        if (c.Ok) {
            EXPECT_EQ(whole, c.Whole);
            EXPECT_EQ(hundredths, c.Hundredths);
        }
    }
}

}  // namespace
