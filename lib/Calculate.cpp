#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

#include "lib/Calculation.h"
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
Error CalculateBinary(std::string_view normalised, const Options& options,
                      detail::VatAmounts& amounts) {
    double value = 0;
    MoneyAmount entered;
    if (Error error = detail::ReadNormalisedAmount(normalised, options.decimalSeparator, value);
        error != Error::None || (error = detail::SplitAmount(value, entered)) != Error::None) {
        return error;
    }
    return options.direction == Direction::FromGross
               ? detail::CalculateFromGross(entered, options.rate, amounts)
               : detail::CalculateFromNet(entered, options.rate, amounts);
}

Error CalculateDecimal(std::string_view normalised, const Options& options,
                       detail::VatAmounts& amounts) {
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

}  // namespace

// The options are the caller's mistake, not the user's, and are refused
// before the text is looked at.
void detail::CheckOptions(const Options& options) {
    CheckRate(options.rate);
    CheckDecimalSeparator(options.decimalSeparator);
    // An enum holds any value of its underlying type: Direction(7) is no
    // direction, though a comparison with FromGross alone would take it for
    // FromNet. The enumerators run from 0 to the last without gaps; a range
    // check costs less than a look-up of the name, on every calculation.
    if (!IsEnumerator(options.direction, Direction::FromNet)) {
        RefuseValue("direction", DirectionWords(), static_cast<int>(options.direction));
    }
    if (!IsEnumerator(options.rounding, Rounding::HalfUp)) {
        RefuseValue("rounding", RoundingWords(), static_cast<int>(options.rounding));
    }
    CheckStyle(options.style);
    CheckWordsOptions(options);
}

void detail::RefuseValue(std::string_view option, std::string_view words, int value) {
    throw std::invalid_argument("the " + std::string(option) + " must be one of " +
                                std::string(words) + ", not the value " + std::to_string(value));
}

void detail::CheckDecimalSeparator(char separator) {
    if (!IsValidDecimalSeparator(separator)) {
        throw std::invalid_argument(std::string(SeparatorRule()));
    }
}

void detail::CheckStyle(Style style) {
    if (!IsEnumerator(style, Style::Contract)) {
        RefuseValue("style", StyleWords(), static_cast<int>(style));
    }
}

void detail::CheckTextLength(std::string_view text) {
    if (text.size() > MaxTextLength) {
        throw std::invalid_argument("an amount text is at most " + std::to_string(MaxTextLength) +
                                    " bytes long, not " + std::to_string(text.size()));
    }
}

Error detail::CalculateNormalised(std::string_view normalised, const Options& options,
                                  VatAmounts& amounts) {
    return EffectiveRounding(options.rounding, options.rate) == Rounding::HalfUp
               ? CalculateDecimal(normalised, options, amounts)
               : CalculateBinary(normalised, options, amounts);
}

Error ReadAmount(std::string_view text, const Options& options, MoneyAmount& amount) {
    detail::CheckOptions(options);
    detail::CheckTextLength(text);
    std::string normalised;
    const char separator = options.decimalSeparator;
    detail::NormaliseAmountText(text, separator, normalised);
    Error error = Error::None;
    if (EffectiveRounding(options.rounding, options.rate) == Rounding::HalfUp) {
        bool negative = false;
        detail::Uint128 magnitude = 0;
        error = detail::ReadHalfUp(normalised, separator, amount, negative, magnitude);
    } else {
        double value = 0;
        error = detail::ReadNormalisedAmount(normalised, separator, value);
        if (error == Error::None) {
            error = detail::SplitAmount(value, amount);
        }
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
    detail::CheckOptions(options);
    detail::CheckTextLength(text);
    const char separator = options.decimalSeparator;

    // The normalised text is scratch space; the message string lends its
    // capacity, and is cleared before it is returned on success.
    std::string& normalised = result.message;
    detail::NormaliseAmountText(text, separator, normalised);
    detail::VatAmounts amounts;
    const Error error = detail::CalculateNormalised(normalised, options, amounts);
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
