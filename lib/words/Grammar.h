#pragma once

// The declined words lines: every currency, case and kopeck style. Internal
// to the library (and its tests).

#include <cstddef>
#include <cstdint>
#include <string>

#include "nds/nds.h"

namespace nds::detail {

// True when the options ask for the calculator's words (rubles, the
// nominative, kopecks in digits), which Words.cpp writes as it always has.
bool HasDefaultWords(const Options& options);

// Throws std::invalid_argument when the currency, case or fraction of the
// options is a value cast from an integer that names none.
void CheckWordsOptions(const Options& options);

// Throws std::invalid_argument for kopecks outside -99 ... 99 or of the
// other sign than the rubles.
void CheckKopecks(const MoneyAmount& amount);

// Appends the declined words line of an amount by the options' style,
// separator, currency, case and fraction, whatever the options are: the
// default ones too, so that tests can hold it against Words.cpp's line. The
// options and the kopecks must have passed the checks above.
void AppendDeclinedAmount(std::string& line, const MoneyAmount& amount, const Options& options);

// The bytes of storage that a declined line is written into: the longest
// line, 752 bytes, and the padding of the fixed-size copies beyond its end.
inline constexpr std::size_t DeclinedLineCapacity = 1536;

// Writes the line of AppendDeclinedAmount into storage of
// DeclinedLineCapacity bytes, without a NUL, and returns its length: no
// allocation, for the C interface. The same conditions on the arguments.
std::size_t WriteDeclinedAmount(char* storage, const MoneyAmount& amount, const Options& options);

// Writes NumberInWords(value, grammaticalCase, gender) into storage of
// DeclinedLineCapacity bytes the same way; the case and the gender must be
// enumerators.
std::size_t WriteDeclinedNumber(char* storage, std::int64_t value, GrammaticalCase grammaticalCase,
                                Gender gender);

}  // namespace nds::detail
