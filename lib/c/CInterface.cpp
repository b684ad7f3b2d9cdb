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

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "lib/Calculation.h"
#include "lib/money/Money.h"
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

// Texts up to this length are normalised on the stack; a longer one in
// storage that is freed before the call returns.
constexpr std::size_t StackTextSize = 256;

void Clear(nds_result* result) {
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
    if (!ToOptions(given, calculation)) {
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
    // Every word comes with its space, for the library's own joining of the
    // words into a line; the caller gets the words alone.
    char line[nds::detail::LineCapacity];
    std::string_view text(line, nds::detail::WriteNumberInWords(line, value));
    if (text.ends_with(' ')) {
        text.remove_suffix(1);
    }
    return CopyText(text, buffer, size);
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
