#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lib/money/Money.h"
#include "nds/nds.h"

namespace {

using namespace nds;
using namespace nds::detail;

// The split of a value that must split.
MoneyAmount Split(double value) {
    MoneyAmount amount;
    EXPECT_EQ(SplitAmount(value, amount), Error::None) << value;
    return amount;
}

// The texts of these tests are written with "," as the separator.
MoneyAmount Entered(const std::string& text, char separator = ',') {
    std::string normalised;
    double value = 0;
    EXPECT_EQ(ParseAmountText(text, normalised, separator, value), Error::None) << text;
    return Split(value);
}

VatAmounts FromGross(const MoneyAmount& entered, int rate = StandardVatRate) {
    VatAmounts amounts;
    EXPECT_EQ(CalculateFromGross(entered, rate, amounts), Error::None);
    return amounts;
}

VatAmounts FromNet(const MoneyAmount& entered, int rate = StandardVatRate) {
    VatAmounts amounts;
    EXPECT_EQ(CalculateFromNet(entered, rate, amounts), Error::None);
    return amounts;
}

std::string Format(const MoneyAmount& amount) {
    return FormatAmount(amount, ',');
}

TEST(amount_text, typed_texts_split_and_format) {
    struct Case {
        const char* Typed;
        MoneyAmount Amount;
        const char* Formatted;
    };
    const Case cases[] = {
        {"1180", {1180, 0}, "1180,00"},
        {"12.5", {12, 50}, "12,50"},
        {"0,01", {0, 1}, "0,01"},
        {"5,999", {6, 0}, "6,00"},
        {"99,995", {100, 0}, "100,00"},
        {"0,125", {0, 12}, "0,12"},
        {"0,375", {0, 38}, "0,38"},
        {"0,005", {0, 1}, "0,01"},
        {"5,", {5, 0}, "5,00"},
        {",5", {0, 50}, "0,50"},
        {"1e3", {1000, 0}, "1000,00"},
        {"1 180,5", {1180, 50}, "1180,50"},
        {".", {0, 0}, "0,00"},
        {"1180,004", {1180, 0}, "1180,00"},
        {"94754331747598,96", {94754331747598, 95}, "94754331747598,95"},
        {"9223372036854774784", {9223372036854774784, 0}, "9223372036854774784,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        const MoneyAmount amount = Entered(c.Typed);
        EXPECT_EQ(amount, c.Amount);
        EXPECT_EQ(Format(amount), c.Formatted);
    }
}

TEST(amount_text, normalisation_replaces_separators_and_drops_only_spaces) {
    std::string normalised;
    double value = 0;
    EXPECT_EQ(ParseAmountText(" 1 180.5 ", normalised, ',', value), Error::None);
    EXPECT_EQ(value, 1180.5);
    EXPECT_EQ(normalised, "1180,5");
    // Both separators become the decimal separator, and then two of them fail.
    EXPECT_EQ(ParseAmountText("1.180,50", normalised, ',', value), Error::BadFormat);
    EXPECT_EQ(normalised, "1,180,50");
}

TEST(amount_text, normalisation_drops_the_spaces_that_group_digits_in_documents) {
    // The no-break, narrow no-break and thin spaces go as the space does;
    // any other byte above ASCII stays and fails the text, a broken or cut
    // sequence of those spaces included.
    const struct {
        std::string_view Text;
        std::string_view Normalised;
        Error Expected;
        double Value = 0;
    } cases[] = {
        {"1\u00A0180,50", "1180,50", Error::None, 1180.5},
        {"1\u202F180,50", "1180,50", Error::None, 1180.5},
        {"1\u2009180,50", "1180,50", Error::None, 1180.5},
        {"\u00A0\u202F1\u2009000\u00A0000.5 \u00A0", "1000000,5", Error::None, 1000000.5},
        {"-\u00A01180", "-1180", Error::None, -1180},
        {"\u00A0\u2009\u202F", "", Error::Empty},
        {"1\u2007180", "1\u2007180", Error::BadFormat},  // the figure space
        {"1\u2008180", "1\u2008180", Error::BadFormat},  // the punctuation space
        {"1\u3000180", "1\u3000180", Error::BadFormat},  // the ideographic space
        {"1\t180", "1\t180", Error::BadFormat},
        {"1\xC2"
         "180",
         "1\xC2"
         "180",
         Error::BadFormat},
        {"1180\xC2", "1180\xC2", Error::BadFormat},
        {"1\xA0"
         "180",
         "1\xA0"
         "180",
         Error::BadFormat},
        {"1\xC2\xC2\xA0"
         "180",
         "1\xC2"
         "180",
         Error::BadFormat},
        {"1\xE2\x80"
         "180",
         "1\xE2\x80"
         "180",
         Error::BadFormat},
        {"1180\xE2\x80", "1180\xE2\x80", Error::BadFormat},
        {"1\xE2\xAF"
         "180",
         "1\xE2\xAF"
         "180",
         Error::BadFormat},
        {"1\x80\xAF"
         "180",
         "1\x80\xAF"
         "180",
         Error::BadFormat},
        // What remains of a sequence is not looked at again: E2 80 before a
        // dropped C2 A0 and AF after it are no space of their own.
        {"1\xE2\x80\xC2\xA0\xAF"
         "180",
         "1\xE2\x80\xAF"
         "180",
         Error::BadFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Text)));
        std::string normalised = "stale";
        double value = 0;
        EXPECT_EQ(ParseAmountText(c.Text, normalised, ',', value), c.Expected);
        EXPECT_EQ(normalised, c.Normalised);
        EXPECT_EQ(value, c.Value);
    }
}

TEST(amount_text, empty_text_fails_with_an_empty_normalised_text) {
    for (const char* text : {"", "   "}) {
        SCOPED_TRACE(std::string("'") + text + "'");
        std::string normalised = "stale";
        double value = 0;
        EXPECT_EQ(ParseAmountText(text, normalised, ',', value), Error::Empty);
        EXPECT_TRUE(normalised.empty());
    }
}

TEST(amount_text, point_separator_reads_a_comma_as_the_separator) {
    EXPECT_EQ(FormatAmount(Entered("12,5", '.'), '.'), "12.50");
}

TEST(amount_text, out_of_range_amounts_give_the_documented_errors) {
    std::string normalised;
    double value = 0;
    EXPECT_EQ(ParseAmountText("1e400", normalised, ',', value), Error::Overflow);
    // The largest double still parses; the first value that rounds past it
    // does not.
    EXPECT_EQ(ParseAmountText("1.7976931348623157e308", normalised, ',', value), Error::None);
    EXPECT_EQ(value, std::numeric_limits<double>::max());
    EXPECT_EQ(ParseAmountText("1.797693134862315808e308", normalised, ',', value), Error::Overflow);

    for (const double tooLarge :
         {9223372036854775808.0, -9223372036854775808.0, 1e300,
          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(tooLarge);
        MoneyAmount amount;
        EXPECT_EQ(SplitAmount(tooLarge, amount), Error::InvalidOp);
    }

    // The gross of the largest double is beyond a double at any rate but 0.
    double gross = 0;
    EXPECT_EQ(GrossFromNet(std::numeric_limits<double>::max(), 1, gross), Error::Overflow);
    EXPECT_EQ(GrossFromNet(-std::numeric_limits<double>::max(), 18, gross), Error::Overflow);
    EXPECT_EQ(GrossFromNet(std::numeric_limits<double>::max(), 0, gross), Error::None);
    EXPECT_EQ(gross, std::numeric_limits<double>::max());
}

TEST(split_amount, rounds_the_exact_binary_value_ties_to_even) {
    struct Case {
        double Value;
        MoneyAmount Amount;
    };
    const Case cases[] = {
        {0.0, {0, 0}},
        {-0.0, {0, 0}},
        {0.125, {0, 12}},  // exact tie, even stays
        {0.375, {0, 38}},  // exact tie, odd goes up
        {0.005, {0, 1}},   // the double lies above the half
        {0.015, {0, 1}},   // the double lies below the half
        {5.999, {6, 0}},   // 100 kopecks carry into the rubles
        {99.995, {100, 0}},
        {-5.25, {-5, -25}},
        {-5.999, {-6, 0}},  // the carry works at -100 as at 100
        {-0.125, {0, -12}},
        {9223372036854774784.0, {9223372036854774784, 0}},  // largest double below 2^63
        {-9223372036854774784.0, {-9223372036854774784, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(Split(c.Value), c.Amount);
    }
}

TEST(money, format_writes_a_sign_only_for_a_negative_amount) {
    struct Case {
        MoneyAmount Amount;
        const char* Text;
    };
    const Case cases[] = {
        {{0, 0}, "0,00"},
        {{0, 5}, "0,05"},
        {{-5, -25}, "-5,25"},
        {{0, -25}, "-0,25"},
        {{-6, 0}, "-6,00"},
        {{std::numeric_limits<std::int64_t>::min(), 0}, "-9223372036854775808,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Format(c.Amount), c.Text);
    }
    EXPECT_EQ(KopeckText(0), "00");
    EXPECT_EQ(KopeckText(5), "05");
    EXPECT_EQ(KopeckText(42), "42");
    EXPECT_EQ(KopeckText(-25), "25");
    EXPECT_EQ(KopeckText(100), "100");
    EXPECT_EQ(KopeckText(-12345), "12345");
}

TEST(amount_value, adds_the_kopecks_in_extended_precision) {
    EXPECT_EQ(AmountValue({1180, 0}), 1180.0);
    EXPECT_EQ(AmountValue({12, 35}), 12.35);
    EXPECT_EQ(AmountValue({-5, -25}), -5.25);
    EXPECT_EQ(AmountValue({0, 1}), 0.01);
}

struct CalculationCase {
    const char* Entered;
    const char* Vat;
    const char* Other;
};

TEST(money, calculation_from_gross) {
    const CalculationCase cases[] = {
        {"1180,00", "180,00", "1000,00"},
        {"100,00", "15,25", "84,75"},
        {"1,00", "0,15", "0,85"},
        {"0,00", "0,00", "0,00"},
        {"0,01", "0,00", "0,01"},
        {"0,10", "0,02", "0,08"},
        {"12,345", "1,88", "10,47"},
        {"1000000,00", "152542,37", "847457,63"},
        {"250000,50", "38135,67", "211864,83"},
        {"6,53", "1,00", "5,53"},
        {"135,70", "20,70", "115,00"},
        {"-1180", "-180,00", "-1000,00"},
    };
    for (const CalculationCase& c : cases) {
        SCOPED_TRACE(c.Entered);
        const MoneyAmount entered = Entered(c.Entered);
        const VatAmounts amounts = FromGross(entered);
        EXPECT_EQ(amounts.gross, entered);
        EXPECT_EQ(Format(amounts.vat), c.Vat);
        EXPECT_EQ(Format(amounts.net), c.Other);
    }
}

TEST(money, calculation_from_net) {
    const CalculationCase cases[] = {
        {"1000,00", "180,00", "1180,00"}, {"100,00", "18,00", "118,00"},
        {"1,00", "0,18", "1,18"},         {"0,01", "0,00", "0,01"},
        {"84,75", "15,25", "100,00"},     {"15,25", "2,75", "18,00"},
        {"5,53", "1,00", "6,53"},         {"6,25", "1,12", "7,38"},
        {"18,75", "3,38", "22,12"},       {"0", "0,00", "0,00"},
        {"-6,25", "-1,12", "-7,38"},
    };
    for (const CalculationCase& c : cases) {
        SCOPED_TRACE(c.Entered);
        const MoneyAmount entered = Entered(c.Entered);
        const VatAmounts amounts = FromNet(entered);
        EXPECT_EQ(amounts.net, entered);
        EXPECT_EQ(Format(amounts.vat), c.Vat);
        EXPECT_EQ(Format(amounts.gross), c.Other);
    }
}

TEST(calculation, gross_of_2_pow_63_from_a_smaller_net_is_an_invalid_operation) {
    // 8e18 is below 2^63, but its gross is not.
    const MoneyAmount net = Split(8e18);
    VatAmounts amounts;
    EXPECT_EQ(CalculateFromNet(net, StandardVatRate, amounts), Error::InvalidOp);
    EXPECT_EQ(CalculateFromGross(net, StandardVatRate, amounts), Error::None);
}

TEST(calculation, rate_replaces_118_and_18) {
    // At 20 %: 1200 gross holds 200 VAT; at 0 % there is no VAT.
    EXPECT_EQ(FromGross({1200, 0}, 20), (VatAmounts{{1200, 0}, {1000, 0}, {200, 0}}));
    EXPECT_EQ(FromNet({1000, 0}, 0), (VatAmounts{{1000, 0}, {1000, 0}, {0, 0}}));
    // Rate 18 is the standard calculation bit for bit.
    EXPECT_EQ(VatFromGross(100.0, 18), VatFromGross(100.0));
    // 6,25 * 118 / 100 is 7,375 exactly: no rounding to blur a wrong rate.
    double gross = 0;
    EXPECT_EQ(GrossFromNet(6.25, StandardVatRate, gross), Error::None);
    EXPECT_EQ(gross, 7.375);
}

TEST(calculation, rate_outside_0_to_100_is_refused) {
    for (const int rate : {-1, 101, -118, 1000}) {
        SCOPED_TRACE(rate);
        double gross = 0;
        VatAmounts amounts;
        EXPECT_THROW(VatFromGross(118.0, rate), std::invalid_argument);
        EXPECT_THROW(GrossFromNet(100.0, rate, gross), std::invalid_argument);
        EXPECT_THROW(CalculateFromGross({118, 0}, rate, amounts), std::invalid_argument);
        EXPECT_THROW(CalculateFromNet({100, 0}, rate, amounts), std::invalid_argument);
    }
}

}  // namespace
