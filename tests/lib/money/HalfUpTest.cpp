#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "lib/money/HalfUp.h"
#include "nds/nds.h"

namespace {

using nds::Direction;
using nds::Error;
using nds::Rounding;

nds::Options HalfUp(Direction direction = Direction::FromGross, int rate = 18) {
    nds::Options options;
    options.direction = direction;
    options.rate = rate;
    options.decimalSeparator = ',';
    options.rounding = Rounding::HalfUp;
    return options;
}

TEST(half_up, rounds_the_exact_decimal_value_of_the_text_halves_away_from_zero) {
    struct Case {
        std::string Text;
        const char* Entered;  // the entered amount as written back, or the message
    };
    const Case cases[] = {
        {"0,005", "0,01"},
        {"0,0049999", "0,00"},
        {"0,125", "0,13"},
        {"0,375", "0,38"},
        {"-0,125", "-0,13"},
        {"-0,001", "0,00"},  // rounds to zero, which has no sign
        {"5,999", "6,00"},
        {"99,995", "100,00"},
        {"1180,004", "1180,00"},
        {"1 180.5", "1180,50"},
        {"94754331747598,96", "94754331747598,96"},  // the binary mode gives ...,95
        {"9223372036854775807,994", "9223372036854775807,99"},
        {"1e3", "1000,00"},
        {"5e-3", "0,01"},
        {"12345e-2", "123,45"},
        {".", "0,00"},
        {"0," + std::string(100000, '0') + "9", "0,00"},
        {std::string(100000, '0') + "7,5", "7,50"},
        {"1" + std::string(5000, '0') + "e-4998", "100,00"},
        {"", "Введите число!"},
        {"1.180,50", "Неверный формат входных данных!"},
        {"1e", "1,00"},
        {"9223372036854775807,995", "Invalid floating point operation."},
        {"9223372036854775808", "Invalid floating point operation."},
        {"-1e19", "Invalid floating point operation."},
        // Beyond the range of a double, yet exact decimal has no overflow of
        // its own: all it cannot hold is 2^63 rubles...
        {"1e400", "Invalid floating point operation."},
        {"1.1e4932", "Invalid floating point operation."},
        // ...except where the calculator's reading refuses the text as beyond
        // the extended range: the same text gets the same message.
        {"2e4932", "Неверный формат входных данных!"},
        {"1e5000", "Неверный формат входных данных!"},
        {std::string(1'000'000, '9'), "Неверный формат входных данных!"},
        // Zero is zero whatever its exponent.
        {"0e20", "0,00"},
        {"0e400", "0,00"},
        {"-0e30", "0,00"},
        {"0.0e22", "0,00"},
        {"0e-4999", "0,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 40));
        const nds::Result result = nds::Calculate(c.Text, HalfUp());
        EXPECT_EQ(result.ok() ? result.gross.number : result.message, c.Entered);
    }
}

// The kopecks of an amount as one signed number.
std::int64_t Cents(const nds::MoneyAmount& amount) {
    return amount.Rubles * 100 + amount.Kopecks;
}

TEST(half_up, gross_is_net_plus_vat_and_the_vat_is_the_nearest_kopeck_at_every_rate) {
    for (const int rate : {0, 5, 7, 10, 18, 20, 22, 100}) {
        SCOPED_TRACE(rate);
        for (std::int64_t cents = 1; cents <= 1'000'000; ++cents) {
            for (const Direction direction : {Direction::FromGross, Direction::FromNet}) {
                nds::detail::VatAmounts amounts;
                ASSERT_EQ(nds::detail::CalculateHalfUp(false, static_cast<unsigned>(cents),
                                                       direction, rate, amounts),
                          Error::None);
                const std::int64_t gross = Cents(amounts.gross);
                const std::int64_t net = Cents(amounts.net);
                const std::int64_t vat = Cents(amounts.vat);
                ASSERT_EQ(gross, net + vat) << cents;
                ASSERT_EQ(direction == Direction::FromGross ? gross : net, cents);
                // The VAT in hundredths of a kopeck times (100 + r), and the
                // exact VAT in the same unit: they differ by at most half a
                // kopeck, and a half goes up.
                const std::int64_t base = direction == Direction::FromGross ? 100 + rate : 100;
                const std::int64_t exact = cents * rate;
                const std::int64_t rounded = vat * base;
                ASSERT_LE(2 * (rounded - exact), base) << cents;
                ASSERT_LT(2 * (exact - rounded), base) << cents;
            }
        }
    }
}

TEST(half_up, negative_amounts_are_the_negation_of_positive_ones) {
    for (const std::string text : {"0,09", "6,25", "1180", "123456789,87", "0,005"}) {
        for (const int rate : {0, 10, 20, 22}) {
            for (const Direction direction : {Direction::FromGross, Direction::FromNet}) {
                SCOPED_TRACE(text + " at " + std::to_string(rate));
                const nds::Result plus = nds::Calculate(text, HalfUp(direction, rate));
                const nds::Result minus = nds::Calculate("-" + text, HalfUp(direction, rate));
                ASSERT_TRUE(plus.ok() && minus.ok());
                for (const auto& [p, m] :
                     {std::pair{&plus.gross, &minus.gross}, std::pair{&plus.net, &minus.net},
                      std::pair{&plus.vat, &minus.vat}}) {
                    EXPECT_EQ(m->value.Rubles, -p->value.Rubles);
                    EXPECT_EQ(m->value.Kopecks, -p->value.Kopecks);
                }
            }
        }
    }
}

TEST(half_up, a_derived_gross_of_2_pow_63_rubles_fails_the_whole_calculation) {
    // The largest net amount whose gross at 22 % stays below 2^63 rubles, and
    // the next kopeck.
    const nds::Result below =
        nds::Calculate("7560141013815390006,55", HalfUp(Direction::FromNet, 22));
    ASSERT_TRUE(below.ok()) << below.message;
    EXPECT_EQ(below.gross.number, "9223372036854775807,99");
    const nds::Result above =
        nds::Calculate("7560141013815390006,56", HalfUp(Direction::FromNet, 22));
    EXPECT_EQ(above.error, Error::InvalidOp);
    EXPECT_TRUE(above.net.number.empty());
    // From the gross amount nothing grows.
    EXPECT_TRUE(nds::Calculate("9223372036854775807", HalfUp(Direction::FromGross, 100)).ok());
}

TEST(rounding, auto_is_the_calculator_at_18_percent_and_half_up_elsewhere) {
    struct Case {
        Rounding Chosen;
        int Rate;
        Rounding Effective;
    };
    const Case cases[] = {
        {Rounding::Auto, 18, Rounding::Calculator},
        {Rounding::Auto, 20, Rounding::HalfUp},
        {Rounding::Auto, 0, Rounding::HalfUp},
        {Rounding::Auto, 22, Rounding::HalfUp},
        {Rounding::HalfUp, 18, Rounding::HalfUp},
        {Rounding::Calculator, 20, Rounding::Calculator},
        {Rounding::Calculator, 18, Rounding::Calculator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Rate);
        EXPECT_EQ(nds::EffectiveRounding(c.Chosen, c.Rate), c.Effective);
    }
    // 0,09 at 20 %: the binary arithmetic loses a kopeck, the decimal one not.
    nds::Options options;
    options.rate = 20;
    options.decimalSeparator = ',';
    const nds::Result byDefault = nds::Calculate("0,09", options);
    EXPECT_EQ(byDefault.net.number, "0,07");
    EXPECT_EQ(byDefault.vat.number, "0,02");
    options.rounding = Rounding::Calculator;
    const nds::Result calculator = nds::Calculate("0,09", options);
    EXPECT_EQ(calculator.net.number, "0,07");
    EXPECT_EQ(calculator.vat.number, "0,01");
    // At 18 % the default is the calculator's ...,95 for this amount.
    options.rate = 18;
    options.rounding = Rounding::Auto;
    EXPECT_EQ(nds::Calculate("94754331747598,96", options).gross.number, "94754331747598,95");
}

}  // namespace
