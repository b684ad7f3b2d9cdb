#include "X87Oracle.h"

#include <clocale>
#include <cstdlib>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace nds::test {

namespace {

using detail::Extended;
using detail::VatAmounts;

static_assert(std::numeric_limits<long double>::digits == 64,
              "the oracle needs long double to be the x87 extended format");

// Every exception masked (bits 0-5), a 64-bit significand (bits 8-9 = 11),
// rounding to nearest (bits 10-11 = 00): the unit as Linux starts a process.
constexpr std::uint16_t OracleControlWord = 0x037F;

// Holds the unit in the oracle's mode for the life of the object. The
// exception flags that the oracle's work raises are cleared again when the
// caller had none raised, so that the unit is left as it was found.
//
// The compiler may move register arithmetic across an asm statement, even a
// volatile one; the entry points therefore pass their inputs and results
// through Opaque, which ties them to memory between the two control-word
// loads.
class X87Unit {
public:
    X87Unit() {
        asm volatile("fnstcw %0" : "=m"(saved_));
        asm volatile("fnstsw %0" : "=m"(status_));
        const std::uint16_t wanted = OracleControlWord;
        asm volatile("fldcw %0" : : "m"(wanted) : "memory");
    }
    ~X87Unit() {
        if ((status_ & 0x3F) == 0) {
            asm volatile("fnclex" : : : "memory");
        }
        asm volatile("fldcw %0" : : "m"(saved_) : "memory");
    }
    X87Unit(const X87Unit&) = delete;
    X87Unit& operator=(const X87Unit&) = delete;

private:
    std::uint16_t saved_ = 0;
    std::uint16_t status_ = 0;
};

// Makes the compiler forget what it knows of value: it is read from memory
// after this point and must have been computed before it.
template <typename T>
void Opaque(T& value) {
    asm volatile("" : "+m"(value));
}

void Opaque(MoneyAmount& amount) {
    Opaque(amount.Rubles);
    Opaque(amount.Kopecks);
}

void Opaque(VatAmounts& amounts) {
    Opaque(amounts.gross);
    Opaque(amounts.net);
    Opaque(amounts.vat);
}

// The ten bytes of an x87 value: the significand, then the sign and the
// biased exponent.
Extended FromLongDouble(long double value) {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    Extended extended;
    std::uint16_t signExponent = 0;
    std::memcpy(&extended.Significand, bytes, 8);
    std::memcpy(&signExponent, bytes + 8, 2);
    extended.Exponent = static_cast<std::uint16_t>(signExponent & 0x7FFFu);
    extended.Negative = (signExponent & 0x8000u) != 0;
    return extended;
}

long double ToLongDouble(const Extended& extended) {
    unsigned char bytes[sizeof(long double)] = {};
    const auto signExponent =
        static_cast<std::uint16_t>(extended.Exponent | (extended.Negative ? 0x8000u : 0u));
    std::memcpy(bytes, &extended.Significand, 8);
    std::memcpy(bytes + 8, &signExponent, 2);
    long double value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// --- The reading, as the calculator did it before its software arithmetic.

constexpr int ExponentDigitLimit = 500;
constexpr long long LargestDecimalOrder = 4932;
constexpr long long SmallestDecimalOrder = -4952;

struct NumberParts {
    bool Negative = false;
    std::string_view IntDigits;
    std::string_view FracDigits;
    int Exponent = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The grammar, an independent copy: a fault in the library's scanner must
// show as a difference here.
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
    while (pos < size && IsDigit(text[pos])) {
        ++pos;
    }
    const std::string_view intDigits = text.substr(intStart, pos - intStart);
    bool haveSeparator = false;
    std::string_view fracDigits;
    if (pos < size && text[pos] == separator) {
        haveSeparator = true;
        ++pos;
        const std::size_t fracStart = pos;
        while (pos < size && IsDigit(text[pos])) {
            ++pos;
        }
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

// The C locale, so that strtold_l always expects ".".
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Only the canonical form [-]digits[.digits][e[-]digits] reaches strtold_l,
// so none of its own forms (inf, nan, hexadecimal) can slip through.
bool ConvertCanonical(const std::string& canonical, long double& value) {
    const locale_t locale = CLocale();
    if (locale == static_cast<locale_t>(nullptr)) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long double result = strtold_l(canonical.c_str(), &end, locale);
    if (end != canonical.c_str() + canonical.size()) {
        return false;
    }
    // ERANGE comes for overflow (a failure) and for underflow (a tiny value
    // becomes 0 or a subnormal and is accepted).
    if (errno == ERANGE && std::isinf(result)) {
        return false;
    }
    value = result;
    return true;
}

bool TryTextToFloat(std::string_view text, char separator, long double& value) {
    NumberParts parts;
    if (!ScanNumber(text, separator, parts)) {
        return false;
    }
    const std::string_view intDigits = parts.IntDigits;
    const std::string_view fracDigits = parts.FracDigits;
    const int exponent = parts.Exponent;
    const std::size_t intLead = intDigits.find_first_not_of('0');
    const std::size_t fracLead = fracDigits.find_first_not_of('0');
    if (intLead != std::string_view::npos) {
        const auto order = static_cast<long long>(intDigits.size() - intLead) - 1 + exponent;
        if (order > LargestDecimalOrder) {
            return false;
        }
    } else if (fracLead != std::string_view::npos) {
        const long long order = -static_cast<long long>(fracLead) - 1 + exponent;
        if (order < SmallestDecimalOrder) {
            value = parts.Negative ? -0.0L : 0.0L;
            return true;
        }
    }
    std::string canonical;
    canonical.reserve(intDigits.size() + fracDigits.size() + 10);
    if (parts.Negative) {
        canonical.push_back('-');
    }
    if (intDigits.empty() && fracDigits.empty()) {
        canonical.push_back('0');
    } else {
        canonical.append(intDigits.empty() ? std::string_view("0") : intDigits);
        if (!fracDigits.empty()) {
            canonical.push_back('.');
            canonical.append(fracDigits);
        }
    }
    if (exponent != 0) {
        canonical.push_back('e');
        canonical.append(std::to_string(exponent));
    }
    return ConvertCanonical(canonical, value);
}

// The spaces that go: the space and the UTF-8 of U+00A0, U+202F and U+2009.
constexpr std::string_view DroppedSpaces[] = {" ", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};

void NormaliseAmountText(std::string_view text, char separator, std::string& normalised) {
    normalised.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        const auto dropped =
            std::find_if(std::begin(DroppedSpaces), std::end(DroppedSpaces),
                         [&](std::string_view space) { return rest.starts_with(space); });
        if (dropped != std::end(DroppedSpaces)) {
            i += dropped->size();
            continue;
        }
        normalised.push_back(text[i] == '.' || text[i] == ',' ? separator : text[i]);
        ++i;
    }
}

// --- The money arithmetic in long double.

constexpr long double TwoPow63 = 9223372036854775808.0L;
// DBL_MAX plus half an ulp: the midpoint rounds to even, i.e. up to 2^1024.
constexpr long double DoubleOverflowThreshold = 0x1.fffffffffffff8p1023L;

bool StoreDouble(long double value, double& stored) {
    if (std::fabs(value) >= DoubleOverflowThreshold) {
        return false;
    }
    stored = static_cast<double>(value);
    return true;
}

std::int64_t RoundHalfEven(long double value) {
    const long double whole = std::trunc(value);
    const long double rest = value - whole;
    auto result = static_cast<std::int64_t>(whole);
    const long double half = 0.5L;
    if (std::fabs(rest) > half || (std::fabs(rest) == half && result % 2 != 0)) {
        result += rest < 0 ? -1 : 1;
    }
    return result;
}

bool Split(double value, MoneyAmount& amount) {
    // A NaN fails the comparison too.
    if (!(std::fabs(static_cast<long double>(value)) < TwoPow63)) {
        return false;
    }
    amount.Rubles = static_cast<std::int64_t>(value);
    const long double difference = static_cast<long double>(value) - amount.Rubles;
    amount.Kopecks = RoundHalfEven(difference * 100.0L);
    if (amount.Kopecks == 100) {
        amount.Kopecks = 0;
        ++amount.Rubles;
    } else if (amount.Kopecks == -100) {
        amount.Kopecks = 0;
        --amount.Rubles;
    }
    return true;
}

bool AmountValue(const MoneyAmount& amount, double& value) {
    const long double kopecks = static_cast<long double>(amount.Kopecks) / 100.0L;
    return StoreDouble(static_cast<long double>(amount.Rubles) + kopecks, value);
}

Error FromGross(const MoneyAmount& entered, int rate, VatAmounts& amounts) {
    double gross = 0;
    double vat = 0;
    double net = 0;
    MoneyAmount vatAmount;
    MoneyAmount netAmount;
    if (!AmountValue(entered, gross)) {
        return Error::Overflow;
    }
    const long double quotient = static_cast<long double>(gross) / (100.0L + rate);
    if (!StoreDouble(quotient * static_cast<long double>(rate), vat)) {
        return Error::Overflow;
    }
    if (!Split(vat, vatAmount)) {
        return Error::InvalidOp;
    }
    if (!StoreDouble(static_cast<long double>(gross) - vat, net)) {
        return Error::Overflow;
    }
    if (!Split(net, netAmount)) {
        return Error::InvalidOp;
    }
    amounts = {entered, netAmount, vatAmount};
    return Error::None;
}

Error FromNet(const MoneyAmount& entered, int rate, VatAmounts& amounts) {
    double net = 0;
    double gross = 0;
    double vat = 0;
    MoneyAmount grossAmount;
    MoneyAmount vatAmount;
    if (!AmountValue(entered, net)) {
        return Error::Overflow;
    }
    const long double product = static_cast<long double>(net) * (100.0L + rate);
    if (!StoreDouble(product / 100.0L, gross)) {
        return Error::Overflow;
    }
    if (!Split(gross, grossAmount)) {
        return Error::InvalidOp;
    }
    if (!StoreDouble(static_cast<long double>(gross) - net, vat)) {
        return Error::Overflow;
    }
    if (!Split(vat, vatAmount)) {
        return Error::InvalidOp;
    }
    amounts = {grossAmount, entered, vatAmount};
    return Error::None;
}

Error CalculateText(std::string_view text, char separator, Direction direction, int rate,
                    VatAmounts& amounts) {
    std::string normalised;
    NormaliseAmountText(text, separator, normalised);
    long double parsed = 0;
    if (!TryTextToFloat(normalised, separator, parsed)) {
        return normalised.empty() ? Error::Empty : Error::BadFormat;
    }
    double value = 0;
    if (!StoreDouble(parsed, value)) {
        return Error::Overflow;
    }
    MoneyAmount entered;
    if (!Split(value, entered)) {
        return Error::InvalidOp;
    }
    return direction == Direction::FromGross ? FromGross(entered, rate, amounts)
                                             : FromNet(entered, rate, amounts);
}

}  // namespace

bool X87ReadExtended(std::string_view text, char separator, Extended& value) {
    const X87Unit unit;
    long double read = 0;
    const bool ok = TryTextToFloat(text, separator, read);
    Opaque(read);
    if (ok) {
        value = FromLongDouble(read);
    }
    return ok;
}

bool X87StoreDouble(const Extended& value, double& stored) {
    const X87Unit unit;
    long double extended = ToLongDouble(value);
    Opaque(extended);
    double result = 0;
    const bool ok = StoreDouble(extended, result);
    Opaque(result);
    if (ok) {
        stored = result;
    }
    return ok;
}

bool X87SplitAmount(double value, MoneyAmount& amount) {
    const X87Unit unit;
    Opaque(value);
    MoneyAmount result;
    const bool ok = Split(value, result);
    Opaque(result);
    if (ok) {
        amount = result;
    }
    return ok;
}

bool X87AmountValue(const MoneyAmount& amount, double& value) {
    const X87Unit unit;
    MoneyAmount entered = amount;
    Opaque(entered);
    double result = 0;
    const bool ok = AmountValue(entered, result);
    Opaque(result);
    if (ok) {
        value = result;
    }
    return ok;
}

Error X87CalculateFromGross(const MoneyAmount& entered, int rate, VatAmounts& amounts) {
    const X87Unit unit;
    MoneyAmount amount = entered;
    Opaque(amount);
    Opaque(rate);
    VatAmounts result;
    const Error error = FromGross(amount, rate, result);
    Opaque(result);
    amounts = result;
    return error;
}

Error X87CalculateFromNet(const MoneyAmount& entered, int rate, VatAmounts& amounts) {
    const X87Unit unit;
    MoneyAmount amount = entered;
    Opaque(amount);
    Opaque(rate);
    VatAmounts result;
    const Error error = FromNet(amount, rate, result);
    Opaque(result);
    amounts = result;
    return error;
}

Error X87Calculate(std::string_view text, char separator, Direction direction, int rate,
                   VatAmounts& amounts) {
    const X87Unit unit;
    Opaque(rate);
    VatAmounts result;
    const Error error = CalculateText(text, separator, direction, rate, result);
    Opaque(result);
    amounts = result;
    return error;
}

}  // namespace nds::test
