// What the JavaScript module calls: the library over fixed buffers that it
// writes the amount into and reads the texts from, and the library's table
// of the words options, which it reads once when the module starts and then
// by the entry's number.
//
// The calculator's lines (rubles, the nominative, the kopecks in digits) go
// through the C interface, which writes them into fixed buffers; any other
// line through the C++ one, whose lines may be longer than the C fields.
// The C++ interface appends to std::string, and libc++'s appends are calls
// out of line in WebAssembly: the default calculation took 30 % longer.
//
// Nothing here throws. The module is built without exception catching, so a
// throw would trap: every option is checked here before the library sees it
// (the words options are only ever set by the table's own reading, the rate
// and the separator by the library's rules, the kopecks by the rule of the
// words), so the library's std::invalid_argument cannot arise. The memory is
// fixed: the input is capped by the caller at InputCapacity bytes, and what
// a calculation allocates is kept for the next one (the result's strings,
// whose capacity the library reuses, the text's normalised copy among them),
// or freed before the call returns (the line of amountInWords, the
// refusal of a word), so no allocation can fail for want of memory.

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

// Room for the longest text of a result: a words line in another currency
// or case, or with the kopecks in words, runs to 716 bytes (the contract
// style, CHF, the instrumental, -8 888 888 888 888 888 888.77, the kopecks
// in words), past the 640 of the C interface's fields, which is why this
// module uses the C++ interface. A longer text would be cut, not overrun.
constexpr std::size_t TextCapacity = 1024;

char input[InputCapacity];
// The options of the next call. JavaScript sets the words options by their
// entries in the table and passes the rate and the separator with the call;
// the fields keep their values from one call to the next, so that a call
// with the options of the last one sets nothing.
nds::Options options;
nds::Result result;
// The same options as the C interface has them, and whether they say all
// that options say: whether every words option that nds_options has no
// field for is at its default.
nds_options cOptions = {.direction = NDS_FROM_GROSS,
                        .rate = nds::StandardVatRate,
                        .rounding = NDS_ROUNDING_AUTO,
                        .style = NDS_STYLE_PLAIN,
                        .decimal_separator = '.'};
nds_result cResult;
bool cExpresses = true;
char line[NDS_TEXT_SIZE];
// The six texts of the result, or a line, in UTF-16 one after the other,
// and where each ends: JavaScript's strings are UTF-16, and decoding them
// in one call of TextDecoder("utf-16le") costs a fraction of six calls of
// the UTF-8 decoder, which dominated a calculation seen from JavaScript.
char16_t texts[6 * TextCapacity];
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

// The text into texts, cut short if it would not fit (no text of the
// library's comes near); returns its length in UTF-16 units.
std::uint32_t ToTexts(std::string text) {
    if (text.size() >= std::size(texts)) {
        text.resize(std::size(texts) - 1);
    }
    return static_cast<std::uint32_t>(AppendUtf16(text.c_str(), texts) - texts);
}

// The same for a NUL-terminated text of the C interface, which fits.
std::uint32_t ToTexts(const char* text) {
    static_assert(NDS_TEXT_SIZE <= std::size(texts));
    return static_cast<std::uint32_t>(AppendUtf16(text, texts) - texts);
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

template <auto Field, auto CField>
void CopyToC(const nds::Options& from, nds_options& to) {
    to.*CField = static_cast<int>(from.*Field);
}

// The words options that nds_options has fields for; a words option not
// here takes the C++ interface unless it is at its default, so that a new
// one is never dropped on the way.
struct CField {
    std::string_view name;
    void (*copy)(const nds::Options&, nds_options&);
};
constexpr CField CFields[] = {
    {"direction", &CopyToC<&nds::Options::direction, &nds_options::direction>},
    {"rounding", &CopyToC<&nds::Options::rounding, &nds_options::rounding>},
    {"style", &CopyToC<&nds::Options::style, &nds_options::style>},
};

const CField* CFieldOf(const nds::WordOption& entry) {
    for (const CField& field : CFields) {
        if (field.name == entry.name) {
            return &field;
        }
    }
    return nullptr;
}

void UpdateCOptions() {
    cExpresses = true;
    for (const nds::WordOption& entry : nds::WordOptions()) {
        if (const CField* field = CFieldOf(entry)) {
            field->copy(options, cOptions);
        } else if (entry.write(options) != entry.defaultWord) {
            cExpresses = false;
        }
    }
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
// 0 (nothing set) for an entry or an index out of range.
NDS_API int ndsjs_set_word(int option, int index) {
    const nds::WordOption* entry = Entry(option);
    if (entry == nullptr) {
        return 0;
    }
    const std::string_view word = NthWord(*entry, index);
    if (word.empty() || !entry->read(word, options)) {
        return 0;
    }
    UpdateCOptions();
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
    char16_t* out = texts;
    int field = 0;
    auto append = [&](const char* number, const char* words, const nds::MoneyAmount& value) {
        out = AppendUtf16(number, out);
        textEnds[field] = static_cast<std::uint32_t>(out - texts);
        values[field++] = value.Rubles;
        out = AppendUtf16(words, out);
        textEnds[field] = static_cast<std::uint32_t>(out - texts);
        values[field++] = value.Kopecks;
    };
    if (cExpresses) {
        static_assert(6 * NDS_TEXT_SIZE <= std::size(texts));
        cOptions.rate = rate;
        cOptions.decimal_separator = static_cast<char>(separator);
        const int code = nds_calculate(input, length, &cOptions, &cResult);
        if (code != NDS_OK) {
            return code;
        }
        for (const nds_amount* amount : {&cResult.gross, &cResult.net, &cResult.vat}) {
            append(amount->number, amount->words, {amount->rubles, amount->kopecks});
        }
        return 0;
    }
    options.rate = rate;
    options.decimalSeparator = static_cast<char>(separator);
    nds::Calculate({input, length}, options, result);
    if (!result.ok()) {
        return static_cast<int>(result.error);
    }
    const nds::AmountTexts* amounts[] = {&result.gross, &result.net, &result.vat};
    std::size_t bytes = 0;
    for (const nds::AmountTexts* amount : amounts) {
        bytes += amount->number.size() + amount->words.size();
    }
    if (bytes > std::size(texts)) {
        return -1;  // never: the longest line is 716 bytes
    }
    for (const nds::AmountTexts* amount : amounts) {
        append(amount->number.c_str(), amount->words.c_str(), amount->value);
    }
    return 0;
}

// The words line of an amount by the options, into texts: its length in
// UTF-16 units, or 0 for kopecks or a separator that the library refuses.
NDS_API std::uint32_t ndsjs_amount_in_words(std::int64_t rubles, std::int64_t kopecks,
                                            int separator) {
    const bool spellable = kopecks >= -99 && kopecks <= 99 && !(rubles > 0 && kopecks < 0) &&
                           !(rubles < 0 && kopecks > 0);
    if (!spellable || !IsSeparator(separator)) {
        return 0;
    }
    if (cExpresses) {
        line[0] = '\0';
        nds_amount_in_words(rubles, kopecks, cOptions.style, static_cast<char>(separator), line,
                            sizeof line);
        return ToTexts(line);
    }
    options.decimalSeparator = static_cast<char>(separator);
    return ToTexts(nds::AmountInWords({rubles, kopecks}, options));
}

// The words of a whole number, into texts: its length in UTF-16 units.
NDS_API std::uint32_t ndsjs_number_in_words(std::int64_t value) {
    nds_number_in_words(value, line, sizeof line);
    return ToTexts(line);
}

}  // extern "C"
