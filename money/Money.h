#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

// The arithmetic below is defined on the x87 80-bit extended format; the build
// refuses other targets, and this guards any build that bypasses that check.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format (64-bit significand)");

// An amount of money: whole rubles and kopecks. After SplitAmount the kopecks
// lie in -99 ... 99 and carry the sign of the rubles (or of the value, when
// the rubles are 0).
struct MoneyAmount {
    std::int64_t Rubles = 0;
    std::int64_t Kopecks = 0;

    friend bool operator==(const MoneyAmount&, const MoneyAmount&) = default;
};

// The VAT rate in percent that the calculator is built for.
inline constexpr int StandardVatRate = 18;

// Normalises an amount text and converts it to a double: every "." and then
// every "," becomes the decimal separator, every space is removed, and the
// result is converted (extended precision) and stored as a double.
// `normalised` receives the normalised text before any conversion, so the
// caller still has it when the conversion fails.
// Raises EConvertError for a text that is not a number and EOverflow for a
// number beyond the range of a double.
double ParseAmountText(std::string_view text, std::string& normalised);

// Splits a value into rubles (truncated toward zero) and kopecks (the rest
// times 100, rounded ties-to-even on the exact binary value), carrying 100
// kopecks into the rubles. Raises EInvalidOp for a magnitude of 2^63 or more.
MoneyAmount SplitAmount(double value);

// Returns rubles + kopecks / 100, formed in extended precision and stored as
// a double.
double AmountValue(const MoneyAmount& amount);

// Returns the numeric text: rubles, the decimal separator, two kopeck digits;
// a negative amount is "-" and its magnitude, zero never has a sign.
std::string FormatAmount(const MoneyAmount& amount);

// Returns the magnitude of the kopecks as decimal text, with a "0" in front
// below 10 (5 -> 05, -25 -> 25); the sign belongs in front of the whole amount.
std::string KopeckText(std::int64_t kopecks);

// Appends KopeckText(kopecks) to text, without a string of its own.
void AppendKopeckText(std::string& text, std::int64_t kopecks);

// Returns |value|; defined for the most negative value too.
constexpr std::uint64_t Magnitude(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return value < 0 ? ~bits + 1 : bits;
}

// Returns S / (100 + rate) * rate, extended precision, stored as a double.
double VatFromGross(double gross, int rate = StandardVatRate);

// Returns S * (100 + rate) / 100, extended precision, stored as a double.
// Raises EOverflow when the result is beyond the range of a double.
double GrossFromNet(double net, int rate = StandardVatRate);

// The calculation from the gross amount; returns (VAT amount, net amount).
std::pair<MoneyAmount, MoneyAmount> CalculateFromGross(const MoneyAmount& entered,
                                                       int rate = StandardVatRate);

// The calculation from the net amount; returns (gross amount, VAT amount).
std::pair<MoneyAmount, MoneyAmount> CalculateFromNet(const MoneyAmount& entered,
                                                     int rate = StandardVatRate);
