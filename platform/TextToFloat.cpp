#include "nds/text_to_float.h"

#include <clocale>
#include <cstdlib>

#include <cerrno>
#include <cmath>
#include <limits>

#include "nds/exceptions.h"
#include "platform/NumberGrammar.h"

namespace nds {

namespace {

constexpr int ExponentDigitLimit = 500;

// Decimal orders of magnitude beyond which the extended range certainly ends:
// the largest extended value is about 1.19e4932, the smallest subnormal about
// 3.6e-4951. Deciding these cases by counting digits spares the conversion a
// pasted text of megabytes.
constexpr long long LargestDecimalOrder = 4932;
constexpr long long SmallestDecimalOrder = -4952;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The C locale, created once: strtold_l then always expects ".", whatever
// locale the window toolkit has switched the process to.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Converts the canonical text that the validator built: [-]digits[.digits][e[-]digits],
// with at least one digit before the exponent. Only this canonical form ever
// reaches strtold_l, so "inf", "nan", hexadecimal floats and locale forms that
// it would otherwise accept can never slip through.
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
    // ERANGE is reported for overflow (a failure) and for underflow (a tiny
    // value becomes 0 or a subnormal and is accepted).
    if (errno == ERANGE && std::isinf(result)) {
        return false;
    }
    value = result;
    return true;
}

}  // namespace

namespace detail {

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
        // Digits are taken only while the exponent is below the limit; a
        // digit after that stays in the text and fails the conversion below.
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

}  // namespace detail

bool TryTextToFloat(std::string_view text, char separator, long double& value) {
    detail::NumberParts parts;
    if (!detail::ScanNumber(text, separator, parts)) {
        return false;
    }
    const std::string_view intDigits = parts.IntDigits;
    const std::string_view fracDigits = parts.FracDigits;
    const int exponent = parts.Exponent;

    // The order of magnitude of the first significant digit, when there is one.
    const std::size_t intLead = intDigits.find_first_not_of('0');
    const std::size_t fracLead = fracDigits.find_first_not_of('0');
    if (intLead != std::string_view::npos) {
        const auto order = static_cast<long long>(intDigits.size() - intLead) - 1 + exponent;
        if (order > LargestDecimalOrder) {
            return false;  // overflows the extended range
        }
    } else if (fracLead != std::string_view::npos) {
        const long long order = -static_cast<long long>(fracLead) - 1 + exponent;
        if (order < SmallestDecimalOrder) {
            value = parts.Negative ? -0.0L : 0.0L;  // underflows to zero
            return true;
        }
    }

    std::string canonical;
    canonical.reserve(intDigits.size() + fracDigits.size() + 10);
    if (parts.Negative) {
        canonical.push_back('-');
    }
    if (intDigits.empty() && fracDigits.empty()) {
        canonical.push_back('0');  // "." alone, or a sign and ".", is zero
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

std::string InvalidFloatMessage(std::string_view text) {
    // Built by concatenation: the user's text is data, never a format string.
    std::string message;
    message.reserve(text.size() + 40);
    message.append("'").append(text).append("' is not a valid floating point value");
    return message;
}

long double TextToFloat(std::string_view text, char separator) {
    long double value = 0;
    if (!TryTextToFloat(text, separator, value)) {
        throw EConvertError(InvalidFloatMessage(text));
    }
    return value;
}

}  // namespace nds
