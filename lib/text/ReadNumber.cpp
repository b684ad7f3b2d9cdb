#include "lib/text/ReadNumber.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/extended/DivideWord.h"
#include "lib/extended/Uint128.h"
#include "lib/text/BigInteger.h"

namespace nds::detail {

namespace {

constexpr int ExponentDigitLimit = 500;

// Decimal orders of magnitude beyond which the extended range certainly
// ends: the largest extended value is about 1.19e4932, half the smallest
// subnormal about 1.8e-4951. Deciding these cases by counting digits spares
// the reading a pasted text of megabytes.
constexpr std::int64_t LargestDecimalOrder = 4932;
constexpr std::int64_t SmallestDecimalOrder = -4952;

// The significant digits that the exact reading looks at. A point halfway
// between two extended values has at most about 11 520 significant decimal
// digits (the halfway points of the subnormals, 2^-16446 apart, have the
// most), so a text cut after 11 600 digits, with the knowledge that a nonzero
// digit was cut, lies on the same side of every halfway point as the whole
// text.
constexpr std::int64_t ExactDigitLimit = 11600;

// The fast reading: at most 19 digits (below 2^64) and a power of ten of at
// most 27 in size, whose power of five fits one word, so that D * 5^|q| or D
// over it is formed exactly, or with an exact remainder, in 128 bits.
constexpr int FastDigitLimit = 19;
constexpr int FastPowerLimit = 27;
// The largest exponent that the typed texts' reading takes; any larger one
// puts the power far beyond the fast reading's.
constexpr int TypedExponentLimit = 2 * FastPowerLimit + 2 * FastDigitLimit;

// 5^0 ... 5^27, written out.
constexpr std::array<std::uint64_t, 28> PowersOfFive = {
    1u,
    5u,
    25u,
    125u,
    625u,
    3125u,
    15625u,
    78125u,
    390625u,
    1953125u,
    9765625u,
    48828125u,
    244140625u,
    1220703125u,
    6103515625u,
    30517578125u,
    152587890625u,
    762939453125u,
    3814697265625u,
    19073486328125u,
    95367431640625u,
    476837158203125u,
    2384185791015625u,
    11920928955078125u,
    59604644775390625u,
    298023223876953125u,
    1490116119384765625u,
    7450580596923828125u,
};
static_assert(PowersOfFive.size() == FastPowerLimit + 1);

constexpr std::uint64_t TenToThe19 = 10'000'000'000'000'000'000u;

// The powers of five of the fast reading as divisors: moved up to set their
// top bit, with their reciprocals, so that dividing by one is two
// multiplications.
struct FastDivisor {
    std::uint64_t Significand;
    int Shift;
    std::uint64_t Reciprocal;
};

constexpr std::array<FastDivisor, 28> MakeFastDivisors() {
    std::array<FastDivisor, 28> divisors{};
    for (std::size_t p = 0; p <= FastPowerLimit; ++p) {
        const int shift = std::countl_zero(PowersOfFive[p]);
        const std::uint64_t significand = PowersOfFive[p] << shift;
        divisors[p] = {significand, shift, Reciprocal(significand)};
    }
    return divisors;
}

constexpr std::array<FastDivisor, 28> FastDivisors = MakeFastDivisors();

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Eight bytes as one word, the first in the lowest byte whatever the host's
// byte order.
std::uint64_t LoadEight(const char* p) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, p, sizeof word);
    } else {
        for (int i = 7; i >= 0; --i) {
            word = (word << 8) | static_cast<unsigned char>(p[i]);
        }
    }
    return word;
}

// True when all eight bytes are ASCII digits: each byte's high nibble is 3,
// and adding 6 carries no digit out of its low nibble.
bool AreEightDigits(const char* p) {
    const std::uint64_t word = LoadEight(p);
    return ((word & 0xF0F0F0F0F0F0F0F0u) |
            (((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) == 0x3333333333333333u;
}

// The value of eight ASCII digits, combined pairwise in three multiplications:
// 1-digit lanes into 2-digit ones, then 4, then 8.
std::uint64_t EightDigits(const char* p) {
    std::uint64_t word = LoadEight(p) & 0x0F0F0F0F0F0F0F0Fu;
    word = (word * (10 * 256 + 1)) >> 8;
    word = ((word & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
    return ((word & 0x0000FFFF0000FFFFu) * (10000 * 4294967296u + 1)) >> 32;
}

// The end of the digits that start at p, eight at a time while they last:
// a pasted text can be gigabytes of them.
const char* EndOfDigits(const char* p, const char* end) {
    while (end - p >= 8 && AreEightDigits(p)) {
        p += 8;
    }
    while (p != end && IsDigit(*p)) {
        ++p;
    }
    return p;
}

constexpr std::uint64_t EightZeros = 0x3030303030303030u;

}  // namespace

std::size_t LeadingZeros(std::string_view digits) {
    const char* p = digits.data();
    const char* const end = p + digits.size();
    while (end - p >= 8 && LoadEight(p) == EightZeros) {
        p += 8;
    }
    while (p != end && *p == '0') {
        ++p;
    }
    return static_cast<std::size_t>(p - digits.data());
}

namespace {

// The number of "0" at the end of digits, eight at a time.
std::size_t TrailingZeros(std::string_view digits) {
    const char* const begin = digits.data();
    const char* p = begin + digits.size();
    while (p - begin >= 8 && LoadEight(p - 8) == EightZeros) {
        p -= 8;
    }
    while (p != begin && p[-1] == '0') {
        --p;
    }
    return static_cast<std::size_t>(begin + digits.size() - p);
}

// The integer and fraction digits as one string.
class DigitString {
public:
    DigitString(std::string_view integer, std::string_view fraction)
        : integer_(integer), fraction_(fraction) {}

    std::size_t size() const { return integer_.size() + fraction_.size(); }
    unsigned operator[](std::size_t i) const {
        const char c = i < integer_.size() ? integer_[i] : fraction_[i - integer_.size()];
        return static_cast<unsigned>(c - '0');
    }

    // The position of the first nonzero digit, or size().
    std::size_t FirstNonzero() const {
        const std::size_t inInteger = LeadingZeros(integer_);
        return inInteger != integer_.size() ? inInteger : inInteger + LeadingZeros(fraction_);
    }

    // The position of the last nonzero digit; there must be one.
    std::size_t LastNonzero() const {
        const std::size_t inFraction = TrailingZeros(fraction_);
        if (inFraction != fraction_.size()) {
            return size() - 1 - inFraction;
        }
        return integer_.size() - 1 - TrailingZeros(integer_);
    }

private:
    std::string_view integer_;
    std::string_view fraction_;
};

// Rounds (value + something below it when sticky) * 2^exponent2. The value
// must leave at least one bit free at the top when sticky is set, so that
// the sticky bit lies below the rounding bit.
Extended RoundSticky(bool negative, std::int64_t exponent2, Uint128 value, bool sticky) {
    const int shift = 128 - BitLength(value);
    value = value << shift;
    return RoundToExtended(negative, exponent2 - shift + 64, value.High(),
                           value.Low() | (sticky ? 1u : 0u));
}

// digits * 10^power, where digits < 10^19 and |power| <= 27.
Extended ReadFast(bool negative, std::uint64_t digits, int power) {
    if (power >= 0) {
        // Exact: below 10^19 * 5^27 < 2^126.
        return RoundSticky(negative, power,
                           Uint128::Multiply(digits, PowersOfFive[static_cast<std::size_t>(power)]),
                           false);
    }
    // digits / 5^p * 2^-p: the one correctly rounded division of the two,
    // as Divide does it, with the division of the words done through the
    // divisor's reciprocal. The quotient lies far inside the normal range
    // (at least 10^-27).
    const FastDivisor& divisor = FastDivisors[static_cast<std::size_t>(-power)];
    const int shift = std::countl_zero(digits);
    return DivideSignificands(
        negative, digits << shift, divisor.Significand, std::int64_t{divisor.Shift} - shift + power,
        [&divisor](std::uint64_t high, std::uint64_t significand, std::uint64_t& remainder) {
            return DivideWordByReciprocal(high, 0, significand, divisor.Reciprocal, remainder);
        });
}

// Multiplies value by 5^power, 27 factors of five at a time.
void MultiplyByPowerOfFive(BigInteger& value, std::int64_t power) {
    for (; power >= FastPowerLimit; power -= FastPowerLimit) {
        value.MultiplyAdd(PowersOfFive[FastPowerLimit], 0);
    }
    if (power > 0) {
        value.MultiplyAdd(PowersOfFive[static_cast<std::size_t>(power)], 0);
    }
}

// digits * 10^power exactly, in big integers: the digits times 5^power taken
// to its top 128 bits, or the digits over 5^-power divided out to 65 or 66
// bits with an exact remainder.
Extended ReadExact(bool negative, const BigInteger& digits, std::int64_t power, bool cut) {
    if (power >= 0) {
        BigInteger value = digits;
        MultiplyByPowerOfFive(value, power);
        const std::int64_t length = value.BitLength();
        const bool rest = cut || value.AnyBitBelow(length - 128);
        return RoundToExtended(negative, power + length - 64, value.Bits64(length - 64),
                               value.Bits64(length - 128) | (rest ? 1u : 0u));
    }
    BigInteger numerator = digits;
    BigInteger divisor(1);
    MultiplyByPowerOfFive(divisor, -power);
    // Scaled so that the quotient has 65 significant bits or 66.
    const int scale = divisor.BitLength() - numerator.BitLength() + 65;
    if (scale >= 0) {
        numerator.ShiftLeft(scale);
    } else {
        divisor.ShiftLeft(-scale);
    }
    // An estimate from the top words that is never too large and at most
    // about ten too small, then corrected by subtraction.
    const int numeratorLength = numerator.BitLength();
    const Uint128 numeratorTop(numerator.Bits64(numeratorLength - 64),
                               numerator.Bits64(numeratorLength - 128));
    const std::uint64_t divisorTop = divisor.Bits64(divisor.BitLength() - 64);
    Uint128 quotient =
        divisorTop == UINT64_MAX ? Uint128(numeratorTop.High()) : numeratorTop / (divisorTop + 1);
    quotient = quotient << 1;
    BigInteger remainder = numerator;
    remainder.Subtract(divisor.Times(quotient));
    while (Compare(remainder, divisor) >= 0) {
        remainder.Subtract(divisor);
        quotient = quotient + Uint128(1);
    }
    return RoundSticky(negative, -scale + power, quotient, cut || !remainder.IsZero());
}

}  // namespace

bool ScanNumber(std::string_view text, char separator, NumberParts& parts) {
    std::size_t pos = 0;
    const std::size_t size = text.size();
    auto at = [&](std::size_t i) { return i < size ? text[i] : '\0'; };

    while (pos < size && text[pos] == ' ') {
        ++pos;
    }

    bool negative = false;
    if (at(pos) == '+' || at(pos) == '-') {
        negative = text[pos] == '-';
        ++pos;
    }

    const std::size_t intStart = pos;
    pos =
        static_cast<std::size_t>(EndOfDigits(text.data() + pos, text.data() + size) - text.data());
    const std::string_view intDigits = text.substr(intStart, pos - intStart);

    bool haveSeparator = false;
    std::string_view fracDigits;
    if (pos < size && text[pos] == separator) {
        haveSeparator = true;
        ++pos;
        const std::size_t fracStart = pos;
        pos = static_cast<std::size_t>(EndOfDigits(text.data() + pos, text.data() + size) -
                                       text.data());
        fracDigits = text.substr(fracStart, pos - fracStart);
    }
    if (intDigits.empty() && !haveSeparator) {
        return false;
    }

    int exponent = 0;
    bool negativeExponent = false;
    if (at(pos) == 'E' || at(pos) == 'e') {
        ++pos;
        if (at(pos) == '+' || at(pos) == '-') {
            negativeExponent = text[pos] == '-';
            ++pos;
        }
        // Digits are taken only while the exponent is below the limit; a
        // digit after that stays in the text and fails it below.
        while (pos < size && IsDigit(text[pos]) && exponent < ExponentDigitLimit) {
            exponent = exponent * 10 + (text[pos] - '0');
            ++pos;
        }
    }

    while (pos < size && text[pos] == ' ') {
        ++pos;
    }
    if (pos != size) {
        return false;
    }
    parts.Negative = negative;
    parts.IntDigits = intDigits;
    parts.FracDigits = fracDigits;
    parts.Exponent = negativeExponent ? -exponent : exponent;
    return true;
}

bool ReadExtended(const NumberParts& parts, Extended& value) {
    const DigitString digits(parts.IntDigits, parts.FracDigits);
    const std::size_t first = digits.FirstNonzero();
    if (first == digits.size()) {
        value = Extended{0, 0, parts.Negative};
        return true;
    }
    const std::size_t last = digits.LastNonzero();
    // The value is the significant digits first ... last times 10^power.
    auto count = static_cast<std::int64_t>(last - first + 1);
    std::int64_t power = std::int64_t{parts.Exponent} -
                         static_cast<std::int64_t>(parts.FracDigits.size()) +
                         static_cast<std::int64_t>(digits.size() - 1 - last);
    const std::int64_t order = count + power - 1;
    if (order > LargestDecimalOrder) {
        return false;
    }
    if (order < SmallestDecimalOrder) {
        value = Extended{0, 0, parts.Negative};
        return true;
    }

    Extended result;
    if (count <= FastDigitLimit && power >= -FastPowerLimit && power <= FastPowerLimit) {
        std::uint64_t significand = 0;
        for (std::size_t i = first; i <= last; ++i) {
            significand = significand * 10 + digits[i];
        }
        result = ReadFast(parts.Negative, significand, static_cast<int>(power));
    } else {
        const bool cut = count > ExactDigitLimit;
        if (cut) {
            power += count - ExactDigitLimit;
            count = ExactDigitLimit;
        }
        BigInteger significand;
        std::uint64_t chunk = 0;
        std::uint64_t chunkScale = 1;
        const std::size_t end = first + static_cast<std::size_t>(count);
        for (std::size_t i = first; i < end; ++i) {
            chunk = chunk * 10 + digits[i];
            chunkScale *= 10;
            if (chunkScale == TenToThe19 || i + 1 == end) {
                significand.MultiplyAdd(chunkScale, chunk);
                chunk = 0;
                chunkScale = 1;
            }
        }
        result = ReadExact(parts.Negative, significand, power, cut);
    }
    if (result.Exponent == ExtendedMaxExponent) {
        return false;  // rounded beyond the largest extended value
    }
    value = result;
    return true;
}

namespace {

// The texts that people type, read in one pass: at most 19 significant
// digits and a power of ten of at most 27 in size, by the grammar. Anything
// else, and every text that the grammar refuses, is left to the general
// reading (false), which scans the text again and decides.
bool ReadTyped(std::string_view text, char separator, Extended& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ') {
        ++p;
    }
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t digits = 0;
    int count = 0;  // significant digits in `digits`, at most 19
    // Of ten: one down for every fraction digit, leading zeros included.
    // The fraction's loop gives up long before it could leave 32 bits, and
    // it is 64 bits all the same: a count of a text's digits in 32 bits
    // wraps past 2^31 of them, where "0," with 2^32 - 3 zeros and a 5
    // would read as 500.
    std::int64_t power = 0;
    bool number = false;
    const auto take = [&](char c) {
        if (digits == 0 && c == '0') {
            return true;  // a leading zero
        }
        if (count == FastDigitLimit) {
            return false;
        }
        digits = digits * 10 + static_cast<unsigned>(c - '0');
        ++count;
        return true;
    };
    // Eight digits at a time once the leading zeros are behind, while they
    // fit; then one at a time.
    const auto takeEights = [&]() {
        int taken = 0;
        while (digits != 0 && count + 8 <= FastDigitLimit && end - p >= 8 && AreEightDigits(p)) {
            digits = digits * 100'000'000 + EightDigits(p);
            count += 8;
            p += 8;
            taken += 8;
        }
        return taken;
    };
    while (p != end && IsDigit(*p)) {
        number = true;
        if (!take(*p)) {
            return false;
        }
        ++p;
        takeEights();
    }
    if (p != end && *p == separator) {
        number = true;
        ++p;
        while (p != end && IsDigit(*p)) {
            if (!take(*p)) {
                return false;
            }
            ++p;
            --power;
            power -= takeEights();
            if (power < -FastPowerLimit - TypedExponentLimit) {
                // No exponent can bring the power back: the rest of the
                // text, however long, is the general reading's.
                return false;
            }
        }
    }
    if (!number) {
        return false;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        int exponent = 0;
        for (; p != end && IsDigit(*p); ++p) {
            exponent = exponent * 10 + (*p - '0');
            if (exponent > TypedExponentLimit) {
                return false;  // far beyond the fast reading's powers
            }
        }
        power += negativeExponent ? -exponent : exponent;
    }
    while (p != end && *p == ' ') {
        ++p;
    }
    if (p != end) {
        return false;
    }
    if (digits == 0) {
        value = Extended{0, 0, negative};
        return true;
    }
    if (power < -FastPowerLimit || power > FastPowerLimit) {
        return false;
    }
    value = ReadFast(negative, digits, static_cast<int>(power));
    return true;
}

}  // namespace

bool ReadExtended(std::string_view text, char separator, Extended& value) {
    if (ReadTyped(text, separator, value)) {
        return true;
    }
    NumberParts parts;
    return ScanNumber(text, separator, parts) && ReadExtended(parts, value);
}

}  // namespace nds::detail
