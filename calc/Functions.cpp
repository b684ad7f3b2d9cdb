#include "calc/Functions.h"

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

// The rate: a whole percent from 0 to 100, as a number or as a text of
// digits. A blank cell is the number 0 here, and so the rate 0: the add-in
// cannot tell it from a 0 that was typed. Checked before the conversion to
// int, which is undefined for a double out of the int's range.
int RateOption(const Value& value) {
    if (IsDefault(value)) {
        return StandardVatRate;
    }
    if (const auto* number = std::get_if<double>(&value)) {
        if (*number >= 0.0 && *number <= 100.0 && std::floor(*number) == *number) {
            return static_cast<int>(*number);
        }
    } else if (const std::optional<int> rate = ParseRate(std::get<std::string_view>(value))) {
        return *rate;
    }
    throw OptionError("invalid rate: " + Quoted(value) + "; " + std::string(RateRule()));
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
        // "-1.7976931348623157e+308" is the longest shortest form: 24.
        char digits[32];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *number);
        if (error != std::errc()) {
            throw std::logic_error("a double's shortest text does not fit 32 characters");
        }
        buffer.assign(digits, end);
        return buffer;
    }
    // Omitted: the library's "Введите число!".
    return {};
}

std::string Words(const Value& amount, const Value& style) {
    const Style chosen = WordOption(style, Style::Plain, "style", &ParseStyle, StyleWords());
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

double Vat(const Value& amount, const Value& rate, const Value& direction, const Value& rounding) {
    Options options = CalculationOptions(rate, rounding);
    options.direction =
        WordOption(direction, Direction::FromGross, "direction", &ParseDirection, DirectionWords());
    return Number(Calculation(amount, options).vat.number);
}

double Net(const Value& amount, const Value& rate, const Value& rounding) {
    Options options = CalculationOptions(rate, rounding);
    options.direction = Direction::FromGross;
    return Number(Calculation(amount, options).net.number);
}

double Gross(const Value& amount, const Value& rate, const Value& rounding) {
    Options options = CalculationOptions(rate, rounding);
    options.direction = Direction::FromNet;
    return Number(Calculation(amount, options).gross.number);
}

}  // namespace nds::calc
