#pragma once

// Internals of the money arithmetic shared by the library's own sources; not
// installed.

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/extended/Uint128.h"
#include "nds/nds.h"

namespace nds::detail {

// Returns |value|; defined for the most negative value too.
constexpr std::uint64_t Magnitude(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return value < 0 ? ~bits + 1 : bits;
}

// Appends KopeckText(kopecks) to text, without a string of its own.
void AppendKopeckText(std::string& text, std::int64_t kopecks);

// Appends FormatAmount(amount, separator) to text.
void AppendFormattedAmount(std::string& text, const MoneyAmount& amount, char separator);

// Appends AmountInWords(amount) to line.
void AppendAmountInWords(std::string& line, const MoneyAmount& amount);

// Writes text with every "." and "," replaced by the separator and every
// space removed into normalised.
void NormaliseAmountText(std::string_view text, char separator, std::string& normalised);

// Reads a normalised text as an exact decimal rounded to kopecks, halves
// away from zero: its sign, its magnitude in kopecks and the amount. Fails
// with Empty or BadFormat by the grammar of the calculator's reading, with
// BadFormat too where that reading finds the text beyond the extended range,
// and with InvalidOp from 2^63 rubles.
Error ReadHalfUp(std::string_view normalised, char separator, MoneyAmount& entered, bool& negative,
                 Uint128& magnitude);

// The half-up calculation from an entered magnitude in kopecks: the VAT is
// rounded to kopecks halves away from zero and the third amount is the
// difference or the sum, so gross = net + VAT. InvalidOp when the gross
// reaches 2^63 rubles.
Error CalculateHalfUp(bool negative, Uint128 entered, Direction direction, int rate,
                      VatAmounts& amounts);

// Appends AmountInWords(amount, style, separator) to line.
void AppendAmountInWords(std::string& line, const MoneyAmount& amount, Style style, char separator);

// Returns the message of EConvertError for a text that is not a number:
// "'<text>' is not a valid floating point value".
std::string InvalidFloatMessage(std::string_view text);

// Throws std::invalid_argument unless the rate is a whole percent from 0 to
// 100.
void CheckRate(int rate);

}  // namespace nds::detail
