#include "calc/Functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "nds/nds.h"

namespace nds::calc {

namespace {

// An omitted option and an empty text both mean the default: Calc passes
// nothing for "=NDSVAT(A1;;"net")", and a text cell cleared to "" is the
// spreadsheet's way of leaving a choice open.
bool IsDefault(const Value& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return true;
    }
    const auto* text = std::get_if<std::string_view>(&value);
    return text != nullptr && text->empty();
}

// An empty text amount: the "" with which =IF(A2="";"";A2) and a template's
// blank rows leave a row empty, whose result is empty too.
bool IsBlank(const Value& amount) {
    const auto* text = std::get_if<std::string_view>(&amount);
    return text != nullptr && text->empty();
}

std::string Quoted(const Value& value) {
    if (const auto* text = std::get_if<std::string_view>(&value)) {
        return "\"" + std::string(*text) + "\"";
    }
    std::string number;
    AmountText(value, number);
    return number;
}

// An option given by one of the library's words, read by the library's
// table into its field of options; an omitted or default one leaves the
// field as Options{} has it, the library's default. Calc hands an add-in a
// blank cell as the number 0, which no word can be mistaken for, so 0 is the
// default too; any other number is refused, as is a word that names nothing.
void ReadWordOption(std::string_view name, const Value& value, Options& options) {
    const WordOption* option = FindWordOption(name);
    if (option == nullptr) {
        throw std::logic_error("the library has no words option " + std::string(name));
    }
    const auto* number = std::get_if<double>(&value);
    if (IsDefault(value) || (number != nullptr && *number == 0.0)) {
        return;
    }
    const auto* text = std::get_if<std::string_view>(&value);
    if (text != nullptr && option->read(*text, options)) {
        return;
    }
    std::string word;
    if (text != nullptr) {
        word = *text;
    } else {
        AmountText(value, word);
    }
    throw OptionError(std::string(name) + ": " + WordRefusal(*option, word));
}

// The whole number of percent that a double stands for, allowing the few
// units in the last place that a computed rate carries (=0,07*100 is
// 7,000000000000001). The unit is taken at the whole number, so the
// tolerance is exact; only 0 itself is 0, as no ulp of 0 is meaningful.
// Range-checked before the conversion to int, which is undefined for a
// double out of the int's range (NaN included).
constexpr double kRateUlps = 8.0;

std::optional<int> WholePercent(double percent) {
    if (!(percent >= 0.0 && percent <= 101.0)) {
        return std::nullopt;
    }
    const double whole = std::round(percent);
    if (whole == 0.0) {
        return percent == 0.0 ? std::optional<int>(0) : std::nullopt;
    }
    const double ulp = std::nextafter(whole, 1000.0) - whole;
    if (std::fabs(percent - whole) > kRateUlps * ulp) {
        return std::nullopt;
    }
    return static_cast<int>(whole);
}

// The rate: a whole percent from 0 to 100 as a number or as a text of
// digits, or a fraction below 1 as a percent cell holds it (18 % is the
// number 0,18). The number 1 is refused: it is 1 % typed and 100 % from a
// percent cell alike, and the add-in sees the value, never the cell's
// format; TRUE() is that same number 1. A blank cell is the number 0 here,
// and so the rate 0: the add-in cannot tell it from a 0 that was typed.
int RateOption(const Value& value) {
    if (IsDefault(value)) {
        return StandardVatRate;
    }
    std::optional<int> rate;
    if (const auto* number = std::get_if<double>(&value)) {
        const std::optional<int> whole = WholePercent(*number);
        if (whole == 1) {
            throw OptionError("ambiguous rate: " + Quoted(value) +
                              " is 1 % or 100 %; give 100, or 1% or the text \"1\" for 1 %");
        }
        // The product is one rounding off 100 times the fraction, within the
        // tolerance of WholePercent.
        rate = *number > 0.0 && *number < 1.0 ? WholePercent(*number * 100.0) : whole;
    } else {
        rate = ParseRate(std::get<std::string_view>(value));
    }
    if (!rate || !IsValidRate(*rate)) {
        throw OptionError("invalid rate: " + Quoted(value) + "; " + std::string(RateRule()) +
                          ", or a fraction below 1 (0.2 for 20 %)");
    }
    return *rate;
}

// A decimal of up to 15 significant digits, digits[0] not 0 (but for 0
// itself): the value is 0.d1d2... times 10^(exponent + 1).
struct Decimal {
    char digits[16];
    std::size_t count = 0;
    int exponent = 0;
};

// The significant digits and the exponent of to_chars' scientific form
// ("9.62594999999999e+02").
Decimal ReadScientific(const char* first, const char* last) {
    Decimal decimal;
    const char* e = std::find(first, last, 'e');
    for (const char* digit = first; digit != e; ++digit) {
        if (*digit != '.' && decimal.count < sizeof decimal.digits) {
            decimal.digits[decimal.count++] = *digit;
        }
    }
    const char* exponent = e == last ? last : e + 1;
    if (exponent != last && *exponent == '+') {
        ++exponent;
    }
    if (std::from_chars(exponent, last, decimal.exponent).ec != std::errc()) {
        throw std::logic_error("to_chars wrote no exponent");
    }
    return decimal;
}

// True when the positive double x is exactly digits * 10^power: x is
// odd * 2^q (frexp and ldexp are exact, in any rounding mode), and the two
// sides are equal when their odd parts and their powers of 2 are. An odd
// part beyond 2^54 is no double's.
bool IsExactly(double x, std::uint64_t digits, int power) {
    int binaryExponent = 0;
    const double significand = std::ldexp(std::frexp(x, &binaryExponent), 53);
    if (!(significand >= 0x1p52 && significand < 0x1p53)) {
        throw std::logic_error("a positive double's significand out of [2^52, 2^53)");
    }
    auto odd = static_cast<std::uint64_t>(significand);
    int q = binaryExponent - 53;
    while (odd % 2 == 0) {
        odd /= 2;
        ++q;
    }
    int a = 0;
    while (digits % 2 == 0) {
        digits /= 2;
        ++a;
    }
    // digits * 2^a * 10^power = odd * 2^q, digits now odd.
    std::uint64_t left = digits;
    std::uint64_t right = odd;
    for (int i = 0; i < (power < 0 ? -power : power); ++i) {
        std::uint64_t& scaled = power < 0 ? right : left;
        if (scaled > (std::uint64_t{1} << 54)) {
            return false;
        }
        scaled *= 5;
    }
    return left == right && a + power == q;
}

// The 15 significant digits of a finite positive double, as Calc shows it:
// rounded correctly, and an exact half away from zero (10000000000000,25
// shows as 10000000000000,3), where to_chars would round it to even.
// to_chars works on the exact binary value in integer arithmetic, whatever
// the floating-point environment.
Decimal FifteenDigits(double x) {
    // "9.999999999999999e+308" is the longest: 22.
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 15);
    if (written.ec != std::errc()) {
        throw std::logic_error("a double's 16 digits do not fit 32 characters");
    }
    Decimal sixteen = ReadScientific(text, written.ptr);
    std::uint64_t digits = 0;
    for (std::size_t i = 0; i < sixteen.count; ++i) {
        digits = digits * 10 + static_cast<std::uint64_t>(sixteen.digits[i] - '0');
    }
    if (sixteen.count == 16 && sixteen.digits[15] == '5' &&
        IsExactly(x, digits, sixteen.exponent - 15)) {
        // The half: the first 15 digits and one more in the last of them.
        Decimal up;
        up.exponent = sixteen.exponent;
        std::uint64_t fifteen = digits / 10 + 1;
        if (fifteen == 1000000000000000) {
            fifteen /= 10;
            ++up.exponent;
        }
        up.count = 15;
        for (std::size_t i = up.count; i-- > 0; fifteen /= 10) {
            up.digits[i] = static_cast<char>('0' + fifteen % 10);
        }
        return up;
    }
    written = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 14);
    if (written.ec != std::errc()) {
        throw std::logic_error("a double's 15 digits do not fit 32 characters");
    }
    return ReadScientific(text, written.ptr);
}

// A decimal as plain figures without trailing zeros ("962.595"), which every
// reader of amounts takes and a message shows as a person writes it; built
// on the stack, as a sheet's recalculation does this once a cell. Exponents
// beyond +-30, far out of any amount, are written with an e ("1.5e300"):
// the library reads them and refuses them as out of range.
void WritePlain(bool negative, Decimal decimal, std::string& out) {
    while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0') {
        --decimal.count;
    }
    // "-0." and 29 zeros before 15 digits is the longest: 48.
    char text[64];
    char* end = text;
    if (negative) {
        *end++ = '-';
    }
    const char* digits = decimal.digits;
    const std::size_t count = decimal.count;
    if (decimal.exponent < -30 || decimal.exponent > 30) {
        *end++ = digits[0];
        if (count > 1) {
            *end++ = '.';
            end = std::copy(digits + 1, digits + count, end);
        }
        *end++ = 'e';
        end = std::to_chars(end, text + sizeof text, decimal.exponent).ptr;
    } else if (decimal.exponent < 0) {
        *end++ = '0';
        *end++ = '.';
        end = std::fill_n(end, -decimal.exponent - 1, '0');
        end = std::copy_n(digits, count, end);
    } else {
        const auto integerDigits = static_cast<std::size_t>(decimal.exponent) + 1;
        end = std::copy_n(digits, std::min(count, integerDigits), end);
        if (count > integerDigits) {
            *end++ = '.';
            end = std::copy(digits + integerDigits, digits + count, end);
        } else {
            end = std::fill_n(end, integerDigits - count, '0');
        }
    }
    out.assign(text, end);
}

// The library's figures with "." as the separator ("180.00"), read back as
// the double nearest to them: a number with two decimals, as Calc's own
// ROUND(x; 2) gives.
double Number(const std::string& figures) {
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(figures.data(), figures.data() + figures.size(), value);
    if (error != std::errc() || end != figures.data() + figures.size()) {
        throw std::logic_error("the library's amount \"" + figures + "\" is not a number");
    }
    return value;
}

// The result is reused from call to call: a recalculation of a sheet calls
// the functions once per cell, and the result's strings keep their capacity.
// Calc may interpret formulas in threads of its own, so each has its own.
const Result& Calculation(const Value& amount, const Options& options) {
    thread_local std::string buffer;
    thread_local Result result;
    Calculate(AmountText(amount, buffer), options, result);
    if (!result.ok()) {
        throw AmountError(result.message);
    }
    return result;
}

Options CalculationOptions(const Value& rate, const Value& rounding) {
    Options options;
    options.rate = RateOption(rate);
    ReadWordOption("rounding", rounding, options);
    options.decimalSeparator = '.';
    return options;
}

}  // namespace

std::string_view AmountText(const Value& amount, std::string& buffer) {
    if (const auto* text = std::get_if<std::string_view>(&amount)) {
        return *text;
    }
    if (const auto* number = std::get_if<double>(&amount)) {
        // Calc shows a number, and its ROUND rounds it, at 15 significant
        // digits: =5775,57*20/120 is the double 962,5949999999999, shown
        // and rounded by Calc as 962,595 and so 962,60. The shortest text
        // that reads back as the same double would keep the 16th digit, and
        // from 2^54 or so it is the double's whole binary integer (2^54 is
        // 18014398509481984; Calc shows 1,8014398509482E+016).
        const double x = *number;
        if (!std::isfinite(x)) {
            // Calc passes none; a macro may. The library refuses the text.
            buffer = std::isnan(x) ? "nan" : "inf";
        } else if (std::fabs(x) < 0x1p53 && std::trunc(x) == x) {
            // A whole number below 2^53 Calc shows with all its digits, and
            // every one of them is exact. In range of the conversion.
            char digits[24];
            buffer.assign(
                digits,
                std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(x)).ptr);
        } else {
            WritePlain(std::signbit(x), FifteenDigits(std::fabs(x)), buffer);
        }
        return buffer;
    }
    // Omitted: the library's "Введите число!".
    return {};
}

std::string Words(const Value& amount, const Value& style, const Value& currency,
                  const Value& grammaticalCase, const Value& fraction) {
    Options options;
    ReadWordOption("style", style, options);
    ReadWordOption("currency", currency, options);
    ReadWordOption("case", grammaticalCase, options);
    ReadWordOption("fraction", fraction, options);
    if (IsBlank(amount)) {
        return {};
    }
    // The separator of the contract style's figures, as a Russian document
    // writes them; SpellAmount reads "." and "," alike.
    options.decimalSeparator = ',';
    std::string buffer;
    std::string words;
    const Error error = SpellAmount(AmountText(amount, buffer), options, words);
    if (error != Error::None) {
        throw AmountError(std::string(Message(error)));
    }
    return words;
}

std::optional<double> Vat(const Value& amount, const Value& rate, const Value& direction,
                          const Value& rounding) {
    Options options = CalculationOptions(rate, rounding);
    ReadWordOption("direction", direction, options);
    if (IsBlank(amount)) {
        return std::nullopt;
    }
    return Number(Calculation(amount, options).vat.number);
}

std::optional<double> Net(const Value& amount, const Value& rate, const Value& rounding) {
    Options options = CalculationOptions(rate, rounding);
    options.direction = Direction::FromGross;
    if (IsBlank(amount)) {
        return std::nullopt;
    }
    return Number(Calculation(amount, options).net.number);
}

std::optional<double> Gross(const Value& amount, const Value& rate, const Value& rounding) {
    Options options = CalculationOptions(rate, rounding);
    options.direction = Direction::FromNet;
    if (IsBlank(amount)) {
        return std::nullopt;
    }
    return Number(Calculation(amount, options).gross.number);
}

}  // namespace nds::calc
