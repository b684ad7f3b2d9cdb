#pragma once

// Texts for the differential tests of the reading. Random texts by the
// calculator's grammar and around it, and the texts on which a reading most
// easily goes wrong: the exact decimal expansions of the points halfway between two neighbouring
// binary values, of 64-bit significands (the extended format, its subnormals and its largest value
// included) and of 53-bit ones (doubles, where the text is rounded twice), and the decimals one
// unit in their last place either side. The expansions are exact big-number work by MPFR, no
// reading of text, so they do not depend on what they are used to test.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace nds::test {

// Digits * 10^Power, Digits without leading or trailing zeros.
struct Decimal {
    std::string Digits;
    std::int64_t Power = 0;
};

// The exact decimal of (significand + 1/2) * 2^exponent2: the midpoint
// between significand * 2^exponent2 and the next multiple of 2^exponent2.
Decimal Midpoint(std::uint64_t significand, std::int64_t exponent2);

// The decimal one unit more or less in its last place; a decimal of 1
// unit stays positive by moving down a place (1 -> 0.9).
Decimal NextUp(const Decimal& decimal);
Decimal NextDown(const Decimal& decimal);

// Writes the decimal by the calculator's grammar in one of its many
// layouts, chosen at random: where the separator stands, leading and
// trailing zeros, an exponent (within the grammar's limit of 4999) or
// none, a sign, spaces around.
std::string WriteDecimal(const Decimal& decimal, bool negative, char separator,
                         std::mt19937_64& random);

// The edges, each midpoint with its two neighbours: either side of the
// powers of two, the smallest subnormals and the largest, the largest
// values, whose upper midpoints are where the formats overflow. Every
// midpoint comes once more with neighbours that differ from it only beyond
// the 11 600th significant digit, where a reading may stop looking at the
// digits themselves.
std::vector<Decimal> EdgeDecimals();

// The midpoints of `count` random extended values and as many doubles,
// over their whole ranges, among the subnormals and in the range of
// amounts, each with its two neighbours (one in eight with the far ones
// too).
std::vector<Decimal> RandomHardDecimals(int count, std::mt19937_64& random);

// A random text: 1 to 40 digits in every arrangement around the separator,
// with leading zeros, runs of nines and of zeros, exponents from -5000 to
// 5000 (the grammar's limit is 4999) or none, signs, spaces; now and then
// the other separator or a stray character, which fail it.
std::string RandomText(std::mt19937_64& random, char separator);

}  // namespace nds::test
