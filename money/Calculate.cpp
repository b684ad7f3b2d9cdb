#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "lib/extended/Extended.h"
#include "lib/text/ReadNumber.h"
#include "money/Detail.h"
#include "nds/nds.h"

namespace nds {

namespace {

void SetTexts(AmountTexts& texts, const MoneyAmount& amount, char separator, Style style) {
    // Appended into the caller's strings, which keep their capacity when a
    // result is reused.
    texts.value = amount;
    texts.number.clear();
    detail::AppendFormattedAmount(texts.number, amount, separator);
    texts.words.clear();
    texts.words.reserve(160);  // the longest lines, at 2^63, are about 300 bytes
    detail::AppendAmountInWords(texts.words, amount, style, separator);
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

// The calculator's arithmetic. The entered text as an amount, by the steps of ParseAmountText and
// SplitAmount, but reporting failure instead of raising it: bad input is
// common, and a thrown exception costs more than the whole calculation.
Error ReadEntered(std::string_view text, char separator, std::string& normalised,
                  MoneyAmount& entered) {
    detail::NormaliseAmountText(text, separator, normalised);
    detail::Extended parsed;
    if (!detail::ReadExtended(normalised, separator, parsed)) {
        // The message goes by the normalised text: "  " is as empty as "".
        return normalised.empty() ? Error::Empty : Error::BadFormat;
    }
    double value = 0;
    if (!detail::TryStoreDouble(parsed, value)) {
        return Error::Overflow;
    }
    if (!detail::SplitDouble(value, entered.Rubles, entered.Kopecks)) {
        return Error::InvalidOp;
    }
    return Error::None;
}

Error CalculateBinary(std::string_view text, const Options& options, std::string& normalised,
                      VatAmounts& amounts) {
    MoneyAmount entered;
    if (const Error error = ReadEntered(text, options.decimalSeparator, normalised, entered);
        error != Error::None) {
        return error;
    }
    try {
        amounts = options.direction == Direction::FromGross
                      ? CalculateFromGross(entered, options.rate)
                      : CalculateFromNet(entered, options.rate);
    } catch (const EInvalidOp&) {
        // A derived amount of 2^63 rubles or more: from the net amount, an
        // entered amount from about 7.8e18 rubles.
        return Error::InvalidOp;
    } catch (const EOverflow&) {
        return Error::Overflow;
    }
    return Error::None;
}

Error CalculateDecimal(std::string_view text, const Options& options, std::string& normalised,
                       VatAmounts& amounts) {
    detail::NormaliseAmountText(text, options.decimalSeparator, normalised);
    MoneyAmount entered;
    bool negative = false;
    detail::Uint128 magnitude = 0;
    if (const Error error =
            detail::ReadHalfUp(normalised, options.decimalSeparator, entered, negative, magnitude);
        error != Error::None) {
        return error;
    }
    return detail::CalculateHalfUp(negative, magnitude, options.direction, options.rate, amounts);
}

// The options are the caller's mistake, not the user's, and are refused
// before the text is looked at.
void CheckOptions(const Options& options) {
    detail::CheckRate(options.rate);
    if (!IsValidDecimalSeparator(options.decimalSeparator)) {
        throw std::invalid_argument(
            "the decimal separator must be one printable ASCII character "
            "other than a digit, '+', '-', 'e' or 'E'");
    }
}

}  // namespace

Error ReadAmount(std::string_view text, const Options& options, MoneyAmount& amount) {
    CheckOptions(options);
    std::string normalised;
    const char separator = options.decimalSeparator;
    Error error = Error::None;
    if (EffectiveRounding(options.rounding, options.rate) == Rounding::HalfUp) {
        detail::NormaliseAmountText(text, separator, normalised);
        bool negative = false;
        detail::Uint128 magnitude = 0;
        error = detail::ReadHalfUp(normalised, separator, amount, negative, magnitude);
    } else {
        error = ReadEntered(text, separator, normalised, amount);
    }
    if (error != Error::None) {
        amount = {};
    }
    return error;
}

std::optional<int> ParseRate(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    const bool digitsOnly =
        !text.empty() && std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
    int rate = 0;
    if (!digitsOnly) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(first, last, rate);
    if (error != std::errc() || end != last || rate > 100) {
        return std::nullopt;
    }
    return rate;
}

Rounding EffectiveRounding(Rounding rounding, int rate) {
    if (rounding != Rounding::Auto) {
        return rounding;
    }
    return rate == StandardVatRate ? Rounding::Calculator : Rounding::HalfUp;
}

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
    CheckOptions(options);
    const char separator = options.decimalSeparator;

    // The normalised text is scratch space; the message string lends its
    // capacity, and is cleared before it is returned on success.
    std::string& normalised = result.message;
    VatAmounts amounts;
    const Error error = EffectiveRounding(options.rounding, options.rate) == Rounding::HalfUp
                            ? CalculateDecimal(text, options, normalised, amounts)
                            : CalculateBinary(text, options, normalised, amounts);
    if (error != Error::None) {
        Fail(result, error);
        return;
    }
    result.error = Error::None;
    result.message.clear();
    SetTexts(result.gross, amounts.gross, separator, options.style);
    SetTexts(result.net, amounts.net, separator, options.style);
    SetTexts(result.vat, amounts.vat, separator, options.style);
}

Result Calculate(std::string_view text, const Options& options) {
    Result result;
    Calculate(text, options, result);
    return result;
}

}  // namespace nds
