#include <stdexcept>

#include "money/Detail.h"
#include "nds/nds.h"

namespace nds {

namespace {

void SetTexts(AmountTexts& texts, const MoneyAmount& amount, char separator) {
    // Appended into the caller's strings, which keep their capacity when a
    // result is reused.
    texts.value = amount;
    texts.number.clear();
    detail::AppendFormattedAmount(texts.number, amount, separator);
    texts.words.clear();
    texts.words.reserve(160);  // the longest lines, at 2^63, are about 300 bytes
    detail::AppendAmountInWords(texts.words, amount);
}

void Fail(Result& result, Error error) {
    result.error = error;
    result.message.assign(Message(error));
    for (AmountTexts* texts : {&result.gross, &result.net, &result.vat}) {
        texts->value = {};
        texts->number.clear();
        texts->words.clear();
    }
}

// The entered text as an amount, by the steps of ParseAmountText and
// SplitAmount, but reporting failure instead of raising it: bad input is
// common, and a thrown exception costs more than the whole calculation.
Error ReadEntered(std::string_view text, char separator, std::string& normalised,
                  MoneyAmount& entered) {
    detail::NormaliseAmountText(text, separator, normalised);
    long double parsed = 0;
    if (!TryTextToFloat(normalised, separator, parsed)) {
        // The message goes by the normalised text: "  " is as empty as "".
        return normalised.empty() ? Error::Empty : Error::BadFormat;
    }
    double value = 0;
    if (!detail::TryStoreDouble(parsed, value)) {
        return Error::Overflow;
    }
    if (!detail::FitsRubles(value)) {
        return Error::InvalidOp;
    }
    entered = SplitAmount(value);
    return Error::None;
}

}  // namespace

std::string_view Message(Error error) {
    switch (error) {
        case Error::None:
            return {};
        case Error::Empty:
            return "Введите число!";
        case Error::BadFormat:
            return "Неверный формат входных данных!";
        case Error::InvalidOp:
            return "Invalid floating point operation.";
        case Error::Overflow:
            return "Floating point overflow.";
    }
    return "Unknown error.";
}

void Calculate(std::string_view text, const Options& options, Result& result) {
    // The options are the caller's mistake, not the user's, and are refused
    // before the text is looked at.
    detail::CheckRate(options.rate);
    if (!IsValidDecimalSeparator(options.decimalSeparator)) {
        throw std::invalid_argument(
            "the decimal separator must be one printable ASCII character "
            "other than a digit, '+', '-', 'e' or 'E'");
    }
    const char separator = options.decimalSeparator;

    // The normalised text is scratch space; the message string lends its
    // capacity, and is cleared before it is returned on success.
    std::string& normalised = result.message;
    MoneyAmount entered;
    if (const Error error = ReadEntered(text, separator, normalised, entered);
        error != Error::None) {
        Fail(result, error);
        return;
    }

    VatAmounts amounts;
    try {
        amounts = options.direction == Direction::FromGross
                      ? CalculateFromGross(entered, options.rate)
                      : CalculateFromNet(entered, options.rate);
    } catch (const EInvalidOp&) {
        // A derived amount of 2^63 rubles or more: from the net amount, an
        // entered amount from about 7.8e18 rubles.
        Fail(result, Error::InvalidOp);
        return;
    } catch (const EOverflow&) {
        Fail(result, Error::Overflow);
        return;
    }
    result.error = Error::None;
    result.message.clear();
    SetTexts(result.gross, amounts.gross, separator);
    SetTexts(result.net, amounts.net, separator);
    SetTexts(result.vat, amounts.vat, separator);
}

Result Calculate(std::string_view text, const Options& options) {
    Result result;
    Calculate(text, options, result);
    return result;
}

}  // namespace nds
