// The reading of amount texts: the grammar, and the nearest extended value
// with ties to even. Expectations are the fields of the x87 layout, exact on
// every processor: a long double literal such as 0.1L is another number
// where long double is binary128. The inexact ones are what the x87 unit's
// own correctly rounded reading gives; the texts at the halfway points are
// exact decimal expansions, built here by decimal multiplication alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extended/ExtendedFields.h"
#include "lib/text/ReadNumber.h"

namespace {

using nds::detail::Extended;
using nds::test::Exact;
using nds::test::Largest;
using nds::test::NegativeZero;
using nds::test::One;
using nds::test::PositiveZero;
using nds::test::SmallestNormal;
using nds::test::SmallestSubnormal;

std::optional<Extended> Read(std::string_view text, char separator = ',') {
    Extended value{0x0123456789ABCDEF, 0x1234, true};
    const Extended untouched = value;
    if (!nds::detail::ReadExtended(text, separator, value)) {
        // A refused text leaves the value alone.
        EXPECT_EQ(value, untouched);
        return std::nullopt;
    }
    return value;
}

// A non-negative integer in decimal, built by multiplications, for the
// exact expansions of binary values.
class DecimalInteger {
public:
    explicit DecimalInteger(std::uint64_t value) {
        for (; value != 0; value /= Base) {
            limbs_.push_back(static_cast<std::uint32_t>(value % Base));
        }
    }

    DecimalInteger& MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product % Base);
            carry = product / Base;
        }
        for (; carry != 0; carry /= Base) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % Base));
        }
        return *this;
    }

    // Multiplies by 2^count or 5^count, 13 factors at a time (5^13 and 2^13
    // stay below 2^32).
    DecimalInteger& MultiplyByPower(std::uint32_t base, int count) {
        for (; count > 0; count -= 13) {
            std::uint32_t factor = 1;
            for (int i = 0; i < std::min(count, 13); ++i) {
                factor *= base;
            }
            MultiplyAdd(factor, 0);
        }
        return *this;
    }

    std::string Digits() const {
        if (limbs_.empty()) {
            return "0";
        }
        std::string digits = std::to_string(limbs_.back());
        for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
            const std::string part = std::to_string(*limb);
            digits.append(9 - part.size(), '0').append(part);
        }
        return digits;
    }

private:
    static constexpr std::uint64_t Base = 1'000'000'000;
    std::vector<std::uint32_t> limbs_;  // least significant first
};

// The exact decimal text of magnitude * 2^exponent2, written without an
// exponent (the grammar's exponent stops at 4999, the expansions need more):
// the digits of magnitude * 2^exponent2 or of magnitude * 5^-exponent2 with
// -exponent2 of them after the separator.
std::string ExactText(DecimalInteger magnitude, int exponent2) {
    if (exponent2 >= 0) {
        return magnitude.MultiplyByPower(2, exponent2).Digits();
    }
    std::string digits = magnitude.MultiplyByPower(5, -exponent2).Digits();
    const auto decimals = static_cast<std::size_t>(-exponent2);
    if (digits.size() <= decimals) {
        return "0," + std::string(decimals - digits.size(), '0') + digits;
    }
    return digits.insert(digits.size() - decimals, ",");
}

std::string ExactText(std::uint64_t magnitude, int exponent2) {
    return ExactText(DecimalInteger(magnitude), exponent2);
}

// 2^64 + 2k + 1 as a decimal integer: an odd number of 65 bits, halfway
// between two extended values.
DecimalInteger Odd65Bits(std::uint64_t k) {
    return DecimalInteger(std::uint64_t{1} << 63 | k).MultiplyAdd(2, 1);
}

// A text for a failure report: a long one by its length, its start and its
// end.
std::string Shown(const std::string& text) {
    if (text.size() <= 80) {
        return "'" + text + "'";
    }
    return std::to_string(text.size()) + " characters '" + text.substr(0, 30) + "..." +
           text.substr(text.size() - 30) + "'";
}

struct Accepted {
    char Separator;
    std::string Text;
    Extended Expected;
};

void ExpectAll(const std::vector<Accepted>& cases) {
    for (const Accepted& c : cases) {
        SCOPED_TRACE(Shown(c.Text) + " with separator " + c.Separator);
        const std::optional<Extended> value = Read(c.Text, c.Separator);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.Expected);
    }
}

// Texts that lie beyond the extended range and are refused.
void ExpectRefused(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        SCOPED_TRACE(Shown(text));
        EXPECT_FALSE(Read(text).has_value());
    }
}

TEST(read_number, accepts_the_grammar) {
    ExpectAll({
        {',', "0", PositiveZero},
        {',', "1180", Exact(1180)},
        {',', "12,5", Exact(25, -1)},
        {'.', "12.5", Exact(25, -1)},
        {',', "  42  ", Exact(42)},
        {',', "+7", Exact(7)},
        {',', "-7,25", Exact(29, -2, true)},
        {',', ",", PositiveZero},
        {'.', ".", PositiveZero},
        {',', "-,", NegativeZero},
        {',', "-0", NegativeZero},
        {',', "5,", Exact(5)},
        {',', ",5", Exact(1, -1)},
        {',', "1E", One},
        {',', "1e+", One},
        {',', "1e3", Exact(1000)},
        {',', "1E-2", {0xA3D70A3D70A3D70A, 0x3FF8}},
        {',', "2,5e+2", Exact(250)},
        {',', "1e499", {0xC7C265EA160544AC, 0x4678}},
        {',', "1e500", {0xF9B2FF649B8695D7, 0x467B}},
        // Read once, to the nearest extended value, not through a double
        // (whose 0.1 is {0xCCCCCCCCCCCCD000, 0x3FFB}).
        {',', "0,1", {0xCCCCCCCCCCCCCCCD, 0x3FFB}},
        {',', "9223372036854775807", Exact(0x7FFFFFFFFFFFFFFF)},
        {',', "1e-4999", PositiveZero},
        {',', "-1e-4999", NegativeZero},
        {',', "1e4932", {0xD72CB2A95C7EF6CD, 0x7FFE}},
        {',', "000000000000000000000000000001", One},
        {',', "1e0000000000000000000003", Exact(1000)},
    });
}

TEST(read_number, rejects_what_the_grammar_does_not_allow) {
    struct Rejected {
        char Separator;
        const char* Text;
    };
    const Rejected cases[] = {
        {',', ""},      {',', "   "},    {',', "+"},      {',', "-"},         {',', "E5"},
        {',', "e"},     {',', "- 5"},    {',', "5 5"},    {',', "12.5"},      {'.', "12,5"},
        {',', "1,2,3"}, {',', "1e5000"}, {',', "1e4933"}, {',', "inf"},       {',', "nan"},
        {',', "INF"},   {',', "0x10"},   {',', "\t5"},    {',', "5\t"},       {',', "1e+-2"},
        {',', "++1"},   {',', "1e2.5"},  {',', "５"},     {',', "1\xC2\xA0"}, {',', "1 e2"},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(std::string("'") + c.Text + "' with separator " + c.Separator);
        EXPECT_FALSE(Read(c.Text, c.Separator).has_value());
    }
}

TEST(read_number, scans_the_parts_of_a_number) {
    const struct {
        const char* Text;
        bool Negative;
        const char* IntDigits;
        const char* FracDigits;
        int Exponent;
    } cases[] = {
        {"  -12,50e-3 ", true, "12", "50", -3},
        {"+,5", false, "", "5", 0},
        {"7,", false, "7", "", 0},
        {"1e4999", false, "1", "", 4999},
        {"1e-4999", false, "1", "", -4999},
        {"1e00000000000000000000499", false, "1", "", 499},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        nds::detail::NumberParts parts;
        ASSERT_TRUE(nds::detail::ScanNumber(c.Text, ',', parts));
        EXPECT_EQ(parts.Negative, c.Negative);
        EXPECT_EQ(parts.IntDigits, c.IntDigits);
        EXPECT_EQ(parts.FracDigits, c.FracDigits);
        EXPECT_EQ(parts.Exponent, c.Exponent);
    }
    // An exponent digit beyond the fourth that would pass 4999 is left in
    // the text, which fails it.
    nds::detail::NumberParts parts;
    EXPECT_FALSE(nds::detail::ScanNumber("1e50000", ',', parts));
    EXPECT_FALSE(nds::detail::ScanNumber("1e049999", ',', parts));
}

TEST(read_number, rounds_halfway_texts_to_the_even_significand) {
    ExpectAll({
        // 2^64 + 1 lies halfway between 2^64 and 2^64 + 2: to the even 2^64.
        {',', "18446744073709551617", Exact(1, 64)},
        {',', "18446744073709551618", Exact(0x8000000000000001, 1)},
        // 2^64 + 3 lies halfway between 2^64 + 2 and 2^64 + 4: up to the even one.
        {',', "18446744073709551619", Exact(0x8000000000000002, 1)},
        {',', "-18446744073709551619", Exact(0x8000000000000002, 1, true)},
        // The same through the fast reading, 19 digits times 10: 2^65 + 18
        // lies halfway between 2^65 + 16 and 2^65 + 20 and goes down to the
        // even one, 2^65 + 38 up to 2^65 + 40.
        {',', "3689348814741910325e1", Exact(0x8000000000000004, 2)},
        {',', "3689348814741910327e1", Exact(0x800000000000000A, 2)},
        // 1 + 2^-64 and 1 + 3 * 2^-64, in decimals.
        {',', ExactText(Odd65Bits(0), -64), One},
        {',', ExactText(Odd65Bits(1), -64), Exact(0x8000000000000002, -63)},
        // The largest subnormal and a half: up to the smallest normal value.
        {',', ExactText(0xFFFFFFFFFFFFFFFF, -16446), SmallestNormal},
    });
}

TEST(read_number, fast_reading_ends_at_19_digits_and_a_power_of_27) {
    // Each pair either side of a limit of the fast reading: 19 significant
    // digits, a power of ten from -27 to 27. Trailing zeros are not
    // significant digits.
    ExpectAll({
        {',', "9999999999999999999", Exact(9999999999999999999u)},
        {',', "99999999999999999999", {0xAD78EBC5AC620000, 0x4041}},
        {',', "18446744073709551615", Exact(0xFFFFFFFFFFFFFFFF)},
        {',', "12345678901234567891", {0xAB54A98CEB1F0AD3, 0x403E}},
        {',', "1234567890,123456789", {0x932C05A43F35BA6E, 0x401D}},
        {',', "10000000000000000000000", Exact(2384185791015625, 22)},
        {',', "1e27", {0xCECB8F27F4200F3A, 0x4058}},
        {',', "1000000000000000000000000000", {0xCECB8F27F4200F3A, 0x4058}},
        {',', "1e28", {0x813F3978F8940984, 0x405C}},
        {',', "1e-27", {0x9E74D1B791E07E48, 0x3FA5}},
        {',', "0,000000000000000000000000001", {0x9E74D1B791E07E48, 0x3FA5}},
        {',', "1e-28", {0xFD87B5F28300CA0E, 0x3FA1}},
        {',', "9999999999999999999e27", {0xE0352F62A19E306D, 0x4097}},
        {',', "9999999999999999999e28", {0x8C213D9DA502DE44, 0x409B}},
        {',', "9999999999999999999e-27", {0xABCC77118461CEFC, 0x3FE4}},
        {',', "9999999999999999999e-28", {0x89705F4136B4A596, 0x3FE1}},
    });
}

TEST(read_number, extremes_of_the_extended_range) {
    // Half of the smallest subnormal, 2^-16446, has 11 495 significant
    // digits; it goes to the even 0.
    const std::string half = ExactText(1, -16446);
    ExpectAll({
        {',', "1,18973149535723176502e4932", Largest},
        {',', "1,18973149535723176505e4932", Largest},
        {',', "3,6451995318824746025e-4951", SmallestSubnormal},
        {',', "4e-4950", {11, 0}},
        {',', "2e-4951", SmallestSubnormal},
        {',', "1e-4951", PositiveZero},
        {',', "1,8225997659412373012e-4951", PositiveZero},
        {',', "1,8225997659412373013e-4951", SmallestSubnormal},
        {',', half, PositiveZero},
        {',', "-" + half, NegativeZero},
        {',', half + "1", SmallestSubnormal},
        // Beyond the 11 600th significant digit, where the reading stops
        // looking at the digits themselves.
        {',', half + std::string(200, '0') + "1", SmallestSubnormal},
        {',', half.substr(0, half.size() - 1) + "4" + std::string(200, '9'), PositiveZero},
        // 1.5 and 2.5 units of the smallest subnormal: both to the even 2.
        {',', ExactText(3, -16446), {2, 0}},
        {',', ExactText(5, -16446), {2, 0}},
    });
    // Halfway between the largest value and 2^16384 rounds to the even
    // significand, beyond the range.
    std::string aboveLargest =
        ExactText(DecimalInteger(0xFFFFFFFFFFFFFFFF).MultiplyAdd(2, 1), 16319);
    ExpectRefused({aboveLargest, "1,18973149535723176506e4932", "1,2e4932", "-1,2e4932"});
    aboveLargest.back() = static_cast<char>(aboveLargest.back() - 1);  // it ends in 2, 4, 6 or 8
    ExpectAll({{',', aboveLargest, Largest}});
}

TEST(read_number, magnitude_is_judged_by_the_first_significant_digit) {
    ExpectAll({
        // Leading zeros do not count toward the order of magnitude...
        {',', std::string(6000, '0') + "1", One},
        // ...nor do the zeros that a negative exponent shifts in.
        {',', "1" + std::string(6000, '0') + "e-4999", {0x98388F3C2A468B83, 0x4CFC}},
        // As many fraction zeros before a digit as a pasted text can have
        // underflow to zero.
        {',', "-," + std::string(5'000'000, '0') + "1", NegativeZero},
        // Near the edges the conversion itself decides.
        {',', "11" + std::string(4931, '0'), {0xECB12AED7F5875E1, 0x7FFE}},
        {',', "0," + std::string(4949, '0') + "4", {11, 0}},
    });
    // Megabytes of digits overflow the extended range.
    ExpectRefused({std::string(5'000'000, '7'), "12" + std::string(4931, '0')});
}

TEST(read_number, a_mebibyte_of_digits_is_read_to_the_nearest_value) {
    constexpr std::size_t Mebibyte = 1 << 20;
    const std::string tie = ExactText(Odd65Bits(0), -64);  // 1 + 2^-64
    ExpectAll({
        {',', "0," + std::string(Mebibyte, '3'), {0xAAAAAAAAAAAAAAAB, 0x3FFD}},
        {',', "0," + std::string(Mebibyte, '9'), One},
        {',', tie + std::string(Mebibyte, '0'), One},
        {',', tie + std::string(Mebibyte, '0') + "1", Exact(0x8000000000000001, -63)},
        {',', std::string(Mebibyte, '0') + "1" + std::string(4000, '0') + "e-4000", One},
    });
    ExpectRefused({"1" + std::string(Mebibyte, '0') + ",", std::string(Mebibyte, '1')});
}

// The runs of digits and of zeros are measured eight bytes at a time: each
// length around a multiple of eight, and the bytes next to the digits (":"
// and "/" border them in ASCII, B5 has a digit's low nibble) inside a word.
TEST(read_number, runs_of_digits_and_zeros_end_where_they_end) {
    for (std::size_t n = 0; n <= 33; ++n) {
        SCOPED_TRACE(n);
        const std::string zeros(n, '0');
        const std::string fives(n, '5');
        const std::string shift = std::to_string(n);
        ExpectAll({
            {',', zeros + "1", One},
            {',', "1" + zeros + "e-" + shift, One},
            {',', "1," + zeros, One},
            {',', zeros + "," + zeros + "1e" + std::to_string(n + 1), One},
            {',', "1" + zeros + "," + zeros + "e-" + shift, One},
        });
        for (const char* border : {":", "/", "\xB5"}) {
            for (const std::string& text :
                 {fives + border + "55555555", "5," + fives + border + "55555555",
                  zeros + border + "00000000", "0," + zeros + border + "00000000"}) {
                SCOPED_TRACE(Shown(text));
                EXPECT_FALSE(Read(text).has_value());
                nds::detail::NumberParts parts;
                EXPECT_FALSE(nds::detail::ScanNumber(text, ',', parts));
            }
        }
        EXPECT_EQ(nds::detail::LeadingZeros(zeros + "1" + zeros), n);
        EXPECT_EQ(nds::detail::LeadingZeros(zeros), n);
    }
}

TEST(read_number, nul_byte_is_not_the_end_of_the_text) {
    EXPECT_FALSE(Read(std::string("5\0"
                                  "5",
                                  3))
                     .has_value());
}

}  // namespace
