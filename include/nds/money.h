#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "nds/export.h"

namespace nds {

// An amount of money: whole rubles and kopecks. After SplitAmount the kopecks
// lie in -99 ... 99 and carry the sign of the rubles (or of the value, when
// the rubles are 0).
struct MoneyAmount {
    std::int64_t Rubles = 0;
    std::int64_t Kopecks = 0;

    friend bool operator==(const MoneyAmount&, const MoneyAmount&) = default;
};

// The three amounts of a sale. Named, so that a caller cannot take the VAT
// for the net amount by the order of a pair.
struct VatAmounts {
    MoneyAmount gross;  // including VAT
    MoneyAmount net;    // without VAT
    MoneyAmount vat;

    friend bool operator==(const VatAmounts&, const VatAmounts&) = default;
};

// The VAT rate in percent that the calculator is built for.
inline constexpr int StandardVatRate = 18;

// Normalises an amount text and converts it to a double: every "." and then
// every "," becomes the separator, every space is removed, and the result is
// converted (extended precision) and stored as a double.
// `normalised` receives the normalised text before any conversion, so the
// caller still has it when the conversion fails.
// Raises EConvertError for a text that is not a number and EOverflow for a
// number beyond the range of a double.
NDS_API double ParseAmountText(std::string_view text, std::string& normalised, char separator);

// Splits a value into rubles (truncated toward zero) and kopecks (the rest
// times 100, rounded ties-to-even on the exact binary value), carrying 100
// kopecks into the rubles. Raises EInvalidOp for a magnitude of 2^63 or more.
NDS_API MoneyAmount SplitAmount(double value);

// Returns rubles + kopecks / 100, formed in extended precision and stored as
// a double.
NDS_API double AmountValue(const MoneyAmount& amount);

// Returns the numeric text: rubles, the separator, two kopeck digits; a
// negative amount is "-" and its magnitude, zero never has a sign.
NDS_API std::string FormatAmount(const MoneyAmount& amount, char separator);

// Returns the magnitude of the kopecks as decimal text, with a "0" in front
// below 10 (5 -> 05, -25 -> 25); the sign belongs in front of the whole amount.
NDS_API std::string KopeckText(std::int64_t kopecks);

// Returns S / (100 + rate) * rate, extended precision, stored as a double.
// The rate is a whole percent from 0 to 100; any other is
// std::invalid_argument.
NDS_API double VatFromGross(double gross, int rate = StandardVatRate);

// Returns S * (100 + rate) / 100, extended precision, stored as a double.
// Raises EOverflow when the result is beyond the range of a double.
NDS_API double GrossFromNet(double net, int rate = StandardVatRate);

// The calculation from the gross amount: VAT = gross / (100 + rate) * rate
// and net = gross - the unrounded VAT. Raises EInvalidOp when a derived
// amount reaches 2^63 rubles.
NDS_API VatAmounts CalculateFromGross(const MoneyAmount& entered, int rate = StandardVatRate);

// The calculation from the net amount: gross = net * (100 + rate) / 100 and
// VAT = the unrounded gross - net. Raises EInvalidOp when the gross reaches
// 2^63 rubles.
NDS_API VatAmounts CalculateFromNet(const MoneyAmount& entered, int rate = StandardVatRate);

}  // namespace nds
