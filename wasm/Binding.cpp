// What the JavaScript module needs beyond the C interface, which it calls for
// every calculation: fixed buffers it writes the amount and reads the result
// from, so that a call allocates nothing on either side, and the option words
// of the library, read once when the module starts.
//
// Nothing here throws. The module is built without exception catching, so a
// throw would trap, and with a fixed memory: the input is capped by the
// caller at InputCapacity bytes, and what the library allocates for one
// calculation is freed or kept for the next (its result strings), so no
// allocation can fail for want of memory.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "nds/c.h"
#include "nds/nds.h"

namespace {

// The longest amount text that is read: nds's cap on a line. The buffer
// holds three bytes per UTF-16 unit of it, the most that TextEncoder writes.
constexpr std::size_t InputLimit = std::size_t{1} << 20;
constexpr std::size_t InputCapacity = 3 * InputLimit;

char input[InputCapacity];
nds_options options;
nds_result result;
char line[NDS_TEXT_SIZE];
// The option lists as NUL-terminated texts: the library's views are not.
char words[64];

enum OptionKind { DirectionOption = 0, RoundingOption = 1, StyleOption = 2 };

std::string_view WordsOf(int kind) {
    switch (kind) {
        case DirectionOption:
            return nds::DirectionWords();
        case RoundingOption:
            return nds::RoundingWords();
        case StyleOption:
            return nds::StyleWords();
        default:
            return {};
    }
}

const char* Terminated(std::string_view text) {
    const std::size_t length = text.size() < sizeof words ? text.size() : sizeof words - 1;
    std::memcpy(words, text.data(), length);
    words[length] = '\0';
    return words;
}

}  // namespace

extern "C" {

NDS_API char* ndsjs_input() {
    return input;
}

NDS_API std::size_t ndsjs_input_limit() {
    return InputLimit;
}

NDS_API nds_options* ndsjs_options() {
    return &options;
}

NDS_API nds_result* ndsjs_result() {
    return &result;
}

NDS_API char* ndsjs_line() {
    return line;
}

// "gross, net" and so on; "" for a kind out of range.
NDS_API const char* ndsjs_words(int kind) {
    return Terminated(WordsOf(kind));
}

// The value of a word of an option as the C interface numbers it, or -1.
// The words are ASCII and short; a longer text names no option.
NDS_API int ndsjs_parse(int kind, const char* word, std::size_t length) {
    const std::string_view text(word, length);
    switch (kind) {
        case DirectionOption:
            if (const auto direction = nds::ParseDirection(text)) {
                return *direction == nds::Direction::FromNet ? NDS_FROM_NET : NDS_FROM_GROSS;
            }
            return -1;
        case RoundingOption:
            if (const auto rounding = nds::ParseRounding(text)) {
                switch (*rounding) {
                    case nds::Rounding::Auto:
                        return NDS_ROUNDING_AUTO;
                    case nds::Rounding::Calculator:
                        return NDS_ROUNDING_CALCULATOR;
                    case nds::Rounding::HalfUp:
                        return NDS_ROUNDING_HALF_UP;
                }
            }
            return -1;
        case StyleOption:
            if (const auto style = nds::ParseStyle(text)) {
                switch (*style) {
                    case nds::Style::Plain:
                        return NDS_STYLE_PLAIN;
                    case nds::Style::Capital:
                        return NDS_STYLE_CAPITAL;
                    case nds::Style::Contract:
                        return NDS_STYLE_CONTRACT;
                }
            }
            return -1;
        default:
            return -1;
    }
}

NDS_API const char* ndsjs_rate_rule() {
    return Terminated(nds::RateRule());
}

NDS_API int ndsjs_is_rate(int rate) {
    return nds::IsValidRate(rate) ? 1 : 0;
}

// The layout of the C structures, which the module reads by offset:
// nds_amount's size and fields, nds_result's amounts and nds_options'
// fields, in this order.
NDS_API int ndsjs_layout(int field) {
    constexpr std::size_t layout[] = {
        sizeof(nds_amount),
        offsetof(nds_amount, number),
        offsetof(nds_amount, words),
        offsetof(nds_amount, rubles),
        offsetof(nds_amount, kopecks),
        offsetof(nds_result, gross),
        offsetof(nds_result, net),
        offsetof(nds_result, vat),
        offsetof(nds_options, direction),
        offsetof(nds_options, rate),
        offsetof(nds_options, rounding),
        offsetof(nds_options, style),
        offsetof(nds_options, decimal_separator),
        NDS_TEXT_SIZE,
    };
    constexpr int fields = static_cast<int>(sizeof layout / sizeof layout[0]);
    return field >= 0 && field < fields ? static_cast<int>(layout[field]) : -1;
}

NDS_API int ndsjs_is_separator(int separator) {
    return separator >= 0 && separator < 0x80 &&
                   nds::IsValidDecimalSeparator(static_cast<char>(separator))
               ? 1
               : 0;
}

}  // extern "C"
