// What the front ends take from the library beside the calculation: the
// words of a typed amount, and the names of the errors for programs and for
// readers without Cyrillic. Apart from Calculate.cpp, whose hot path they
// are not on.

#include <string>
#include <string_view>

#include "lib/Calculation.h"
#include "nds/nds.h"

namespace nds {

Error SpellAmount(std::string_view text, const Options& options, std::string& words) {
    detail::CheckOptions(options);
    // Rate 0 and half-up: the amount as it was typed, rounded as a decimal
    // number, so that 1180.005 is 1180.01 as the person who typed it means;
    // the calculator's binary reading would give 1180.00.
    Options reading = options;
    reading.rate = 0;
    reading.rounding = Rounding::HalfUp;
    MoneyAmount amount;
    const Error error = ReadAmount(text, reading, amount);
    if (error != Error::None) {
        words.clear();
        return error;
    }
    words = AmountInWords(amount, options);
    return Error::None;
}

std::string_view ErrorName(Error error) {
    switch (error) {
        case Error::None:
            return {};
        case Error::Empty:
            return "empty";
        case Error::BadFormat:
            return "bad_format";
        case Error::InvalidOp:
            return "invalid_op";
        case Error::Overflow:
            return "overflow";
    }
    return "bad_format";
}

std::string_view EnglishMessage(Error error) {
    switch (error) {
        case Error::Empty:
            return "enter a number";
        case Error::BadFormat:
            return "invalid format of the input data";
        case Error::None:
        case Error::InvalidOp:
        case Error::Overflow:
            break;
    }
    // The calculator's own messages for these are English already.
    return Message(error);
}

}  // namespace nds
