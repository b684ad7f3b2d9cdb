// The reading of texts against MPFR, a second and independent correctly
// rounded reading: 64-bit precision in the exponent range of the extended
// format, rounded to nearest and then to its subnormals. No x87 unit is
// needed, so these run wherever MPFR is installed.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include <mpfr.h>

#include "Differential.h"
#include "TestTexts.h"
#include "lib/text/ReadNumber.h"

namespace {

using nds::detail::Extended;
using nds::test::Describe;
using nds::test::Quoted;
using nds::test::Scale;

constexpr int ExtendedBias = 16383;

// MPFR's exponents of x = 0.1b... * 2^e: the largest extended value lies
// below 2^16384, the smallest subnormal is 2^-16445 = 0.1b * 2^-16444.
constexpr mpfr_exp_t ExtendedEmax = 16384;
constexpr mpfr_exp_t ExtendedEmin = -16444;

class ExtendedExponentRange {
public:
    ExtendedExponentRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(ExtendedEmin);
        mpfr_set_emax(ExtendedEmax);
    }
    ~ExtendedExponentRange() {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    ExtendedExponentRange(const ExtendedExponentRange&) = delete;
    ExtendedExponentRange& operator=(const ExtendedExponentRange&) = delete;

private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
};

class Mpfr {
public:
    Mpfr() { mpfr_init2(value_, 64); }
    ~Mpfr() { mpfr_clear(value_); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

// The text read by MPFR as an extended value, the grammar being the
// library's (whose scanner the x87 comparison checks); false when it is no
// number or beyond the range.
bool MpfrReadExtended(std::string_view text, char separator, Extended& value) {
    nds::detail::NumberParts parts;
    if (!nds::detail::ScanNumber(text, separator, parts)) {
        return false;
    }
    std::string canonical = parts.Negative ? "-" : "";
    canonical.append(parts.IntDigits.empty() ? std::string_view("0") : parts.IntDigits);
    if (!parts.FracDigits.empty()) {
        canonical.append(".").append(parts.FracDigits);
    }
    canonical.append("e").append(std::to_string(parts.Exponent));

    const ExtendedExponentRange range;
    Mpfr read;
    char* end = nullptr;
    int ternary = mpfr_strtofr(read.get(), canonical.c_str(), &end, 10, MPFR_RNDN);
    EXPECT_EQ(end, canonical.c_str() + canonical.size()) << canonical;
    ternary = mpfr_subnormalize(read.get(), ternary, MPFR_RNDN);
    static_cast<void>(ternary);
    if (mpfr_inf_p(read.get()) != 0) {
        return false;
    }
    value = Extended{0, 0, mpfr_signbit(read.get()) != 0};
    if (mpfr_zero_p(read.get()) != 0) {
        return true;
    }
    // read = 0.1b... * 2^e: the significand is read * 2^(64 - e), an
    // integer of 64 bits with its top bit set.
    const mpfr_exp_t exponent = mpfr_get_exp(read.get());
    Mpfr scaled;
    mpfr_mul_2si(scaled.get(), read.get(), 64 - exponent, MPFR_RNDN);
    mpfr_abs(scaled.get(), scaled.get(), MPFR_RNDN);
    const auto significand = static_cast<std::uint64_t>(mpfr_get_uj(scaled.get(), MPFR_RNDN));
    const std::int64_t biased = exponent - 1 + ExtendedBias;
    if (biased >= 1) {
        value.Significand = significand;
        value.Exponent = static_cast<std::uint16_t>(biased);
        return true;
    }
    // A subnormal: the subnormalised value has no bits below 2^-16445.
    const int shift = static_cast<int>(1 - biased);
    EXPECT_LT(shift, 64) << canonical;
    EXPECT_EQ(significand & ((std::uint64_t{1} << shift) - 1), 0u) << canonical;
    value.Significand = significand >> shift;
    return true;
}

struct Comparison {
    // False once the test has reported enough.
    bool Text(std::string_view text, char separator) {
        Extended expected;
        Extended actual;
        const bool expectedRead = MpfrReadExtended(text, separator, expected);
        const bool actualRead = nds::detail::ReadExtended(text, separator, actual);
        if (expectedRead == actualRead && (!expectedRead || expected == actual)) {
            return true;
        }
        return mismatches.Add("reading " + Quoted(text) + " with separator " + separator +
                              ": MPFR gives " + (expectedRead ? Describe(expected) : "no number") +
                              ", the library " + (actualRead ? Describe(actual) : "no number"));
    }

    nds::test::Mismatches mismatches;
};

char RandomSeparator(std::mt19937_64& random) {
    return (random() & 1u) != 0 ? ',' : '.';
}

// The texts are what they claim: a midpoint's decimal is exactly
// (2s + 1) * 2^(b - 1), and its neighbours are not, whatever the layout.
TEST(read_against_mpfr, midpoint_texts_are_exact_halves) {
    struct Case {
        std::uint64_t Significand;
        std::int64_t Exponent2;
    };
    const Case cases[] = {{1, 0},
                          {0x8000'0000'0000'0000u, -63},
                          {0xFFFF'FFFF'FFFF'FFFFu, 16320},
                          {0, -16445},
                          {0x7FFF'FFFF'FFFF'FFFFu, -16445},
                          {0x1F'FFFF'FFFF'FFFFu, 971},
                          {0x12'3456'789A'BCDEu, -40}};
    std::mt19937_64 random(0x3FF7'FFFFu);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Significand) + " * 2^" + std::to_string(c.Exponent2));
        Mpfr exact;
        mpfr_set_prec(exact.get(), 66);
        mpfr_set_uj(exact.get(), c.Significand, MPFR_RNDN);
        mpfr_mul_2ui(exact.get(), exact.get(), 1, MPFR_RNDN);
        mpfr_add_ui(exact.get(), exact.get(), 1, MPFR_RNDN);
        mpfr_mul_2si(exact.get(), exact.get(), static_cast<long>(c.Exponent2 - 1), MPFR_RNDN);
        const nds::test::Decimal midpoint = nds::test::Midpoint(c.Significand, c.Exponent2);
        for (const nds::test::Decimal& decimal :
             {midpoint, nds::test::NextUp(midpoint), nds::test::NextDown(midpoint)}) {
            const std::string text = nds::test::WriteDecimal(decimal, false, '.', random);
            nds::detail::NumberParts parts;
            ASSERT_TRUE(nds::detail::ScanNumber(text, '.', parts)) << Quoted(text);
            const std::string canonical =
                std::string(parts.IntDigits.empty() ? "0" : "") + std::string(parts.IntDigits) +
                "." + std::string(parts.FracDigits) + "0e" + std::to_string(parts.Exponent);
            Mpfr read;
            mpfr_set_prec(read.get(), 66);
            const int ternary = mpfr_strtofr(read.get(), canonical.c_str(), nullptr, 10, MPFR_RNDN);
            if (decimal.Digits == midpoint.Digits && decimal.Power == midpoint.Power) {
                EXPECT_EQ(ternary, 0) << Quoted(text);
                EXPECT_EQ(mpfr_equal_p(read.get(), exact.get()), 1) << Quoted(text);
            } else {
                EXPECT_TRUE(ternary != 0 || mpfr_equal_p(read.get(), exact.get()) == 0)
                    << Quoted(text);
            }
        }
    }
}

TEST(read_against_mpfr, edge_texts_read_alike) {
    std::mt19937_64 random(0x3FF7'0000u);
    Comparison comparison;
    for (const nds::test::Decimal& decimal : nds::test::EdgeDecimals()) {
        for (int layout = 0; layout < 4; ++layout) {
            const char separator = RandomSeparator(random);
            if (!comparison.Text(
                    nds::test::WriteDecimal(decimal, layout % 2 != 0, separator, random),
                    separator)) {
                return;
            }
        }
    }
}

// The random midpoints of 4 000 extended values and as many doubles with
// their neighbours, and 2 * 10^5 random texts.
TEST(read_against_mpfr, halfway_and_random_texts_read_alike) {
    std::mt19937_64 random(0x3FF7'0001u);
    Comparison comparison;
    for (const nds::test::Decimal& decimal :
         nds::test::RandomHardDecimals(static_cast<int>(4'000 / Scale), random)) {
        const char separator = RandomSeparator(random);
        if (!comparison.Text(
                nds::test::WriteDecimal(decimal, (random() & 1u) != 0, separator, random),
                separator)) {
            return;
        }
    }
    for (std::int64_t i = 0; i < 200'000 / Scale; ++i) {
        const char separator = RandomSeparator(random);
        if (!comparison.Text(nds::test::RandomText(random, separator), separator)) {
            return;
        }
    }
}

}  // namespace
