// The calculation on amounts, CalculateFromGross and CalculateFromNet,
// against the same steps in long double on the x87 unit: the software
// extended arithmetic must give the very amounts, and fail where it failed.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "Differential.h"
#include "X87Oracle.h"
#include "lib/money/Money.h"

namespace {

using nds::Direction;
using nds::Error;
using nds::MoneyAmount;
using nds::detail::VatAmounts;
using nds::test::Describe;
using nds::test::Mismatches;
using nds::test::Scale;

Error Library(Direction direction, const MoneyAmount& entered, int rate, VatAmounts& amounts) {
    return direction == Direction::FromGross
               ? nds::detail::CalculateFromGross(entered, rate, amounts)
               : nds::detail::CalculateFromNet(entered, rate, amounts);
}

Error Oracle(Direction direction, const MoneyAmount& entered, int rate, VatAmounts& amounts) {
    return direction == Direction::FromGross
               ? nds::test::X87CalculateFromGross(entered, rate, amounts)
               : nds::test::X87CalculateFromNet(entered, rate, amounts);
}

// Compares one calculation; false once the test has reported enough.
bool Agree(Mismatches& mismatches, Direction direction, const MoneyAmount& entered, int rate) {
    VatAmounts expected;
    VatAmounts actual;
    const Error expectedError = Oracle(direction, entered, rate, expected);
    const Error actualError = Library(direction, entered, rate, actual);
    if (expectedError == actualError && (expectedError != Error::None || expected == actual)) {
        return true;
    }
    return mismatches.Add(
        std::string(direction == Direction::FromGross ? "from the gross " : "from the net ") +
        Describe(entered) + " at " + std::to_string(rate) + "%: the x87 unit gives " +
        Describe(expectedError, expected) + ", the library " + Describe(actualError, actual));
}

constexpr Direction Directions[] = {Direction::FromGross, Direction::FromNet};

// Every amount from 0,01 to 10 000,00 in both directions at every rate:
// 2 * 10^8 calculations in 16 shards, which ctest runs side by side.
constexpr std::int64_t LastCents = 1'000'000;
constexpr int EveryAmountShards = 16;

class calculation_against_x87_every_amount : public ::testing::TestWithParam<int> {};

TEST_P(calculation_against_x87_every_amount, both_directions_at_every_rate) {
    const std::int64_t shard = GetParam();
    const std::int64_t first = 1 + LastCents * shard / EveryAmountShards;
    const std::int64_t end = 1 + LastCents * (shard + 1) / EveryAmountShards;
    // Scaled down, every (Scale + 1)-th amount: a step prime to 100, so that
    // every kopeck value still comes.
    const std::int64_t step = Scale == 1 ? 1 : Scale + 1;
    Mismatches mismatches;
    for (std::int64_t cents = first; cents < end; cents += step) {
        const MoneyAmount entered{cents / 100, cents % 100};
        for (int rate = 0; rate <= 100; ++rate) {
            for (const Direction direction : Directions) {
                if (!Agree(mismatches, direction, entered, rate)) {
                    return;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(shard, calculation_against_x87_every_amount,
                         ::testing::Range(0, EveryAmountShards));

// 10^6 random amounts up to 10^18 rubles, of every order of magnitude and
// either sign, both directions, at the rates most used, the ends and one
// at random; one in sixteen is an amount put together by hand, kopecks of
// any size and sign included, up to the ends of the 64-bit range, where
// the calculation fails.
constexpr std::int64_t RandomAmounts = 1'000'000;
constexpr int RandomAmountShards = 4;

MoneyAmount RandomAmount(std::mt19937_64& random) {
    using Limits = std::numeric_limits<std::int64_t>;
    std::uniform_int_distribution<std::int64_t> any(Limits::min(), Limits::max());
    if (std::uniform_int_distribution<int>(0, 15)(random) == 0) {
        switch (std::uniform_int_distribution<int>(0, 3)(random)) {
            case 0:
                return {any(random), any(random)};
            case 1:
                return {any(random),
                        std::uniform_int_distribution<std::int64_t>(-999, 999)(random)};
            case 2:
                return {Limits::max() - std::uniform_int_distribution<std::int64_t>(0, 99)(random),
                        std::uniform_int_distribution<std::int64_t>(-99, 99)(random)};
            default:
                return {Limits::min() + std::uniform_int_distribution<std::int64_t>(0, 99)(random),
                        std::uniform_int_distribution<std::int64_t>(-99, 99)(random)};
        }
    }
    // 10^0 ... 10^18 rubles, each order of magnitude as likely.
    // 1 to 18 digits, or 10^18 itself as the last order.
    const int digits = std::uniform_int_distribution<int>(1, 19)(random);
    std::int64_t limit = 1;
    for (int i = 0; i < std::min(digits, 18); ++i) {
        limit *= 10;
    }
    limit = digits == 19 ? limit : limit - 1;
    std::int64_t rubles = std::uniform_int_distribution<std::int64_t>(0, limit)(random);
    std::int64_t kopecks = std::uniform_int_distribution<std::int64_t>(0, 99)(random);
    if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
        rubles = -rubles;
        kopecks = -kopecks;
    }
    return {rubles, kopecks};
}

class calculation_against_x87_random_amount : public ::testing::TestWithParam<int> {};

TEST_P(calculation_against_x87_random_amount, both_directions_at_several_rates) {
    std::mt19937_64 random(0xA3A0'0000u + static_cast<unsigned>(GetParam()));
    Mismatches mismatches;
    for (std::int64_t i = 0; i < RandomAmounts / RandomAmountShards / Scale; ++i) {
        const MoneyAmount entered = RandomAmount(random);
        const int randomRate = std::uniform_int_distribution<int>(1, 99)(random);
        for (const int rate : {0, 10, 18, 20, 100, randomRate}) {
            for (const Direction direction : Directions) {
                if (!Agree(mismatches, direction, entered, rate)) {
                    return;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(shard, calculation_against_x87_random_amount,
                         ::testing::Range(0, RandomAmountShards));

// The oracle holds the unit at 64 bits for its own work whatever the
// caller's control word, and puts that word back. The amount is one whose
// gross comes out a kopeck lower at 53-bit precision.
TEST(calculation_against_x87, oracle_sets_its_own_precision_and_restores_the_callers) {
    const MoneyAmount net{659'111'928'423'648, 78};
    VatAmounts atFullPrecision;
    ASSERT_EQ(nds::test::X87CalculateFromNet(net, 18, atFullPrecision), Error::None);

    std::uint16_t saved = 0;
    asm volatile("fnstcw %0" : "=m"(saved));
    const auto lowered = static_cast<std::uint16_t>((saved & ~0x0300u) | 0x0200u);
    asm volatile("fldcw %0" : : "m"(lowered) : "memory");
    VatAmounts underLowered;
    const Error error = nds::test::X87CalculateFromNet(net, 18, underLowered);
    // The gross as plain long double code computes it at the lowered
    // precision, through volatile so that the compiler cannot fold it.
    volatile double netValue = nds::detail::AmountValue(net);
    volatile auto grossValue =
        static_cast<double>(static_cast<long double>(netValue) * 118.0L / 100.0L);
    std::uint16_t after = 0;
    asm volatile("fnstcw %0" : "=m"(after));
    asm volatile("fldcw %0" : : "m"(saved) : "memory");

    EXPECT_EQ(after, lowered);
    EXPECT_EQ(error, Error::None);
    EXPECT_EQ(underLowered, atFullPrecision) << Describe(Error::None, underLowered);
    VatAmounts library;
    EXPECT_EQ(nds::detail::CalculateFromNet(net, 18, library), Error::None);
    EXPECT_EQ(atFullPrecision, library) << Describe(Error::None, atFullPrecision);
    // Else the amount would not show the precision.
    MoneyAmount lowGross;
    EXPECT_EQ(nds::detail::SplitAmount(grossValue, lowGross), Error::None);
    EXPECT_NE(lowGross, atFullPrecision.gross) << Describe(grossValue);
}

// The split and the amount's value on their own, where the calculation
// seldom takes them: doubles of every size around the kopecks and up to
// 2^63 and beyond, the halves of a kopeck, zeros, subnormals, infinities
// and NaNs; amounts put together by hand.
double RandomDouble(std::mt19937_64& random) {
    // An exponent mostly in the range of amounts, now and then any.
    const int exponent = std::uniform_int_distribution<int>(0, 7)(random) == 0
                             ? std::uniform_int_distribution<int>(0, 0x7FF)(random)
                             : std::uniform_int_distribution<int>(1023 - 20, 1023 + 64)(random);
    const std::uint64_t bits =
        (random() & 0x800F'FFFF'FFFF'FFFFu) | (static_cast<std::uint64_t>(exponent) << 52);
    return std::bit_cast<double>(bits);
}

TEST(calculation_against_x87, split_and_value_of_amounts_alone) {
    Mismatches mismatches;
    std::mt19937_64 random(0xA3A0'FFFFu);
    constexpr double Edges[] = {0.005,
                                0.015,
                                0.125,
                                -0.125,
                                0.995,
                                -0.995,
                                -0.0,
                                4.9e-324,
                                9223372036854774784.0,
                                9223372036854775808.0,
                                -9223372036854775808.0,
                                std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 1'000'000 / Scale; ++i) {
        const double value =
            i < static_cast<int>(std::size(Edges)) ? Edges[i] : RandomDouble(random);
        MoneyAmount expected;
        const bool expectedOk = nds::test::X87SplitAmount(value, expected);
        MoneyAmount actual;
        const bool actualOk = nds::detail::SplitAmount(value, actual) == Error::None;
        if ((expectedOk != actualOk || (expectedOk && expected != actual)) &&
            !mismatches.Add("split of " + Describe(value) + ": the x87 unit gives " +
                            (expectedOk ? Describe(expected) : "InvalidOp") + ", the library " +
                            (actualOk ? Describe(actual) : "InvalidOp"))) {
            return;
        }
    }
    for (int i = 0; i < 1'000'000 / Scale; ++i) {
        const MoneyAmount amount = RandomAmount(random);
        double expected = 0;
        ASSERT_TRUE(nds::test::X87AmountValue(amount, expected));
        const double actual = nds::detail::AmountValue(amount);
        if (std::bit_cast<std::uint64_t>(expected) != std::bit_cast<std::uint64_t>(actual) &&
            !mismatches.Add("value of " + Describe(amount) + ": the x87 unit gives " +
                            Describe(expected) + ", the library " + Describe(actual))) {
            return;
        }
    }
}

}  // namespace
