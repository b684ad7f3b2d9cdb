// The reading of amount texts, ReadExtended and the store to double, and
// the whole nds::Calculate of the texts that are amounts, against the x87
// unit and the C library's strtold_l, with which the calculator read texts
// before its software arithmetic: the same extended value bit for bit, the
// same double, the same amounts or the same error.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "Differential.h"
#include "TestTexts.h"
#include "X87Oracle.h"
#include "lib/money/Money.h"
#include "lib/text/ReadNumber.h"
#include "nds/nds.h"

namespace {

using nds::detail::Extended;
using nds::test::Describe;
using nds::test::Quoted;
using nds::test::Scale;

struct Reading {
    bool Read = false;
    Extended Value;
    bool Stored = false;
    double Double = 0;

    friend bool operator==(const Reading& a, const Reading& b) {
        if (a.Read != b.Read || (a.Read && (a.Value != b.Value || a.Stored != b.Stored))) {
            return false;
        }
        return !a.Stored ||
               std::bit_cast<std::uint64_t>(a.Double) == std::bit_cast<std::uint64_t>(b.Double);
    }
};

std::string Describe(const Reading& reading) {
    if (!reading.Read) {
        return "no number";
    }
    return Describe(reading.Value) + ", " +
           (reading.Stored ? "stored " + Describe(reading.Double) : "beyond a double");
}

// Compares the readings of texts and the calculations of those that are
// amounts, at a random rate in a random direction.
class Comparison {
public:
    // False once the test has reported enough.
    bool Text(std::string_view text, char separator, std::mt19937_64& random) {
        Reading expected;
        expected.Read = nds::test::X87ReadExtended(text, separator, expected.Value);
        if (expected.Read) {
            expected.Stored = nds::test::X87StoreDouble(expected.Value, expected.Double);
        }
        Reading actual;
        actual.Read = nds::detail::ReadExtended(text, separator, actual.Value);
        if (actual.Read) {
            actual.Stored = nds::detail::TryStoreDouble(actual.Value, actual.Double);
        }
        if (!(expected == actual) &&
            !mismatches_.Add("reading " + Quoted(text) + " with separator " + separator +
                             ": the x87 unit gives " + Describe(expected) + ", the library " +
                             Describe(actual))) {
            return false;
        }
        // The amounts, and the texts that are no number, whose errors
        // Calculate must report alike; not those beyond the amounts, nor
        // the tiny values of long texts, whose reading has been compared
        // and whose calculation is that of 0.
        const bool amount = expected.Stored && std::fabs(expected.Double) < 0x1p63;
        if ((amount && text.size() <= 1000) || !expected.Read) {
            return Calculation(text, separator, random);
        }
        return true;
    }

    int Calculations() const { return calculations_; }

private:
    bool Calculation(std::string_view text, char separator, std::mt19937_64& random) {
        ++calculations_;
        nds::Options options;
        options.direction =
            (random() & 1u) != 0 ? nds::Direction::FromNet : nds::Direction::FromGross;
        options.rate = std::uniform_int_distribution<int>(0, 100)(random);
        options.decimalSeparator = separator;
        options.rounding = nds::Rounding::Calculator;
        nds::Calculate(text, options, result_);
        nds::detail::VatAmounts expected;
        const nds::Error expectedError =
            nds::test::X87Calculate(text, separator, options.direction, options.rate, expected);
        const nds::detail::VatAmounts actual{result_.gross.value, result_.net.value,
                                             result_.vat.value};
        if (expectedError == result_.error &&
            (expectedError != nds::Error::None || expected == actual)) {
            return true;
        }
        return mismatches_.Add(
            "calculating " + Quoted(text) + " with separator " + separator +
            (options.direction == nds::Direction::FromNet ? " from the net" : " from the gross") +
            " at " + std::to_string(options.rate) + "%: the x87 unit gives " +
            Describe(expectedError, expected) + ", the library " + Describe(result_.error, actual));
    }

    nds::test::Mismatches mismatches_;
    nds::Result result_;
    int calculations_ = 0;
};

char RandomSeparator(std::mt19937_64& random) {
    return (random() & 1u) != 0 ? ',' : '.';
}

// 10^7 random texts in 20 shards.
constexpr std::int64_t RandomTexts = 10'000'000;
constexpr int RandomTextShards = 20;

class read_against_x87_random_text : public ::testing::TestWithParam<int> {};

TEST_P(read_against_x87_random_text, reads_stores_and_calculates_alike) {
    std::mt19937_64 random(0x7E57'0000u + static_cast<unsigned>(GetParam()));
    Comparison comparison;
    for (std::int64_t i = 0; i < RandomTexts / RandomTextShards / Scale; ++i) {
        const char separator = RandomSeparator(random);
        if (!comparison.Text(nds::test::RandomText(random, separator), separator, random)) {
            return;
        }
    }
    // The texts must reach the calculation, not only the reading.
    EXPECT_GT(comparison.Calculations(), RandomTexts / RandomTextShards / Scale / 4);
}

INSTANTIATE_TEST_SUITE_P(shard, read_against_x87_random_text,
                         ::testing::Range(0, RandomTextShards));

// Halfway texts: the edges, and the random midpoints of 16 000 extended
// values and as many doubles in 8 shards, each with its neighbours.
constexpr int RandomMidpoints = 16'000;
constexpr int MidpointShards = 8;

class read_against_x87_halfway_text : public ::testing::TestWithParam<int> {};

TEST_P(read_against_x87_halfway_text, reads_stores_and_calculates_alike) {
    std::mt19937_64 random(0x4A1F'0000u + static_cast<unsigned>(GetParam()));
    Comparison comparison;
    const auto decimals = nds::test::RandomHardDecimals(
        static_cast<int>(RandomMidpoints / MidpointShards / Scale), random);
    for (const nds::test::Decimal& decimal : decimals) {
        const char separator = RandomSeparator(random);
        const std::string text =
            nds::test::WriteDecimal(decimal, (random() & 1u) != 0, separator, random);
        if (!comparison.Text(text, separator, random)) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(shard, read_against_x87_halfway_text, ::testing::Range(0, MidpointShards));

TEST(read_against_x87, edge_texts_read_stores_and_calculate_alike) {
    std::mt19937_64 random(0x4A1F'FFFFu);
    Comparison comparison;
    for (const nds::test::Decimal& decimal : nds::test::EdgeDecimals()) {
        // Each in a few layouts and with both signs.
        for (int layout = 0; layout < 4; ++layout) {
            const char separator = RandomSeparator(random);
            const std::string text =
                nds::test::WriteDecimal(decimal, layout % 2 != 0, separator, random);
            if (!comparison.Text(text, separator, random)) {
                return;
            }
        }
    }
}

}  // namespace
