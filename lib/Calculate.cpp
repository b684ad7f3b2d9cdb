#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "lib/money/HalfUp.h"
#include "lib/money/Money.h"
#include "lib/words/Grammar.h"
#include "lib/words/Words.h"
#include "nds/nds.h"

namespace nds {

namespace {

void SetTexts(AmountTexts& texts, const MoneyAmount& amount, const Options& options) {
    const char separator = options.decimalSeparator;
    // Appended into the caller's strings, which keep their capacity when a
    // result is reused.
    texts.value = amount;
    texts.number.clear();
    detail::AppendFormattedAmount(texts.number, amount, separator);
    texts.words.clear();
    texts.words.reserve(160);  // the longest lines, at 2^63, are about 300 bytes
    // The calculator's own line keeps its own code; the amounts of a
    // calculation always pass the kopecks' check of the declined one.
    if (detail::HasDefaultWords(options)) {
        detail::AppendAmountInWords(texts.words, amount, options.style, separator);
    } else {
        detail::AppendDeclinedAmount(texts.words, amount, options);
    }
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

// The calculator's arithmetic: the entered text as an amount, then the two
// others derived from it.
Error ReadEntered(std::string_view text, char separator, std::string& normalised,
                  MoneyAmount& entered) {
    double value = 0;
    if (const Error error = detail::ParseAmountText(text, normalised, separator, value);
        error != Error::None) {
        return error;
    }
    return detail::SplitAmount(value, entered);
}

Error CalculateBinary(std::string_view text, const Options& options, std::string& normalised,
                      detail::VatAmounts& amounts) {
    MoneyAmount entered;
    if (const Error error = ReadEntered(text, options.decimalSeparator, normalised, entered);
        error != Error::None) {
        return error;
    }
    return options.direction == Direction::FromGross
               ? detail::CalculateFromGross(entered, options.rate, amounts)
               : detail::CalculateFromNet(entered, options.rate, amounts);
}

Error CalculateDecimal(std::string_view text, const Options& options, std::string& normalised,
                       detail::VatAmounts& amounts) {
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
    detail::CheckWordsOptions(options);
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

    // The normalised text is scratch space; the message string lends its
    // capacity, and is cleared before it is returned on success.
    std::string& normalised = result.message;
    detail::VatAmounts amounts;
    const Error error = EffectiveRounding(options.rounding, options.rate) == Rounding::HalfUp
                            ? CalculateDecimal(text, options, normalised, amounts)
                            : CalculateBinary(text, options, normalised, amounts);
    if (error != Error::None) {
        Fail(result, error);
        return;
    }
    result.error = Error::None;
    result.message.clear();
    SetTexts(result.gross, amounts.gross, options);
    SetTexts(result.net, amounts.net, options);
    SetTexts(result.vat, amounts.vat, options);
}

Result Calculate(std::string_view text, const Options& options) {
    Result result;
    Calculate(text, options, result);
    return result;
}

}  // namespace nds
