// The C interface over the C++ one. Nothing may leave these functions but a
// return: each catches everything, and the texts are written into the
// caller's fixed fields or buffer, never beyond them.
//
// No object with a destructor stands behind a call, neither static nor
// thread-local: a C program may calculate from an atexit handler or a
// thread-specific data destructor, after the C++ run time has destroyed such
// objects; a thread-local one would also keep the largest text that its
// thread ever calculated, and its registration with the run time would keep
// the library from being unloaded. The lines are written in stack storage
// and the normalised text in storage of the call's own.

#include "nds/c.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "lib/Calculation.h"
#include "lib/money/Money.h"
#include "lib/words/Grammar.h"
#include "lib/words/Words.h"
#include "nds/nds.h"
#include "nds/version.h"

namespace {

static_assert(static_cast<int>(nds::Error::Empty) == NDS_ERROR_EMPTY &&
                  static_cast<int>(nds::Error::BadFormat) == NDS_ERROR_BAD_FORMAT &&
                  static_cast<int>(nds::Error::InvalidOp) == NDS_ERROR_INVALID_OP &&
                  static_cast<int>(nds::Error::Overflow) == NDS_ERROR_OVERFLOW,
              "the C error codes are the numbers of nds::Error");

// The length of the longest start of text that fits size - 1 bytes and ends
// on a whole UTF-8 character.
std::size_t FittingLength(std::string_view text, std::size_t size) {
    if (text.size() < size) {
        return text.size();
    }
    std::size_t length = size - 1;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;  // text[length] continues a character that would be cut
    }
    return length;
}

// Copies text with its NUL into buffer of size bytes, cut to fit; returns
// text's whole length.
std::size_t CopyText(std::string_view text, char* buffer, std::size_t size) {
    if (size == 0 || buffer == nullptr) {
        return text.size();
    }
    const std::size_t length = FittingLength(text, size);
    // memmove, not memcpy: GCC expands a memcpy whose length it can bound
    // (by the 640 bytes of a result's field) into rep movsq, whose start-up
    // costs more than copying a words line; the C library's memmove copies
    // it in a few cycles. With the six copies of a calculation inlined,
    // nds_calculate took 5 to 8 % longer than nds::Calculate.
    std::memmove(buffer, text.data(), length);
    buffer[length] = '\0';
    return text.size();
}

static_assert(NDS_MAX_TEXT_LENGTH == nds::MaxTextLength, "one limit for C and C++");
static_assert(nds::detail::FormattedAmountCapacity < NDS_TEXT_SIZE,
              "the figures are written straight into a result's field");

void SetAmount(nds_amount& target, const nds::MoneyAmount& amount, const nds::Options& options) {
    const std::size_t length =
        nds::detail::WriteFormattedAmount(target.number, amount, options.decimalSeparator);
    target.number[length] = '\0';
    // The words go through storage of their own: the copies of a fixed size
    // that write them overrun the line's end.
    char line[nds::detail::LineCapacity];
    CopyText({line, nds::detail::WriteAmountInWords(line, amount, options.style,
                                                    options.decimalSeparator)},
             target.words, sizeof target.words);
    target.rubles = amount.Rubles;
    target.kopecks = amount.Kopecks;
}

// The same into a words amount, by every option of the words.
void SetAmount(nds_words_amount& target, const nds::MoneyAmount& amount,
               const nds::Options& options) {
    const std::size_t length =
        nds::detail::WriteFormattedAmount(target.number, amount, options.decimalSeparator);
    target.number[length] = '\0';
    static_assert(nds::detail::DeclinedLineCapacity >= nds::detail::LineCapacity);
    char line[nds::detail::DeclinedLineCapacity];
    const std::size_t words =
        nds::detail::HasDefaultWords(options)
            ? nds::detail::WriteAmountInWords(line, amount, options.style, options.decimalSeparator)
            : nds::detail::WriteDeclinedAmount(line, amount, options);
    CopyText({line, words}, target.words, sizeof target.words);
    target.rubles = amount.Rubles;
    target.kopecks = amount.Kopecks;
}

// Texts up to this length are normalised on the stack; a longer one in
// storage that is freed before the call returns.
constexpr std::size_t StackTextSize = 256;

template <typename Result>
void Clear(Result* result) {
    if (result != nullptr) {
        std::memset(result, 0, sizeof *result);
    }
}

bool ToOptions(const nds_options& in, nds::Options& out) {
    if (in.direction != NDS_FROM_GROSS && in.direction != NDS_FROM_NET) {
        return false;
    }
    if (in.rounding < NDS_ROUNDING_AUTO || in.rounding > NDS_ROUNDING_HALF_UP ||
        in.style < NDS_STYLE_PLAIN || in.style > NDS_STYLE_CONTRACT || !nds::IsValidRate(in.rate) ||
        !nds::IsValidDecimalSeparator(in.decimal_separator)) {
        return false;
    }
    out.direction =
        in.direction == NDS_FROM_NET ? nds::Direction::FromNet : nds::Direction::FromGross;
    out.rate = in.rate;
    out.rounding = static_cast<nds::Rounding>(in.rounding);
    out.style = static_cast<nds::Style>(in.style);
    out.decimalSeparator = in.decimal_separator;
    return true;
}

static_assert(static_cast<int>(nds::Currency::AED) == NDS_CURRENCY_AED &&
                  static_cast<int>(nds::GrammaticalCase::Prepositional) == NDS_CASE_PREPOSITIONAL &&
                  static_cast<int>(nds::Fraction::Words) == NDS_FRACTION_WORDS &&
                  static_cast<int>(nds::Gender::Neuter) == NDS_GENDER_NEUTER,
              "the C enumerators are the numbers of the C++ ones");

// The end of each field of nds_words_options that this library knows, in
// their order: a caller's size must be one of them or beyond the last.
constexpr std::size_t WordsFieldEnds[] = {
    offsetof(nds_words_options, currency) + sizeof(int),
    offsetof(nds_words_options, grammatical_case) + sizeof(int),
    offsetof(nds_words_options, fraction) + sizeof(int),
    offsetof(nds_words_options, reserved) + sizeof(int),
};
static_assert(WordsFieldEnds[3] == sizeof(nds_words_options),
              "no padding: every byte of the options is a field's, so a later field can only "
              "come after reserved or in its place, where this library sees it and refuses it");

// Reads the caller's words options into out's currency, case and fraction;
// false for anything that the rules in c.h refuse. Reads only the bytes that
// the caller's size claims.
bool ToWordsOptions(const nds_words_options* words, nds::Options& out) {
    if (words == nullptr) {
        return true;
    }
    const std::size_t size = words->size;
    if (size < WordsFieldEnds[0] || size > NDS_WORDS_OPTIONS_MAX_SIZE) {
        return false;
    }
    if (size < sizeof(nds_words_options)) {
        bool atFieldEnd = false;
        for (const std::size_t end : WordsFieldEnds) {
            atFieldEnd = atFieldEnd || size == end;
        }
        if (!atFieldEnd) {
            return false;
        }
    } else {
        // What a later header added: this library does not know it, and
        // only its defaults, 0, leave the line as the caller expects.
        const auto* bytes = reinterpret_cast<const unsigned char*>(words);
        for (std::size_t i = sizeof(nds_words_options); i < size; ++i) {
            if (bytes[i] != 0) {
                return false;
            }
        }
    }
    const int currency = words->currency;
    const int grammaticalCase = size >= WordsFieldEnds[1] ? words->grammatical_case : 0;
    const int fraction = size >= WordsFieldEnds[2] ? words->fraction : 0;
    const int reserved = size >= WordsFieldEnds[3] ? words->reserved : 0;
    if (currency < NDS_CURRENCY_RUB || currency > NDS_CURRENCY_AED ||
        grammaticalCase < NDS_CASE_NOMINATIVE || grammaticalCase > NDS_CASE_PREPOSITIONAL ||
        (fraction != NDS_FRACTION_DIGITS && fraction != NDS_FRACTION_WORDS) || reserved != 0) {
        return false;
    }
    out.currency = static_cast<nds::Currency>(currency);
    out.grammaticalCase = static_cast<nds::GrammaticalCase>(grammaticalCase);
    out.fraction = static_cast<nds::Fraction>(fraction);
    return true;
}

// nds_calculate and nds_calculate_words, whose results differ in the size
// of the words fields alone.
template <typename Result>
int CalculateInto(const char* text, std::size_t length, const nds_options* options,
                  const nds_words_options* words, Result* result) {
    // Every length beyond the limit has one answer, given before the text
    // is touched: a length that no text has is no reason to allocate it.
    if (result == nullptr || (text == nullptr && length != 0) || length > NDS_MAX_TEXT_LENGTH) {
        Clear(result);
        return NDS_ERROR_BAD_OPTION;
    }
    nds_options given;
    if (options == nullptr) {
        nds_options_default(&given);
    } else {
        given = *options;
    }
    nds::Options calculation;
    if (!ToOptions(given, calculation) || !ToWordsOptions(words, calculation)) {
        Clear(result);
        return NDS_ERROR_BAD_OPTION;
    }
    try {
        const std::string_view entered(text == nullptr ? "" : text, length);
        char onStack[StackTextSize];
        std::unique_ptr<char[]> onHeap;
        char* normalised = onStack;
        if (length > sizeof onStack) {
            onHeap.reset(new char[length]);
            normalised = onHeap.get();
        }
        const std::size_t normalisedLength =
            nds::detail::NormaliseAmountText(entered, calculation.decimalSeparator, normalised);
        nds::detail::VatAmounts amounts;
        const nds::Error error =
            nds::detail::CalculateNormalised({normalised, normalisedLength}, calculation, amounts);
        if (error != nds::Error::None) {
            Clear(result);
            return static_cast<int>(error);
        }
        SetAmount(result->gross, amounts.gross, calculation);
        SetAmount(result->net, amounts.net, calculation);
        SetAmount(result->vat, amounts.vat, calculation);
        return NDS_OK;
    } catch (const std::bad_alloc&) {
        Clear(result);
        return NDS_ERROR_OUT_OF_MEMORY;
    } catch (...) {
        // The options were checked above; nothing else is thrown.
        Clear(result);
        return NDS_ERROR_BAD_OPTION;
    }
}

// The words of a number, without the space that the library's own joining
// of words leaves after the last one.
std::size_t CopyWords(const char* line, std::size_t length, char* buffer, std::size_t size) {
    std::string_view text(line, length);
    if (text.ends_with(' ')) {
        text.remove_suffix(1);
    }
    return CopyText(text, buffer, size);
}

}  // namespace

extern "C" {

void nds_options_default(nds_options* options) {
    if (options == nullptr) {
        return;
    }
    options->direction = NDS_FROM_GROSS;
    options->rate = nds::StandardVatRate;
    options->rounding = NDS_ROUNDING_AUTO;
    options->style = NDS_STYLE_PLAIN;
    options->decimal_separator = '.';
}

int nds_calculate(const char* text, size_t length, const nds_options* options, nds_result* result) {
    return CalculateInto(text, length, options, nullptr, result);
}

size_t nds_amount_in_words(int64_t rubles, int64_t kopecks, int style, char separator, char* buffer,
                           size_t size) {
    if (style < NDS_STYLE_PLAIN || style > NDS_STYLE_CONTRACT ||
        !nds::IsValidDecimalSeparator(separator) ||
        !nds::detail::IsSpellableAmount({rubles, kopecks})) {
        return 0;
    }
    char line[nds::detail::LineCapacity];
    const std::size_t length = nds::detail::WriteAmountInWords(
        line, {rubles, kopecks}, static_cast<nds::Style>(style), separator);
    return CopyText({line, length}, buffer, size);
}

size_t nds_number_in_words(int64_t value, char* buffer, size_t size) {
    char line[nds::detail::LineCapacity];
    return CopyWords(line, nds::detail::WriteNumberInWords(line, value), buffer, size);
}

void nds_words_options_default(nds_words_options* words) {
    if (words == nullptr) {
        return;
    }
    std::memset(words, 0, sizeof *words);
    words->size = sizeof *words;
    words->currency = NDS_CURRENCY_RUB;
    words->grammatical_case = NDS_CASE_NOMINATIVE;
    words->fraction = NDS_FRACTION_DIGITS;
}

int nds_calculate_words(const char* text, size_t length, const nds_options* options,
                        const nds_words_options* words, nds_words_result* result) {
    return CalculateInto(text, length, options, words, result);
}

size_t nds_amount_in_words_ex(int64_t rubles, int64_t kopecks, int style, char separator,
                              const nds_words_options* words, char* buffer, size_t size) {
    nds::Options options;
    if (!ToWordsOptions(words, options)) {
        return 0;
    }
    if (nds::detail::HasDefaultWords(options)) {
        return nds_amount_in_words(rubles, kopecks, style, separator, buffer, size);
    }
    // Refused as nds_amount_in_words refuses: the separator too, in every
    // style, though only the contract style shows it.
    if (style < NDS_STYLE_PLAIN || style > NDS_STYLE_CONTRACT ||
        !nds::IsValidDecimalSeparator(separator) ||
        !nds::detail::IsSpellableAmount({rubles, kopecks})) {
        return 0;
    }
    options.style = static_cast<nds::Style>(style);
    options.decimalSeparator = separator;
    char line[nds::detail::DeclinedLineCapacity];
    return CopyText({line, nds::detail::WriteDeclinedAmount(line, {rubles, kopecks}, options)},
                    buffer, size);
}

size_t nds_number_in_words_ex(int64_t value, int grammatical_case, int gender, char* buffer,
                              size_t size) {
    if (grammatical_case < NDS_CASE_NOMINATIVE || grammatical_case > NDS_CASE_PREPOSITIONAL ||
        gender < NDS_GENDER_MASCULINE || gender > NDS_GENDER_NEUTER) {
        return 0;
    }
    // Written without a space at the end, unlike nds_number_in_words's.
    char line[nds::detail::DeclinedLineCapacity];
    return CopyText({line, nds::detail::WriteDeclinedNumber(
                               line, value, static_cast<nds::GrammaticalCase>(grammatical_case),
                               static_cast<nds::Gender>(gender))},
                    buffer, size);
}

const char* nds_message(int error) {
    switch (error) {
        case NDS_OK:
            return "";
        case NDS_ERROR_EMPTY:
        case NDS_ERROR_BAD_FORMAT:
        case NDS_ERROR_INVALID_OP:
        case NDS_ERROR_OVERFLOW:
            // The messages are literals: their views end in a NUL.
            return nds::Message(static_cast<nds::Error>(error)).data();
        case NDS_ERROR_BAD_OPTION:
            return "An option is out of range or a required pointer is null.";
        case NDS_ERROR_OUT_OF_MEMORY:
            return "Out of memory.";
        default:
            return "Unknown error.";
    }
}

const char* nds_version(void) {
    return NDS_VERSION;
}

}  // extern "C"
