// What the JavaScript module needs beyond the C interface, which it calls
// for every calculation: fixed buffers that it writes the amount into and
// reads the texts from, so that a call allocates nothing on either side, and
// the library's table of the words options, which it reads once when the
// module starts and then sets the options by the entry's number.
//
// Nothing here throws. The module is built without exception catching, so a
// throw would trap, and with a fixed memory: the input is capped by the
// caller at InputCapacity bytes, and what the library allocates for one
// calculation is freed before it returns (a long text's normalised copy, the
// refusal of a word), so no allocation can fail for want of memory. The
// options reach the C interface only as the table reads them, the rate and
// the separator as the library's rules allow them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "nds/c.h"
#include "nds/nds.h"

namespace {

// The longest amount text that is read: nds's cap on a line. The buffer
// holds three bytes per UTF-16 unit of it, the most that TextEncoder writes.
constexpr std::size_t InputLimit = std::size_t{1} << 20;
constexpr std::size_t InputCapacity = 3 * InputLimit;

char input[InputCapacity];
// The options as the table reads and writes them, and the same in the C
// interface's two structures, which the calculation takes. They keep their
// values from one call to the next: a call with the options of the last one
// sets nothing.
nds::Options options;
nds_options cOptions = {.direction = NDS_FROM_GROSS,
                        .rate = nds::StandardVatRate,
                        .rounding = NDS_ROUNDING_AUTO,
                        .style = NDS_STYLE_PLAIN,
                        .decimal_separator = '.'};
nds_words_options cWords = {.size = sizeof(nds_words_options),
                            .currency = NDS_CURRENCY_RUB,
                            .grammatical_case = NDS_CASE_NOMINATIVE,
                            .fraction = NDS_FRACTION_DIGITS,
                            .reserved = 0};
// Whether cWords are the defaults: nds_calculate then writes the same
// lines as nds_calculate_words, into a result a third the size, and in
// WebAssembly 5 % sooner.
bool defaultWords = true;
nds_result calculatorResult;
nds_words_result result;
char line[NDS_WORDS_SIZE];
// The six texts of the result, or a line, in UTF-16 one after the other,
// and where each ends: JavaScript's strings are UTF-16, and decoding them
// in one call of TextDecoder("utf-16le") costs a fraction of six calls of
// the UTF-8 decoder, which dominated a calculation seen from JavaScript.
// A UTF-8 text of n bytes is at most n units of UTF-16, so the fields of a
// result fit.
char16_t texts[3 * (NDS_TEXT_SIZE + NDS_WORDS_SIZE)];
std::uint32_t textEnds[6];
// The result's rubles and kopecks: gross, net, VAT.
std::int64_t values[6];
// A text of the table or a rule, NUL-terminated: the library's views are not.
char text[256];

// Appends the UTF-8 text, NUL-terminated, to out as UTF-16; returns the end.
// The library writes valid UTF-8 only; a stray byte becomes U+FFFD rather
// than being read past. The caller makes sure that the texts fit: a UTF-8
// text of n bytes is at most n units of UTF-16.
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

// A NUL-terminated text of the C interface into texts, which it fits;
// returns its length in UTF-16 units.
std::uint32_t ToTexts(const char* text) {
    static_assert(NDS_WORDS_SIZE <= std::size(texts));
    return static_cast<std::uint32_t>(AppendUtf16(text, texts) - texts);
}

// The same for a text of the C++ interface, cut short if it would not fit
// (no text of the library's comes near).
std::uint32_t ToTexts(const std::string& text) {
    if (text.size() < std::size(texts)) {
        return ToTexts(text.c_str());
    }
    return ToTexts(text.substr(0, std::size(texts) - 1).c_str());
}

const char* Terminated(std::string_view view) {
    const std::size_t length = std::min(view.size(), sizeof text - 1);
    std::memcpy(text, view.data(), length);
    text[length] = '\0';
    return text;
}

const nds::WordOption* Entry(int option) {
    const std::span<const nds::WordOption> table = nds::WordOptions();
    return option >= 0 && static_cast<std::size_t>(option) < table.size()
               ? &table[static_cast<std::size_t>(option)]
               : nullptr;
}

// The index-th of the entry's allowed words ("RUB, USD, ..."), or "".
std::string_view NthWord(const nds::WordOption& entry, int index) {
    std::string_view rest = entry.words;
    for (int i = 0; index >= 0; ++i) {
        const std::size_t comma = rest.find(", ");
        const std::string_view word = rest.substr(0, comma);
        if (i == index) {
            return word;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 2);
    }
    return {};
}

// The place of a word among the entry's allowed words, or -1.
int IndexOf(const nds::WordOption& entry, std::string_view word) {
    for (int i = 0;; ++i) {
        const std::string_view nth = NthWord(entry, i);
        if (nth.empty()) {
            return -1;
        }
        if (nth == word) {
            return i;
        }
    }
}

// The C interface numbers its options as the C++ enumerators run.
static_assert(NDS_FROM_GROSS == static_cast<int>(nds::Direction::FromGross) &&
              NDS_FROM_NET == static_cast<int>(nds::Direction::FromNet));
static_assert(NDS_ROUNDING_AUTO == static_cast<int>(nds::Rounding::Auto) &&
              NDS_ROUNDING_CALCULATOR == static_cast<int>(nds::Rounding::Calculator) &&
              NDS_ROUNDING_HALF_UP == static_cast<int>(nds::Rounding::HalfUp));
static_assert(NDS_STYLE_PLAIN == static_cast<int>(nds::Style::Plain) &&
              NDS_STYLE_CAPITAL == static_cast<int>(nds::Style::Capital) &&
              NDS_STYLE_CONTRACT == static_cast<int>(nds::Style::Contract));

static_assert(NDS_CURRENCY_RUB == static_cast<int>(nds::Currency::RUB) &&
              NDS_CURRENCY_AED == static_cast<int>(nds::Currency::AED));
static_assert(NDS_CASE_NOMINATIVE == static_cast<int>(nds::GrammaticalCase::Nominative) &&
              NDS_CASE_PREPOSITIONAL == static_cast<int>(nds::GrammaticalCase::Prepositional));
static_assert(NDS_FRACTION_DIGITS == static_cast<int>(nds::Fraction::Digits) &&
              NDS_FRACTION_WORDS == static_cast<int>(nds::Fraction::Words));

template <auto Field, auto CField>
void CopyToOptions() {
    cOptions.*CField = static_cast<int>(options.*Field);
}

template <auto Field, auto CField>
void CopyToWords() {
    cWords.*CField = static_cast<int>(options.*Field);
}

// Where each words option goes in the C interface's structures, by the
// table's names. An option of the table that is not here is refused when
// the module sets its default, so that init() fails rather than the option
// being dropped on the way.
struct CField {
    std::string_view name;
    void (*copy)();
};
constexpr CField CFields[] = {
    {"direction", &CopyToOptions<&nds::Options::direction, &nds_options::direction>},
    {"rounding", &CopyToOptions<&nds::Options::rounding, &nds_options::rounding>},
    {"style", &CopyToOptions<&nds::Options::style, &nds_options::style>},
    {"currency", &CopyToWords<&nds::Options::currency, &nds_words_options::currency>},
    {"case", &CopyToWords<&nds::Options::grammaticalCase, &nds_words_options::grammatical_case>},
    {"fraction", &CopyToWords<&nds::Options::fraction, &nds_words_options::fraction>},
};

const CField* CFieldOf(const nds::WordOption& entry) {
    for (const CField& field : CFields) {
        if (field.name == entry.name) {
            return &field;
        }
    }
    return nullptr;
}

bool IsSeparator(int separator) {
    return separator > 0 && separator < 0x80 &&
           nds::IsValidDecimalSeparator(static_cast<char>(separator));
}

}  // namespace

extern "C" {

NDS_API char* ndsjs_input() {
    return input;
}

NDS_API std::size_t ndsjs_input_limit() {
    return InputLimit;
}

NDS_API char16_t* ndsjs_texts() {
    return texts;
}

NDS_API std::uint32_t* ndsjs_text_ends() {
    return textEnds;
}

NDS_API std::int64_t* ndsjs_values() {
    return values;
}

// --- The table of the words options ------------------------------------------

NDS_API int ndsjs_word_options() {
    return static_cast<int>(nds::WordOptions().size());
}

// The entry's name (field 0), its allowed words, ", " between them (1), and
// its default word (2); "" for an entry or a field out of range.
NDS_API const char* ndsjs_word_option(int option, int field) {
    const nds::WordOption* entry = Entry(option);
    if (entry == nullptr) {
        return Terminated({});
    }
    switch (field) {
        case 0:
            return Terminated(entry->name);
        case 1:
            return Terminated(entry->words);
        case 2:
            return Terminated(entry->defaultWord);
        default:
            return Terminated({});
    }
}

// Reads the length bytes of input as a word of the entry, as the library
// reads it (ignoring case and the spaces around): the place of the word it
// names among the allowed ones ("usd" and "USD" are 1; "RUR" is 0, RUB), or
// -1 for a word that names nothing. The options are not touched.
NDS_API int ndsjs_read_word(int option, std::size_t length) {
    const nds::WordOption* entry = Entry(option);
    if (entry == nullptr || length > InputCapacity) {
        return -1;
    }
    nds::Options scratch;
    if (!entry->read({input, length}, scratch)) {
        return -1;
    }
    return IndexOf(*entry, entry->write(scratch));
}

// Sets the entry's field of the options to its index-th allowed word;
// 0 (nothing set) for an entry or an index out of range, or an entry that
// the C interface has no field for.
NDS_API int ndsjs_set_word(int option, int index) {
    const nds::WordOption* entry = Entry(option);
    if (entry == nullptr) {
        return 0;
    }
    const CField* field = CFieldOf(*entry);
    const std::string_view word = NthWord(*entry, index);
    if (field == nullptr || word.empty() || !entry->read(word, options)) {
        return 0;
    }
    field->copy();
    nds_words_options defaults;
    nds_words_options_default(&defaults);
    defaultWords = std::memcmp(&defaults, &cWords, sizeof defaults) == 0;
    return 1;
}

// The library's refusal of the length bytes of input as a word of the
// entry, into texts: its length in UTF-16 units.
NDS_API std::uint32_t ndsjs_refusal(int option, std::size_t length) {
    const nds::WordOption* entry = Entry(option);
    if (entry == nullptr || length > InputCapacity) {
        return 0;
    }
    return ToTexts(nds::WordRefusal(*entry, {input, length}));
}

// --- Rules and names ---------------------------------------------------------

NDS_API const char* ndsjs_rate_rule() {
    return Terminated(nds::RateRule());
}

NDS_API const char* ndsjs_separator_rule() {
    return Terminated(nds::SeparatorRule());
}

NDS_API int ndsjs_default_rate() {
    return nds::Options{}.rate;
}

NDS_API int ndsjs_is_rate(int rate) {
    return nds::IsValidRate(rate) ? 1 : 0;
}

NDS_API int ndsjs_is_separator(int separator) {
    return IsSeparator(separator) ? 1 : 0;
}

// The error kinds, "empty" ... "overflow", and their messages, by the C
// interface's numbers (1 ... 4, as nds::Error's); "" for another.
NDS_API const char* ndsjs_error_name(int code) {
    const bool known = code > 0 && code <= static_cast<int>(nds::Error::Overflow);
    return Terminated(known ? nds::ErrorName(static_cast<nds::Error>(code)) : std::string_view{});
}

NDS_API const char* ndsjs_error_message(int code) {
    const bool known = code > 0 && code <= static_cast<int>(nds::Error::Overflow);
    return Terminated(known ? nds::Message(static_cast<nds::Error>(code)) : std::string_view{});
}

// --- The calculations --------------------------------------------------------

// Calculates from the length bytes of input by the options: 0, with the six
// texts in texts (gross, net, VAT, figures before words) and the integers in
// values; the error's number; or -1 for a rate, separator or length that
// the library would refuse.
NDS_API int ndsjs_calculate(std::size_t length, int rate, int separator) {
    if (length > InputLimit || !nds::IsValidRate(rate) || !IsSeparator(separator)) {
        return -1;
    }
    cOptions.rate = rate;
    cOptions.decimal_separator = static_cast<char>(separator);
    char16_t* out = texts;
    int field = 0;
    auto append = [&](const char* number, const char* words, std::int64_t rubles,
                      std::int64_t kopecks) {
        out = AppendUtf16(number, out);
        textEnds[field] = static_cast<std::uint32_t>(out - texts);
        values[field++] = rubles;
        out = AppendUtf16(words, out);
        textEnds[field] = static_cast<std::uint32_t>(out - texts);
        values[field++] = kopecks;
    };
    if (defaultWords) {
        const int code = nds_calculate(input, length, &cOptions, &calculatorResult);
        if (code != NDS_OK) {
            return code;
        }
        for (const nds_amount* amount :
             {&calculatorResult.gross, &calculatorResult.net, &calculatorResult.vat}) {
            append(amount->number, amount->words, amount->rubles, amount->kopecks);
        }
        return 0;
    }
    const int code = nds_calculate_words(input, length, &cOptions, &cWords, &result);
    if (code != NDS_OK) {
        return code;
    }
    for (const nds_words_amount* amount : {&result.gross, &result.net, &result.vat}) {
        append(amount->number, amount->words, amount->rubles, amount->kopecks);
    }
    return 0;
}

// The words line of an amount by the options, into texts: its length in
// UTF-16 units, or 0 for kopecks or a separator that the library refuses.
NDS_API std::uint32_t ndsjs_amount_in_words(std::int64_t rubles, std::int64_t kopecks,
                                            int separator) {
    if (!IsSeparator(separator)) {
        return 0;
    }
    line[0] = '\0';
    nds_amount_in_words_ex(rubles, kopecks, cOptions.style, static_cast<char>(separator), &cWords,
                           line, sizeof line);
    return ToTexts(line);
}

// The words of a whole number, into texts: its length in UTF-16 units.
NDS_API std::uint32_t ndsjs_number_in_words(std::int64_t value) {
    nds_number_in_words(value, line, sizeof line);
    return ToTexts(line);
}

}  // extern "C"
