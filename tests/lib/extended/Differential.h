#pragma once

// What the differential tests share: the scale of their counts, the
// reporting of mismatches and the printing of values.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "lib/extended/Extended.h"
#include "lib/money/Money.h"
#include "nds/nds.h"

// The counts of the big tests are divided by this, set by the build: 1 in
// the optimised build, more where the code runs many times slower (the
// sanitizers, the two-word 128-bit integers).
#ifndef NDS_DIFFERENTIAL_SCALE
#define NDS_DIFFERENTIAL_SCALE 1
#endif

namespace nds::test {

inline constexpr std::int64_t Scale = NDS_DIFFERENTIAL_SCALE;

// Reports the first mismatches in full and then stops the test: one broken
// rounding shows in millions of cases, and a flood of them hides which.
class Mismatches {
public:
    // Records a failure; false once enough have been shown.
    bool Add(const std::string& what) {
        ADD_FAILURE() << what;
        return ++count_ < Limit;
    }

private:
    static constexpr int Limit = 10;
    int count_ = 0;
};

// The fields as they are stored: sign, biased exponent, significand.
inline std::string Describe(const detail::Extended& value) {
    char text[64];
    std::snprintf(text, sizeof text, "%c exponent %04x significand %016llx",
                  value.Negative ? '-' : '+', static_cast<unsigned>(value.Exponent),
                  static_cast<unsigned long long>(value.Significand));
    return text;
}

inline std::string Describe(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a (%016llx)", value,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

inline std::string Describe(const MoneyAmount& amount) {
    return std::to_string(amount.Rubles) + " rubles " + std::to_string(amount.Kopecks) + " kopecks";
}

inline std::string Describe(Error error, const detail::VatAmounts& amounts) {
    if (error != Error::None) {
        return "error " + std::string(Message(error));
    }
    return "gross " + Describe(amounts.gross) + ", net " + Describe(amounts.net) + ", VAT " +
           Describe(amounts.vat);
}

// A text in a failure message: in quotes, and cut when it is long.
inline std::string Quoted(std::string_view text) {
    constexpr std::size_t Shown = 200;
    if (text.size() <= Shown) {
        return "\"" + std::string(text) + "\"";
    }
    return "\"" + std::string(text.substr(0, Shown)) + "...\" (" + std::to_string(text.size()) +
           " characters)";
}

}  // namespace nds::test
