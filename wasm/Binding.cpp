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
#include <cstdint>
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
// The six texts of the result, or a line, in UTF-16 one after the other,
// and where each ends: JavaScript's strings are UTF-16, and decoding them
// in one call of TextDecoder("utf-16le") costs a fraction of six calls of
// the UTF-8 decoder, which dominated a calculation seen from JavaScript.
char16_t texts[6 * NDS_TEXT_SIZE];
std::uint32_t textEnds[6];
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

// Appends the UTF-8 text, NUL-terminated, to out as UTF-16; returns the end.
// The library writes valid UTF-8 only; a stray byte becomes U+FFFD rather
// than being read past.
char16_t* AppendUtf16(const char* text, char16_t* out) {
    const auto* byte = reinterpret_cast<const unsigned char*>(text);
    while (*byte != 0) {
        const unsigned lead = *byte;
        auto continuation = [&](int i) { return static_cast<unsigned>(byte[i] & 0x3F); };
        auto valid = [&](int count) {
            for (int i = 1; i <= count; ++i) {
                if ((byte[i] & 0xC0) != 0x80) {
                    return false;
                }
            }
            return true;
        };
        if (lead < 0x80) {
            *out++ = static_cast<char16_t>(lead);
            byte += 1;
        } else if (lead >= 0xC2 && lead < 0xE0 && valid(1)) {
            *out++ = static_cast<char16_t>(((lead & 0x1F) << 6) | continuation(1));
            byte += 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && valid(2)) {
            *out++ = static_cast<char16_t>(((lead & 0x0F) << 12) | (continuation(1) << 6) |
                                           continuation(2));
            byte += 3;
        } else if (lead >= 0xF0 && lead < 0xF5 && valid(3)) {
            const unsigned point = ((lead & 0x07) << 18) | (continuation(1) << 12) |
                                   (continuation(2) << 6) | continuation(3);
            *out++ = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
            byte += 4;
        } else {
            *out++ = u'\uFFFD';
            byte += 1;
        }
    }
    return out;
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

NDS_API char16_t* ndsjs_texts() {
    return texts;
}

NDS_API std::uint32_t* ndsjs_text_ends() {
    return textEnds;
}

// The result's six texts into texts, in the order gross, net, VAT and
// figures before words; returns their whole length in UTF-16 units.
NDS_API std::uint32_t ndsjs_result_texts() {
    const nds_amount* amounts[] = {&result.gross, &result.net, &result.vat};
    char16_t* out = texts;
    int field = 0;
    for (const nds_amount* amount : amounts) {
        out = AppendUtf16(amount->number, out);
        textEnds[field++] = static_cast<std::uint32_t>(out - texts);
        out = AppendUtf16(amount->words, out);
        textEnds[field++] = static_cast<std::uint32_t>(out - texts);
    }
    return static_cast<std::uint32_t>(out - texts);
}

// The line into texts; returns its length in UTF-16 units.
NDS_API std::uint32_t ndsjs_line_text() {
    return static_cast<std::uint32_t>(AppendUtf16(line, texts) - texts);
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
