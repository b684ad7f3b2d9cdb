#pragma once

// The four spreadsheet functions of the add-in over the library, apart from
// UNO: NdsAddIn.cpp turns Calc's arguments into Values and the two
// exceptions into Calc's error values.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace nds::calc {

// One argument as a cell holds it: omitted (no argument, or nothing between
// two semicolons), a number, or a text in UTF-8.
using Value = std::variant<std::monostate, double, std::string_view>;

// An amount that gives no result; what() is the calculator's message
// ("Неверный формат входных данных!").
class AmountError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An option that is none of its words ("currency: 'usd2' is not one of: RUB,
// USD, ..."), or a rate outside 0 ... 100.
class OptionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The text that an amount is read from. A number is written as Calc shows it,
// rounded to 15 significant digits (1180.1 as "1180.1", never
// "1180.0999999999999"; 962.5949999999999 as "962.595"), so that a typed
// number is read as it was typed and a computed one as Calc's ROUND takes
// it; a text is taken as it is. buffer holds the number's text.
std::string_view AmountText(const Value& amount, std::string& buffer);

// NDSWORDS(amount; [style]; [currency]; [case]; [fraction]): the words line
// of the library's SpellAmount, rounded to kopecks halves away from zero,
// with "," in the figures of the contract style. The options are the
// library's words, each omitted one its default, so that a sheet written
// for NDSWORDS(amount; [style]) computes as it did. An empty text amount
// gives an empty text, and the three below nothing, once the options are
// valid.
std::string Words(const Value& amount, const Value& style, const Value& currency,
                  const Value& grammaticalCase, const Value& fraction);

// NDSVAT(amount; [rate]; [direction]; [rounding]).
std::optional<double> Vat(const Value& amount, const Value& rate, const Value& direction,
                          const Value& rounding);

// NDSNET(amount; [rate]; [rounding]): the net amount of a gross amount.
std::optional<double> Net(const Value& amount, const Value& rate, const Value& rounding);

// NDSGROSS(amount; [rate]; [rounding]): the gross amount of a net amount.
std::optional<double> Gross(const Value& amount, const Value& rate, const Value& rounding);

}  // namespace nds::calc
