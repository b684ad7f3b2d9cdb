#include "TestTexts.h"

#include <mpfr.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace nds::test {

namespace {

// MPFR's exponent range is a per-thread setting that a test may have
// narrowed; the expansions need the widest.
class WidestExponentRange {
public:
    WidestExponentRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
    }
    ~WidestExponentRange() {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    WidestExponentRange(const WidestExponentRange&) = delete;
    WidestExponentRange& operator=(const WidestExponentRange&) = delete;

private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
};

Decimal Trimmed(std::string digits, std::int64_t power) {
    const std::size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos) {
        return {"0", 0};
    }
    power += static_cast<std::int64_t>(digits.size() - 1 - last);
    digits.resize(last + 1);
    const std::size_t first = digits.find_first_not_of('0');
    return {digits.substr(first), power};
}

std::int64_t Uniform(std::mt19937_64& random, std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
}

bool OneIn(std::mt19937_64& random, int n) {
    return Uniform(random, 0, n - 1) == 0;
}

// The significant digits that a reading must take into account at least:
// a midpoint has up to about 11 520 of them.
constexpr std::size_t FarDigits = 11650;

void AddWithNeighbours(std::vector<Decimal>& decimals, std::uint64_t significand,
                       std::int64_t exponent2, bool far) {
    const Decimal midpoint = Midpoint(significand, exponent2);
    decimals.push_back(NextDown(midpoint));
    decimals.push_back(midpoint);
    decimals.push_back(NextUp(midpoint));
    if (far) {
        // The midpoint plus and minus one unit so many places beyond its
        // last digit that the difference lies beyond FarDigits digits.
        const std::size_t zeros = std::max<std::size_t>(FarDigits - midpoint.Digits.size(), 50);
        const auto power = midpoint.Power - static_cast<std::int64_t>(zeros) - 1;
        decimals.push_back({midpoint.Digits + std::string(zeros, '0') + '1', power});
        decimals.push_back({NextDown(midpoint).Digits + std::string(zeros + 1, '9'), power});
    }
}

// Extended values are s * 2^b with s in [2^63, 2^64) and b from -16445 (the
// smallest normal, 2^-16382) to 16320 (the largest, below 2^16384); the
// subnormals are s < 2^63 at b = -16445. Doubles the same with 53 bits: s
// in [2^52, 2^53), b from -1074 to 971.
struct Format {
    int Bits;
    std::int64_t LowestExponent;
    std::int64_t HighestExponent;
    // s * 2^b from about 0.001 to 10^19: the amounts.
    std::int64_t AmountLow;
    std::int64_t AmountHigh;
};

constexpr Format ExtendedFormat{64, -16445, 16320, -73, 0};
constexpr Format DoubleFormat{53, -1074, 971, -62, 11};

std::uint64_t RandomSignificand(std::mt19937_64& random, int bits) {
    const std::uint64_t top = std::uint64_t{1} << (bits - 1);
    const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : (top << 1) - 1;
    return (random() & mask) | top;
}

}  // namespace

Decimal Midpoint(std::uint64_t significand, std::int64_t exponent2) {
    const WidestExponentRange range;
    // 2s + 1 has at most 65 bits, and a power of two scales it exactly.
    mpfr_t value;
    mpfr_init2(value, 66);
    mpfr_set_uj(value, significand, MPFR_RNDN);
    mpfr_mul_2ui(value, value, 1, MPFR_RNDN);
    mpfr_add_ui(value, value, 1, MPFR_RNDN);
    const std::int64_t scale = exponent2 - 1;
    mpfr_mul_2si(value, value, static_cast<long>(scale), MPFR_RNDN);
    // (2s + 1) * 2^j has at most 20 + 0.30103 j digits; (2s + 1) * 2^-k
    // is (2s + 1) * 5^k / 10^k, at most 20 + 0.69897 k digits. With that
    // many digits or more the string is the exact value.
    const std::int64_t digitCount = 24 + (scale >= 0 ? scale * 302 / 1000 : -scale * 699 / 1000);
    mpfr_exp_t exponent10 = 0;
    char* digits = mpfr_get_str(nullptr, &exponent10, 10, static_cast<std::size_t>(digitCount),
                                value, MPFR_RNDN);
    mpfr_clear(value);
    std::string text(digits);
    mpfr_free_str(digits);
    // value = 0.digits * 10^exponent10.
    return Trimmed(text, static_cast<std::int64_t>(exponent10) - digitCount);
}

Decimal NextUp(const Decimal& decimal) {
    std::string digits = decimal.Digits;
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') {
        digits[--i] = '0';
    }
    if (i == 0) {
        digits.insert(digits.begin(), '1');
    } else {
        ++digits[i - 1];
    }
    return Trimmed(digits, decimal.Power);
}

Decimal NextDown(const Decimal& decimal) {
    if (decimal.Digits == "1") {
        return {"9", decimal.Power - 1};
    }
    std::string digits = decimal.Digits;
    std::size_t i = digits.size();
    while (digits[i - 1] == '0') {
        digits[--i] = '9';
    }
    --digits[i - 1];
    return Trimmed(digits, decimal.Power);
}

std::string WriteDecimal(const Decimal& decimal, bool negative, char separator,
                         std::mt19937_64& random) {
    std::string digits = decimal.Digits;
    std::int64_t power = decimal.Power;
    if (OneIn(random, 4)) {
        const auto zeros = Uniform(random, 1, 3);
        digits.append(static_cast<std::size_t>(zeros), '0');
        power -= zeros;
    }
    const auto count = static_cast<std::int64_t>(digits.size());
    // value = digits * 10^(exponent - fraction): the number of fraction
    // digits is chosen so that the written exponent stays within 4999, and
    // otherwise at random, leading zeros of the fraction included.
    const std::int64_t lowest = std::max<std::int64_t>(0, -4999 - power);
    const std::int64_t highest = std::max(lowest, std::min(count + 3, 4999 - power));
    const std::int64_t fraction = Uniform(random, lowest, highest);
    const std::int64_t exponent = power + fraction;

    std::string text;
    if (OneIn(random, 8)) {
        text.append(static_cast<std::size_t>(Uniform(random, 1, 2)), ' ');
    }
    if (negative) {
        text.push_back('-');
    } else if (OneIn(random, 4)) {
        text.push_back('+');
    }
    if (fraction < count) {
        const auto whole = static_cast<std::size_t>(count - fraction);
        text.append(digits, 0, whole);
        if (fraction > 0 || OneIn(random, 4)) {
            text.push_back(separator);
        }
        text.append(digits, whole);
    } else {
        if (OneIn(random, 2)) {
            text.push_back('0');
        }
        text.push_back(separator);
        text.append(static_cast<std::size_t>(fraction - count), '0');
        text.append(digits);
    }
    if (exponent != 0 || OneIn(random, 4)) {
        text.push_back(OneIn(random, 2) ? 'e' : 'E');
        if (exponent < 0) {
            text.push_back('-');
        } else if (OneIn(random, 2)) {
            text.push_back('+');
        }
        if (OneIn(random, 8)) {
            text.push_back('0');
        }
        text.append(std::to_string(exponent < 0 ? -exponent : exponent));
    }
    if (OneIn(random, 8)) {
        text.push_back(' ');
    }
    return text;
}

std::vector<Decimal> EdgeDecimals() {
    std::vector<Decimal> decimals;
    for (const Format& format : {ExtendedFormat, DoubleFormat}) {
        const std::uint64_t top = std::uint64_t{1} << (format.Bits - 1);
        const std::uint64_t all = format.Bits == 64 ? ~std::uint64_t{0} : (top << 1) - 1;
        // Either side of the powers of two, the subnormals' first steps (0
        // here: the midpoint is half the smallest subnormal) and their last,
        // below the smallest normal, and the largest value, whose upper
        // midpoint is where the format overflows.
        const std::int64_t low = format.LowestExponent;
        const std::int64_t high = format.HighestExponent;
        for (const std::uint64_t significand : {top, top + 1, all - 1, all}) {
            for (const std::int64_t exponent2 :
                 {low, low + 1, low + 40, std::int64_t{-format.Bits}, std::int64_t{1 - format.Bits},
                  std::int64_t{-1}, std::int64_t{0}, high - 1, high}) {
                AddWithNeighbours(decimals, significand, exponent2, true);
            }
        }
        for (const std::uint64_t subnormal :
             {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, top >> 1, top - 2, top - 1}) {
            AddWithNeighbours(decimals, subnormal, low, true);
        }
    }
    return decimals;
}

std::vector<Decimal> RandomHardDecimals(int count, std::mt19937_64& random) {
    std::vector<Decimal> decimals;
    for (const Format& format : {ExtendedFormat, DoubleFormat}) {
        const std::uint64_t top = std::uint64_t{1} << (format.Bits - 1);
        const std::int64_t low = format.LowestExponent;
        for (int i = 0; i < count; ++i) {
            // A quarter each: the whole range, the subnormals, and the range
            // of amounts twice, where most texts are.
            const std::int64_t kind = Uniform(random, 0, 3);
            const bool far = OneIn(random, 8);
            if (kind == 0) {
                AddWithNeighbours(decimals, RandomSignificand(random, format.Bits),
                                  Uniform(random, low, format.HighestExponent), far);
            } else if (kind == 1) {
                AddWithNeighbours(decimals, random() & (top - 1), low, far);
            } else {
                AddWithNeighbours(decimals, RandomSignificand(random, format.Bits),
                                  Uniform(random, format.AmountLow, format.AmountHigh), far);
            }
        }
    }
    return decimals;
}

std::string RandomText(std::mt19937_64& random, char separator) {
    const auto digit = [&] { return static_cast<char>('0' + Uniform(random, 0, 9)); };
    std::string text;
    if (OneIn(random, 16)) {
        text.append(static_cast<std::size_t>(Uniform(random, 1, 2)), ' ');
    }
    const std::int64_t sign = Uniform(random, 0, 3);
    if (sign == 0) {
        text.push_back('+');
    } else if (sign == 1) {
        text.push_back('-');
    }
    const auto count = static_cast<std::size_t>(OneIn(random, 64) ? 0 : Uniform(random, 1, 40));
    std::string digits;
    switch (Uniform(random, 0, 7)) {
        case 0:  // 999...9d: next to a power of ten
            digits.assign(count, '9');
            break;
        case 1:  // 100...0d: just above one
            digits.assign(count, '0');
            if (count > 0) {
                digits.front() = '1';
            }
            break;
        case 2:  // leading zeros
            digits.assign(
                std::min<std::size_t>(count, static_cast<std::size_t>(Uniform(random, 1, 5))), '0');
            break;
        default:
            break;
    }
    while (digits.size() < count) {
        digits.push_back(digit());
    }
    if (count > 0 && OneIn(random, 2)) {
        digits.back() = digit();
    }
    if (OneIn(random, 3)) {
        text.append(digits);
    } else {
        const auto point =
            static_cast<std::size_t>(Uniform(random, 0, static_cast<std::int64_t>(count)));
        text.append(digits, 0, point);
        text.push_back(OneIn(random, 32) ? (separator == ',' ? '.' : ',') : separator);
        text.append(digits, point);
    }
    const std::int64_t exponentKind = Uniform(random, 0, 9);
    if (exponentKind >= 4) {
        text.push_back(OneIn(random, 2) ? 'e' : 'E');
        const std::int64_t exponent =
            exponentKind <= 6 ? Uniform(random, -25, 25) : Uniform(random, -5000, 5000);
        if (exponent < 0) {
            text.push_back('-');
        } else if (OneIn(random, 3)) {
            text.push_back('+');
        }
        if (OneIn(random, 8)) {
            text.push_back('0');
        }
        if (!OneIn(random, 50)) {  // "1e" and "1e-" mean exponent 0
            text.append(std::to_string(exponent < 0 ? -exponent : exponent));
        }
    }
    if (OneIn(random, 16)) {
        text.push_back(' ');
    }
    if (OneIn(random, 50)) {
        constexpr std::string_view Strays = " +-.,eEx\t0";
        const auto stray = Strays[static_cast<std::size_t>(
            Uniform(random, 0, static_cast<std::int64_t>(Strays.size()) - 1))];
        text.insert(
            static_cast<std::size_t>(Uniform(random, 0, static_cast<std::int64_t>(text.size()))), 1,
            stray);
    }
    return text;
}

}  // namespace nds::test
