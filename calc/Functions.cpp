#include "calc/Functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

// An option given by one of the library's words. Calc hands an add-in a
// blank cell as the number 0, which no word can be mistaken for, so 0 is the
// default too; any other number is refused.
template <typename Enum>
Enum WordOption(const Value& value, Enum fallback, const char* name,
                std::optional<Enum> (*parse)(std::string_view), std::string_view words) {
    const auto* number = std::get_if<double>(&value);
    if (IsDefault(value) || (number != nullptr && *number == 0.0)) {
        return fallback;
    }
    if (const auto* text = std::get_if<std::string_view>(&value)) {
        if (const std::optional<Enum> word = parse(*text)) {
            return *word;
        }
    }
    throw OptionError("invalid " + std::string(name) + ": " + Quoted(value) + "; the " + name +
                      " is one of: " + std::string(words));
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

// Writes to_chars' scientific form [first, last) ("9.62595000000000e+02") as
// plain decimal figures without trailing zeros ("962.595"), which every
// reader of amounts takes and a message shows as a person writes it; into a
// buffer of the stack, as a sheet's recalculation does this once a cell.
// Exponents beyond +-30, far out of any amount, keep their e: the library
// reads them and refuses them as out of range.
void Plain(const char* first, const char* last, std::string& out) {
    const char* e = std::find(first, last, 'e');
    const char* exponentBegin = e == last ? last : e + 1;
    if (exponentBegin != last && *exponentBegin == '+') {
        ++exponentBegin;
    }
    int exponent = 0;
    if (e == last || std::from_chars(exponentBegin, last, exponent).ec != std::errc() ||
        exponent < -30 || exponent > 30) {
        out.assign(first, last);  // inf, nan, or out of any amount's range
        return;
    }
    // "-0." and 29 zeros before 15 digits is the longest: 48.
    char figures[16];
    std::size_t count = 0;
    const bool negative = *first == '-';
    for (const char* digit = negative ? first + 1 : first; digit != e; ++digit) {
        if (*digit != '.') {
            figures[count++] = *digit;
        }
    }
    while (count > 1 && figures[count - 1] == '0') {
        --count;
    }
    char text[64];
    char* end = text;
    if (negative) {
        *end++ = '-';
    }
    if (exponent < 0) {
        *end++ = '0';
        *end++ = '.';
        end = std::fill_n(end, -exponent - 1, '0');
        end = std::copy_n(figures, count, end);
    } else {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        end = std::copy_n(figures, std::min(count, integerDigits), end);
        if (count > integerDigits) {
            *end++ = '.';
            end = std::copy(figures + integerDigits, figures + count, end);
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
    options.rounding =
        WordOption(rounding, Rounding::Auto, "rounding", &ParseRounding, RoundingWords());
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
        // from 2^54 or so it is the double's whole binary integer. to_chars
        // rounds the exact binary value correctly, halves to even, in
        // integer arithmetic, whatever the floating-point environment.
        // "-9.99999999999999e-308" is the longest: 22.
        char digits[32];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *number,
                                                std::chars_format::scientific, 14);
        if (error != std::errc()) {
            throw std::logic_error("a double's 15 digits do not fit 32 characters");
        }
        Plain(digits, end, buffer);
        return buffer;
    }
    // Omitted: the library's "Введите число!".
    return {};
}

std::string Words(const Value& amount, const Value& style) {
    const Style chosen = WordOption(style, Style::Plain, "style", &ParseStyle, StyleWords());
    if (IsBlank(amount)) {
        return {};
    }
    // Rate 0 and half-up: the amount as it was entered, rounded as a decimal
    // number, so that 1180.005 is 1180.01 as the person who typed it means;
    // the calculator's binary reading would give 1180.00.
    Options options;
    options.rate = 0;
    options.rounding = Rounding::HalfUp;
    options.decimalSeparator = ',';
    std::string buffer;
    MoneyAmount entered;
    const Error error = ReadAmount(AmountText(amount, buffer), options, entered);
    if (error != Error::None) {
        throw AmountError(std::string(Message(error)));
    }
    return AmountInWords(entered, chosen, ',');
}

std::optional<double> Vat(const Value& amount, const Value& rate, const Value& direction,
                          const Value& rounding) {
    Options options = CalculationOptions(rate, rounding);
    options.direction =
        WordOption(direction, Direction::FromGross, "direction", &ParseDirection, DirectionWords());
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
