#pragma once

// The money arithmetic of the calculator rounding: the steps that Calculate
// is made of, each reporting failure as an nds::Error instead of raising it.
// Internal to the library (and its tests).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "nds/nds.h"

namespace nds::detail {

// The three amounts of a sale. Named, so that a caller cannot take the VAT
// for the net amount by the order of a pair.
struct VatAmounts {
    MoneyAmount gross;  // including VAT
    MoneyAmount net;    // without VAT
    MoneyAmount vat;

    friend bool operator==(const VatAmounts&, const VatAmounts&) = default;
};

// Returns |value|; defined for the most negative value too.
constexpr std::uint64_t Magnitude(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return value < 0 ? ~bits + 1 : bits;
}

// Writes text with every "." and "," replaced by the separator and every
// space removed into normalised: the space character and, in UTF-8, the
// no-break space U+00A0, the narrow no-break space U+202F and the thin space
// U+2009.
void NormaliseAmountText(std::string_view text, char separator, std::string& normalised);

// Returns the length of the space at the start of text that
// NormaliseAmountText removes: 1 for ' ', 2 or 3 for the grouping spaces of
// UTF-8, 0 for anything else.
std::size_t SpaceLength(std::string_view text);

// The same into normalised, text.size() bytes of the caller's; returns the
// normalised length.
std::size_t NormaliseAmountText(std::string_view text, char separator, char* normalised);

// Reads a text that NormaliseAmountText wrote, as ParseAmountText does.
Error ReadNormalisedAmount(std::string_view normalised, char separator, double& value);

// Normalises an amount text and reads it as the calculator does: converted
// to the nearest extended value and stored as a double. `normalised`
// receives the normalised text, which the caller keeps when reading fails.
// Empty when the normalised text is empty, BadFormat when it is not a
// number, Overflow beyond the range of a double.
Error ParseAmountText(std::string_view text, std::string& normalised, char separator,
                      double& value);

// Splits a value into rubles (truncated toward zero) and kopecks (the rest
// times 100, rounded ties-to-even on the exact binary value), carrying 100
// kopecks into the rubles. InvalidOp for a magnitude of 2^63 or more or a
// NaN.
Error SplitAmount(double value, MoneyAmount& amount);

// Returns rubles + kopecks / 100, formed in extended precision and stored as
// a double (always in range).
double AmountValue(const MoneyAmount& amount);

// Returns S / (100 + rate) * rate, extended precision, stored as a double
// (never beyond S). The rate is a whole percent from 0 to 100; any other is
// std::invalid_argument.
double VatFromGross(double gross, int rate = StandardVatRate);

// S * (100 + rate) / 100, extended precision, stored as a double; Overflow
// beyond the range of a double. The rate as for VatFromGross.
Error GrossFromNet(double net, int rate, double& gross);

// The calculation from the gross amount: VAT = gross / (100 + rate) * rate
// and net = gross - the unrounded VAT. InvalidOp when a derived amount
// reaches 2^63 rubles.
Error CalculateFromGross(const MoneyAmount& entered, int rate, VatAmounts& amounts);

// The calculation from the net amount: gross = net * (100 + rate) / 100 and
// VAT = the unrounded gross - net. InvalidOp when the gross reaches 2^63
// rubles.
Error CalculateFromNet(const MoneyAmount& entered, int rate, VatAmounts& amounts);

// Returns the numeric text: rubles, the separator, two kopeck digits; a
// negative amount is "-" and its magnitude, zero never has a sign.
std::string FormatAmount(const MoneyAmount& amount, char separator);

// Appends FormatAmount(amount, separator) to text.
void AppendFormattedAmount(std::string& text, const MoneyAmount& amount, char separator);

// The bytes that FormatAmount's text of any amount takes: a sign, 19 digits
// of rubles, the separator and 20 of kopecks.
inline constexpr std::size_t FormattedAmountCapacity = 48;

// Writes FormatAmount(amount, separator) into text, FormattedAmountCapacity
// bytes, without a NUL; returns its length.
std::size_t WriteFormattedAmount(char* text, const MoneyAmount& amount, char separator);

// Returns the magnitude of the kopecks as decimal text, with a "0" in front
// below 10 (5 -> 05, -25 -> 25); the sign belongs in front of the whole amount.
std::string KopeckText(std::int64_t kopecks);

// Appends KopeckText(kopecks) to text, without a string of its own.
void AppendKopeckText(std::string& text, std::int64_t kopecks);

// Throws std::invalid_argument with RateRule() unless IsValidRate(rate).
void CheckRate(int rate);

}  // namespace nds::detail
