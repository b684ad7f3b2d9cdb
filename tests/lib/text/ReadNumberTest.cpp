#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "lib/text/ReadNumber.h"

namespace {

// The value as a long double, which holds every extended value exactly both
// where it is the x87 format and where it is binary128.
bool TryTextToFloat(std::string_view text, char separator, long double& value) {
    nds::detail::Extended extended;
    if (!nds::detail::ReadExtended(text, separator, extended)) {
        return false;
    }
    const int exponent = (extended.Exponent == 0 ? 1 : extended.Exponent) - 16383 - 63;
    const long double magnitude =
        std::ldexp(static_cast<long double>(extended.Significand), exponent);
    value = extended.Negative ? -magnitude : magnitude;
    return true;
}

struct Accepted {
    char Separator;
    const char* Text;
    long double Value;
};

TEST(text_to_float, accepts_the_grammar) {
    const Accepted cases[] = {
        {',', "0", 0.0L},
        {',', "1180", 1180.0L},
        {',', "12,5", 12.5L},
        {'.', "12.5", 12.5L},
        {',', "  42  ", 42.0L},
        {',', "+7", 7.0L},
        {',', "-7,25", -7.25L},
        {',', ",", 0.0L},
        {'.', ".", 0.0L},
        {',', "-,", 0.0L},
        {',', "5,", 5.0L},
        {',', ",5", 0.5L},
        {',', "1E", 1.0L},
        {',', "1e+", 1.0L},
        {',', "1e3", 1000.0L},
        {',', "1E-2", 0.01L},
        {',', "2,5e+2", 250.0L},
        {',', "1e499", 1e499L},
        {',', "1e500", 1e500L},
        {',', "0,1", 0.1L},
        {',', "9223372036854775807", 9223372036854775807.0L},
        {',', "1e-4999", 0.0L},
        {',', "1e4932", 1e4932L},
        {',', "000000000000000000000000000001", 1.0L},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " with separator " + c.Separator);
        long double value = -1;
        ASSERT_TRUE(TryTextToFloat(c.Text, c.Separator, value));
        EXPECT_EQ(value, c.Value);
    }
}

TEST(text_to_float, rounds_to_nearest_extended) {
    long double value = 0;
    // 2^64 + 1 lies between two extended values; the nearest is 2^64.
    ASSERT_TRUE(TryTextToFloat("18446744073709551617", '.', value));
    EXPECT_EQ(value, 18446744073709551616.0L);
    // 0.1 is not a double-rounded value: its extended is closer than its double.
    ASSERT_TRUE(TryTextToFloat("0.1", '.', value));
    EXPECT_NE(value, static_cast<long double>(0.1));
    EXPECT_EQ(value, 0.1L);
}

TEST(text_to_float, rejects_what_the_grammar_does_not_allow) {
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
        long double value = 123;
        EXPECT_FALSE(TryTextToFloat(c.Text, c.Separator, value));
        EXPECT_EQ(value, 123);
    }
}

TEST(text_to_float, magnitude_is_judged_by_the_first_significant_digit) {
    long double value = 1;
    // Leading zeros do not count toward the order of magnitude...
    ASSERT_TRUE(TryTextToFloat(std::string(6000, '0') + "1", ',', value));
    EXPECT_EQ(value, 1.0L);
    // ...nor do the zeros that a negative exponent shifts in.
    ASSERT_TRUE(TryTextToFloat("1" + std::string(6000, '0') + "e-4999", ',', value));
    EXPECT_EQ(value, 1e1001L);
    // Megabytes of digits overflow the extended range; as many fraction
    // zeros before a digit underflow to zero.
    EXPECT_FALSE(TryTextToFloat(std::string(5'000'000, '7'), ',', value));
    ASSERT_TRUE(TryTextToFloat("-," + std::string(5'000'000, '0') + "1", ',', value));
    EXPECT_EQ(value, 0.0L);
    EXPECT_TRUE(std::signbit(value));
    // Near the edges the conversion itself decides.
    ASSERT_TRUE(TryTextToFloat("11" + std::string(4931, '0'), ',', value));
    EXPECT_EQ(value, 1.1e4932L);
    EXPECT_FALSE(TryTextToFloat("12" + std::string(4931, '0'), ',', value));
    ASSERT_TRUE(TryTextToFloat("0," + std::string(4949, '0') + "4", ',', value));
    EXPECT_GT(value, 0.0L);
}

TEST(text_to_float, nul_byte_is_not_the_end_of_the_text) {
    long double value = 0;
    EXPECT_FALSE(TryTextToFloat(std::string("5\0"
                                            "5",
                                            3),
                                ',', value));
}

}  // namespace
