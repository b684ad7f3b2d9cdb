/*
 * Walks a range of amounts kopeck by kopeck through the calculator arithmetic at the standard rate
 * and checks the results in integers. FromCents builds the input, Calculated runs it in one
 * direction, and Cents turns the results back into whole kopecks, so sums compare exactly. From
 * gross the parts must add up; from net the test pins down which amounts do not.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "lib/money/Money.h"
#include "nds/nds.h"

// Every amount from 0,01 to 10 000,00, in both directions.
namespace {

using nds::MoneyAmount;

constexpr std::int64_t LastCents = 1'000'000;

std::int64_t Cents(const MoneyAmount& amount) {
    return amount.Rubles * 100 + amount.Kopecks;
}

MoneyAmount FromCents(std::int64_t cents) {
    return {cents / 100, cents % 100};
}

// The calculation at the standard rate, which must succeed for these amounts.
nds::detail::VatAmounts Calculated(nds::Direction direction, std::int64_t cents) {
    nds::detail::VatAmounts amounts;
    const nds::Error error =
        direction == nds::Direction::FromGross
            ? nds::detail::CalculateFromGross(FromCents(cents), nds::StandardVatRate, amounts)
            : nds::detail::CalculateFromNet(FromCents(cents), nds::StandardVatRate, amounts);
    // ASSERT cannot be used here, as it returns without a value.
    EXPECT_EQ(error, nds::Error::None) << cents;
    return amounts;
}

TEST(calculation_property, from_gross_the_three_amounts_always_add_up) {
    for (std::int64_t cents = 1; cents <= LastCents; ++cents) {
        const auto [gross, net, vat] = Calculated(nds::Direction::FromGross, cents);
        ASSERT_EQ(Cents(gross), cents);
        ASSERT_EQ(Cents(vat) + Cents(net), cents) << cents;
        ASSERT_GE(Cents(vat), 0);
        // A full 100 kopecks must have been carried into the rubles.
        ASSERT_LT(vat.Kopecks, 100);
        ASSERT_LT(net.Kopecks, 100);
    }
}

TEST(calculation_property, from_net_only_odd_multiples_of_6_25_fail_to_add_up) {
    std::vector<std::int64_t> notAddingUp;
    int halfKopeckGross = 0;
    int roundedUp = 0;
    for (std::int64_t cents = 1; cents <= LastCents; ++cents) {
        const auto [gross, net, vat] = Calculated(nds::Direction::FromNet, cents);
        ASSERT_EQ(Cents(net), cents);
        // At 6,25 the VAT is 1,125 and the gross 7,375, both exact halves that go to the even
        // kopeck: 1,12 and 7,38. But 6,25 + 1,12 is 7,37.
        if (Cents(gross) != Cents(vat) + cents) {
            notAddingUp.push_back(cents);
        }
        // The exact gross in hundredths of a kopeck is cents * 118.
        const std::int64_t exactGross = cents * 118;
        // A remainder of 50 is half a kopeck. It occurs when cents is 25 past a multiple of 50, as
        // in 25 * 118 = 2950.
        if (exactGross % 100 == 50) {
            ++halfKopeckGross;
            const std::int64_t below = exactGross / 100;
            ASSERT_TRUE(Cents(gross) == below || Cents(gross) == below + 1) << cents;
            roundedUp += Cents(gross) == below + 1;
        } else {
            // Away from a half the nearest kopeck is unambiguous.
            ASSERT_EQ(Cents(gross), (exactGross + 50) / 100) << cents;
        }
    }
    // The range holds 1 000 000 / 625 = 1600 multiples of 6,25, half of them odd.
    ASSERT_EQ(notAddingUp.size(), 800u);
    for (const std::int64_t cents : notAddingUp) {
        ASSERT_EQ(cents % 625, 0) << cents;
        ASSERT_EQ(cents / 625 % 2, 1) << cents;
    }
    EXPECT_EQ(halfKopeckGross, 20000);
    EXPECT_EQ(roundedUp, 10000);
}

}  // namespace
