#include "cli/Formats.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace nds::cli {

namespace {

// The letter after the backslash of each byte that a TSV field escapes, 0
// for a byte kept as it is. A tab, line feed or carriage return would break
// the row and a NUL cuts the line short in many tools; the backslash is
// escaped so that the escapes read back unambiguously.
constexpr std::array<char, 256> TsvEscapeLetters = [] {
    std::array<char, 256> table{};
    constexpr char Escapes[][2] = {
        {'\t', 't'}, {'\n', 'n'}, {'\r', 'r'}, {'\\', '\\'}, {'\0', '0'}};
    for (const auto& escape : Escapes) {
        table[static_cast<unsigned char>(escape[0])] = escape[1];
    }
    return table;
}();

constexpr const char* HexDigits = "0123456789abcdef";

// Plain bytes are copied eight at a time: a word is loaded, tested in
// registers for any byte that the format must look at, and stored as it is
// when there is none. The tests are exact for "any such byte"; which byte it
// is, the byte-by-byte path finds, so the order of the bytes in the word
// does not matter.
using Word = std::uint64_t;
constexpr std::size_t WordBytes = sizeof(Word);
constexpr Word EachByte = 0x0101010101010101u;
constexpr Word HighBits = 0x8080808080808080u;

Word LoadWord(const char* bytes) {
    Word word = 0;
    std::memcpy(&word, bytes, WordBytes);
    return word;
}

void StoreWord(char* bytes, Word word) {
    std::memcpy(bytes, &word, WordBytes);
}

// Nonzero when a byte of word is below limit, at most 128: the borrow of
// the subtraction reaches the high bit only of such a byte, or of a byte
// above one.
constexpr Word AnyByteBelow(Word word, unsigned limit) {
    return (word - EachByte * limit) & ~word & HighBits;
}

constexpr Word AnyByteIs(Word word, unsigned char byte) {
    return AnyByteBelow(word ^ (EachByte * byte), 1);
}

// The TSV escapes are NUL, tab, line feed, carriage return (all below 0x0E;
// the other controls there only send their word down the byte path) and the
// backslash.
constexpr bool AnyTsvSpecial(Word word) {
    return (AnyByteBelow(word, '\r' + 1) | AnyByteIs(word, '\\')) != 0;
}

// The controls, the quote and the backslash, and every byte of UTF-8 beyond
// ASCII, which the decoder must check.
constexpr bool AnyJsonSpecial(Word word) {
    return (AnyByteBelow(word, 0x20) | AnyByteIs(word, '"') | AnyByteIs(word, '\\') |
            (word & HighBits)) != 0;
}

// One character of a UTF-8 text, or the part of a broken one that stands in
// for it: the bytes up to the first that cannot continue it, at least one.
struct Utf8Unit {
    std::size_t length;
    char32_t codePoint;
    bool valid;
};

// Decodes the character that starts at text[i], a byte of 0x80 or above, by
// the well-formed sequences of RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF.
Utf8Unit DecodeUtf8(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, 0, false};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size()) {
            return {k, 0, false};
        }
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < low || next > high) {
            return {k, 0, false};
        }
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return {length, codePoint, true};
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// Bytes that end a run of plain bytes in a JSON string: the controls, the
// quote and the backslash, and every byte above ASCII, which must be checked
// as UTF-8.
constexpr std::array<bool, 256> JsonSpecialBytes = [] {
    std::array<bool, 256> table{};
    unsigned code = 0;
    for (bool& special : table) {
        special = code < 0x20 || code == '"' || code == '\\' || code >= 0x80;
        ++code;
    }
    return table;
}();

// The escapes of the quote, the backslash and the control characters, as
// short as RFC 8259 allows.
char* WriteJsonEscape(char* out, unsigned char byte) {
    char letter = 0;
    switch (byte) {
        case '"':
            letter = '"';
            break;
        case '\\':
            letter = '\\';
            break;
        case '\b':
            letter = 'b';
            break;
        case '\f':
            letter = 'f';
            break;
        case '\n':
            letter = 'n';
            break;
        case '\r':
            letter = 'r';
            break;
        case '\t':
            letter = 't';
            break;
        default:
            out[0] = '\\';
            out[1] = 'u';
            out[2] = '0';
            out[3] = '0';
            out[4] = HexDigits[byte >> 4];
            out[5] = HexDigits[byte & 0x0F];
            return out + 6;
    }
    out[0] = '\\';
    out[1] = letter;
    return out + 2;
}

// Characters that a terminal shows as nothing or as a plain space, so that a
// message quoting them would have no visible cause: the spaces other than
// U+0020, the format characters (byte order mark, zero-width and direction
// marks, the invisible operators) and the other default-ignorable ones.
bool IsInvisible(char32_t codePoint) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range Invisible[] = {
        {0x00A0, 0x00A0}, {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},
        {0x115F, 0x1160}, {0x1680, 0x1680},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
        {0x2000, 0x200F}, {0x2028, 0x202F},   {0x205F, 0x206F},   {0x3000, 0x3000},
        {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
        {0xFFF9, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    return std::any_of(std::begin(Invisible), std::end(Invisible), [codePoint](const Range& r) {
        return codePoint >= r.first && codePoint <= r.last;
    });
}

void AppendHexByte(std::string& out, unsigned char byte) {
    out += "\\x";
    out.push_back(HexDigits[byte >> 4]);
    out.push_back(HexDigits[byte & 0x0F]);
}

// \u00a0 for a character of the first plane, \U000e0001 beyond it.
void AppendCodePointEscape(std::string& out, char32_t codePoint) {
    const int digits = codePoint > 0xFFFF ? 8 : 4;
    out += digits == 8 ? "\\U" : "\\u";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(HexDigits[(codePoint >> shift) & 0x0Fu]);
    }
}

void AppendQuotedAscii(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                AppendHexByte(out, byte);
            } else {
                out.push_back(static_cast<char>(byte));
            }
    }
}

// Says that a line was cut, and how long it was: "…[cut: 52428801 bytes]".
void AppendCutMarker(std::string& out, std::uint64_t length) {
    out += "…[cut: ";
    out += std::to_string(length);
    out += " bytes]";
}

}  // namespace

namespace {

// The bytes that a JSON string cannot hold as they are: 6 for a control
// character (\u00XX) is the most that one byte in becomes; a maximal part of
// a broken UTF-8 sequence, at least one byte, becomes the three of U+FFFD.
constexpr std::size_t JsonEscapeExpansion = 6;

std::size_t JsonStringBound(std::size_t size) {
    return JsonEscapeExpansion * size + 2;
}

char* Copy(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

// Whether the library's texts of a run need the escapes of a format: see
// Formats.h.
bool TsvEscapes(char separator) {
    return TsvEscapeLetters[static_cast<unsigned char>(separator)] != 0;
}

bool JsonEscapes(char separator) {
    return separator == '"' || separator == '\\';
}

// The figures and the words line of one amount, escaped or copied as the
// separator says: only a separator that the format escapes can be there.
std::size_t LibraryTextsSize(const nds::Result& result) {
    return result.gross.number.size() + result.gross.words.size() + result.net.number.size() +
           result.net.words.size() + result.vat.number.size() + result.vat.words.size();
}

// Writes the JSON form of the character, the broken part of one or the
// byte that starts at text[i], a byte that AnyJsonSpecial flags; advances i
// past it.
char* WriteJsonUnit(char* out, std::string_view text, std::size_t& i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
        ++i;
        if (!JsonSpecialBytes[byte]) {
            *out++ = static_cast<char>(byte);
            return out;
        }
        return WriteJsonEscape(out, byte);
    }
    // Cyrillic letters are two-byte characters: checked here without the
    // general decoder.
    if (byte >= 0xC2 && byte <= 0xDF && i + 1 < text.size() && IsContinuation(text[i + 1])) {
        out[0] = text[i];
        out[1] = text[i + 1];
        i += 2;
        return out + 2;
    }
    const Utf8Unit unit = DecodeUtf8(text, i);
    out = unit.valid ? Copy(out, text.substr(i, unit.length)) : Copy(out, "\xEF\xBF\xBD");
    i += unit.length;
    return out;
}

// Writes a JSON string, quotes included, from text that may be anything.
// Each byte is looked at once: plain bytes and well-formed UTF-8 are copied
// as they go, the rest replaced or escaped in place.
char* WriteJsonString(char* out, std::string_view text) {
    *out++ = '"';
    char* const start = out;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (size - i >= WordBytes) {
        const Word word = LoadWord(text.data() + i);
        if (!AnyJsonSpecial(word)) {
            StoreWord(out, word);
            out += WordBytes;
            i += WordBytes;
            continue;
        }
        // A character may run on past the word; the next word starts after
        // it.
        for (const std::size_t end = i + WordBytes; i < end;) {
            out = WriteJsonUnit(out, text, i);
        }
    }
    // The last bytes, fewer than a word: as the field's last whole word
    // again when all before it was copied as it is, so that the word goes
    // where it came from; one by one otherwise.
    if (i < size && size >= WordBytes && static_cast<std::size_t>(out - start) == i) {
        const Word word = LoadWord(text.data() + size - WordBytes);
        if (!AnyJsonSpecial(word)) {
            StoreWord(start + size - WordBytes, word);
            out = start + size;
            i = size;
        }
    }
    while (i < size) {
        out = WriteJsonUnit(out, text, i);
    }
    *out++ = '"';
    return out;
}

// The library's texts as JSON strings: copied between their quotes when the
// separator needs no escape, which is all they could hold.
char* WriteJsonLibraryString(char* out, std::string_view text, bool escape) {
    if (escape) {
        return WriteJsonString(out, text);
    }
    *out++ = '"';
    out = Copy(out, text);
    *out++ = '"';
    return out;
}

char* WriteTsvLibraryField(char* out, std::string_view text, bool escape) {
    return escape ? WriteTsvField(out, text) : Copy(out, text);
}

}  // namespace

namespace {

char* WriteTsvByte(char* out, char byte) {
    const char letter = TsvEscapeLetters[static_cast<unsigned char>(byte)];
    if (letter == 0) {
        *out = byte;
        return out + 1;
    }
    out[0] = '\\';
    out[1] = letter;
    return out + 2;
}

}  // namespace

char* WriteTsvField(char* out, std::string_view field) {
    char* const start = out;
    const char* data = field.data();
    const std::size_t size = field.size();
    std::size_t i = 0;
    while (size - i >= WordBytes) {
        const Word word = LoadWord(data + i);
        if (!AnyTsvSpecial(word)) {
            StoreWord(out, word);
            out += WordBytes;
            i += WordBytes;
            continue;
        }
        for (const std::size_t end = i + WordBytes; i < end; ++i) {
            out = WriteTsvByte(out, data[i]);
        }
    }
    // The last bytes, as in WriteJsonString.
    if (i < size && size >= WordBytes && static_cast<std::size_t>(out - start) == i) {
        const Word word = LoadWord(data + size - WordBytes);
        if (!AnyTsvSpecial(word)) {
            StoreWord(start + size - WordBytes, word);
            return start + size;
        }
    }
    for (; i < size; ++i) {
        out = WriteTsvByte(out, data[i]);
    }
    return out;
}

std::size_t TsvRowBound(std::string_view input, const nds::Result& result, char separator) {
    // Eight fields: seven tabs and the line feed.
    constexpr std::size_t Separators = 8;
    const std::size_t texts = LibraryTextsSize(result);
    return TsvFieldBound(input.size()) + (TsvEscapes(separator) ? TsvFieldBound(texts) : texts) +
           result.message.size() + Separators;
}

char* WriteTsvRow(char* out, std::string_view input, const nds::Result& result, char separator) {
    const bool escape = TsvEscapes(separator);
    out = WriteTsvField(out, input);
    for (const nds::AmountTexts* amount : {&result.gross, &result.net, &result.vat}) {
        *out++ = '\t';
        out = WriteTsvLibraryField(out, amount->number, escape);
        *out++ = '\t';
        out = WriteTsvLibraryField(out, amount->words, escape);
    }
    *out++ = '\t';
    out = Copy(out, result.message);
    *out++ = '\n';
    return out;
}

namespace {

constexpr std::string_view JsonInputKey = R"({"input":)";
constexpr std::string_view JsonErrorKey = R"(,"error":)";
constexpr std::string_view JsonAmountKeys[] = {R"(,"gross":{"amount":)", R"(,"net":{"amount":)",
                                               R"(,"vat":{"amount":)"};
constexpr std::string_view JsonWordsKey = R"(,"words":)";
constexpr std::string_view JsonRowEnd = "}\n";

}  // namespace

std::size_t JsonRowBound(std::string_view input, const nds::Result& result, char separator) {
    const std::size_t start = JsonInputKey.size() + JsonStringBound(input.size());
    if (!result.ok()) {
        return start + JsonErrorKey.size() + result.message.size() + 2 + JsonRowEnd.size();
    }
    // Per amount: its key, the words key, four quotes and the closing brace.
    constexpr std::size_t PerAmount = 4 + 1;
    std::size_t keys = JsonRowEnd.size();
    for (const std::string_view key : JsonAmountKeys) {
        keys += key.size() + JsonWordsKey.size() + PerAmount;
    }
    const std::size_t texts = LibraryTextsSize(result);
    return start + keys + (JsonEscapes(separator) ? JsonEscapeExpansion * texts : texts);
}

char* WriteJsonRow(char* out, std::string_view input, const nds::Result& result, char separator) {
    out = Copy(out, JsonInputKey);
    out = WriteJsonString(out, input);
    if (!result.ok()) {
        out = Copy(out, JsonErrorKey);
        return Copy(WriteJsonLibraryString(out, result.message, false), JsonRowEnd);
    }
    const bool escape = JsonEscapes(separator);
    const nds::AmountTexts* amounts[] = {&result.gross, &result.net, &result.vat};
    for (std::size_t k = 0; k < 3; ++k) {
        out = Copy(out, JsonAmountKeys[k]);
        out = WriteJsonLibraryString(out, amounts[k]->number, escape);
        out = Copy(out, JsonWordsKey);
        out = WriteJsonLibraryString(out, amounts[k]->words, escape);
        *out++ = '}';
    }
    return Copy(out, JsonRowEnd);
}

namespace {

// The labels of the window's three sections, padded so that the numbers and
// the words lines under them start in one column.
constexpr std::string_view TextLabels[] = {
    "Сумма с НДС:     ", "Сумма без НДС:   ", "НДС составляет:  "};
constexpr std::string_view TextIndent = "                 ";

}  // namespace

std::size_t TextBlockBound(const nds::Result& result) {
    std::size_t fixed = 0;
    for (const std::string_view label : TextLabels) {
        // The label, the indent and two line feeds.
        fixed += label.size() + TextIndent.size() + 2;
    }
    return fixed + LibraryTextsSize(result);
}

char* WriteTextBlock(char* out, const nds::Result& result) {
    const nds::AmountTexts* amounts[] = {&result.gross, &result.net, &result.vat};
    for (std::size_t k = 0; k < 3; ++k) {
        out = Copy(out, TextLabels[k]);
        out = Copy(out, amounts[k]->number);
        *out++ = '\n';
        out = Copy(out, TextIndent);
        out = Copy(out, amounts[k]->words);
        *out++ = '\n';
    }
    return out;
}

namespace {

// A raw escape sequence in the input could drive the terminal, an invisible
// character would leave the message without a visible cause, and one long
// bad line could flood the screen. Returns true when the input was shown
// whole.
bool AppendQuoted(std::string& out, std::string_view input) {
    constexpr std::size_t MaxBytes = 60;
    const std::size_t start = out.size();
    out.push_back('"');
    std::size_t i = 0;
    // The cap counts what is written, so no kind of byte escapes it; one
    // character or escape may pass it by at most a dozen bytes.
    while (i < input.size() && out.size() - start < MaxBytes) {
        const auto byte = static_cast<unsigned char>(input[i]);
        if (byte < 0x80) {
            AppendQuotedAscii(out, byte);
            ++i;
            continue;
        }
        const Utf8Unit unit = DecodeUtf8(input, i);
        if (!unit.valid) {
            for (std::size_t k = 0; k < unit.length; ++k) {
                AppendHexByte(out, static_cast<unsigned char>(input[i + k]));
            }
        } else if ((unit.codePoint >= 0x80 && unit.codePoint <= 0x9F) ||
                   IsInvisible(unit.codePoint)) {
            AppendCodePointEscape(out, unit.codePoint);
        } else {
            out.append(input.data() + i, unit.length);
        }
        i += unit.length;
    }
    out.push_back('"');
    return i == input.size();
}

}  // namespace

std::string CutLineInput(std::string_view firstBytes, std::uint64_t length) {
    std::size_t shown = std::min(firstBytes.size(), CutLineShownBytes);
    if (shown < firstBytes.size()) {
        // Back to the lead byte of a character cut in two; a run of more
        // continuation bytes than a character has is no character, and is
        // cut where it is.
        std::size_t lead = shown;
        for (int back = 0; back < 3 && lead > 0 && IsContinuation(firstBytes[lead]); ++back) {
            --lead;
        }
        if (!IsContinuation(firstBytes[lead])) {
            shown = lead;
        }
    }
    std::string text(firstBytes.substr(0, shown));
    AppendCutMarker(text, length);
    return text;
}

std::string QuoteInput(std::string_view input) {
    std::string quoted;
    if (!AppendQuoted(quoted, input)) {
        quoted += "...";
    }
    return quoted;
}

void AppendTextDiagnostic(std::string& out, std::string_view input, std::size_t lineNumber,
                          std::string_view message, std::uint64_t length) {
    out += "nds: ";
    if (lineNumber > 0) {
        out += "line ";
        out += std::to_string(lineNumber);
        out += ": ";
    }
    const bool whole = AppendQuoted(out, input);
    if (length > input.size()) {
        AppendCutMarker(out, length);
    } else if (!whole) {
        out += "...";
    }
    out += ": ";
    out += message;
    out += '\n';
}

}  // namespace nds::cli
