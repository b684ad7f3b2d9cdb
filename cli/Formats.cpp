#include "cli/Formats.h"

#include <algorithm>
#include <array>
#include <string>

namespace nds::cli {

namespace {

// Returns the escape of a byte in a TSV field, or nullptr for a byte that is
// kept as it is. A tab, line feed or carriage return would break the row and a
// NUL cuts the line short in many tools; the backslash is escaped so that the
// escapes read back unambiguously.
const char* TsvEscape(char c) {
    switch (c) {
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\\':
            return "\\\\";
        case '\0':
            return "\\0";
        default:
            return nullptr;
    }
}

// Bytes that TsvEscape changes, as a table: the fields are scanned a million
// times a second, and runs of ordinary bytes are appended in one piece.
constexpr std::array<bool, 256> TsvSpecialBytes = [] {
    std::array<bool, 256> table{};
    for (const char c : {'\t', '\n', '\r', '\\', '\0'}) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}();

constexpr const char* HexDigits = "0123456789abcdef";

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

void AppendJsonEscape(std::string& out, unsigned char byte) {
    switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out.push_back(HexDigits[byte >> 4]);
            out.push_back(HexDigits[byte & 0x0F]);
    }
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

// Makes room at once for a long field escaped at worst (expansion bytes out
// for each byte in) and for the rest of its row. Left to grow by doubling,
// the string would copy itself over and over and hold up to twice the row;
// room that the escapes do not use is never touched, and costs no memory.
void ReserveForLongField(std::string& out, std::size_t size, std::size_t expansion) {
    constexpr std::size_t LongField = std::size_t{64} * 1024;
    constexpr std::size_t RestOfRow = 4096;
    if (size > LongField) {
        out.reserve(out.size() + expansion * size + RestOfRow);
    }
}

// Says that a line was cut, and how long it was: "…[cut: 52428801 bytes]".
void AppendCutMarker(std::string& out, std::uint64_t length) {
    out += "…[cut: ";
    out += std::to_string(length);
    out += " bytes]";
}

}  // namespace

void AppendTsvField(std::string& out, std::string_view field) {
    ReserveForLongField(out, field.size(), 2);
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (TsvSpecialBytes[static_cast<unsigned char>(field[i])]) {
            out.append(field.data() + runStart, i - runStart);
            out += TsvEscape(field[i]);
            runStart = i + 1;
        }
    }
    out.append(field.data() + runStart, field.size() - runStart);
}

// The library's own texts: the messages are fixed, the words lines letters,
// digits, spaces and brackets, all valid UTF-8 without control characters.
// Only the decimal separator, which the figures carry and the contract style
// repeats in the words, can be a byte that a format must escape; scanning
// every words line byte by byte would be a third of the cost of a row.
bool SeparatorIn(const nds::Result& result, char c) {
    return result.gross.number.find(c) != std::string::npos;
}

void AppendTsvRow(std::string& out, std::string_view input, const nds::Result& result) {
    const bool escapeWords = SeparatorIn(result, '\\');
    const auto appendWords = [&out, escapeWords](const std::string& words) {
        out.push_back('\t');
        if (escapeWords) {
            AppendTsvField(out, words);
        } else {
            out += words;
        }
    };
    AppendTsvField(out, input);
    out.push_back('\t');
    AppendTsvField(out, result.gross.number);
    appendWords(result.gross.words);
    out.push_back('\t');
    AppendTsvField(out, result.net.number);
    appendWords(result.net.words);
    out.push_back('\t');
    AppendTsvField(out, result.vat.number);
    appendWords(result.vat.words);
    out.push_back('\t');
    out += result.message;
    out.push_back('\n');
}

void AppendJsonString(std::string& out, std::string_view text) {
    ReserveForLongField(out, text.size(), 6);
    out.push_back('"');
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < size) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (!JsonSpecialBytes[byte]) {
            ++i;
            continue;
        }
        // Cyrillic letters are two-byte characters: checked here without
        // the general decoder.
        if (byte >= 0xC2 && byte <= 0xDF && i + 1 < size && IsContinuation(data[i + 1])) {
            i += 2;
            continue;
        }
        if (byte >= 0x80) {
            const Utf8Unit unit = DecodeUtf8(text, i);
            if (unit.valid) {
                i += unit.length;
                continue;
            }
            out.append(data + runStart, i - runStart);
            out += "\xEF\xBF\xBD";
            i += unit.length;
            runStart = i;
            continue;
        }
        out.append(data + runStart, i - runStart);
        AppendJsonEscape(out, byte);
        runStart = ++i;
    }
    out.append(data + runStart, size - runStart);
    out.push_back('"');
}

void AppendJsonRow(std::string& out, std::string_view input, const nds::Result& result) {
    out += R"({"input":)";
    AppendJsonString(out, input);
    if (!result.ok()) {
        out += R"(,"error":")";
        out += result.message;
        out += "\"}\n";
        return;
    }
    const bool escapeWords = SeparatorIn(result, '"') || SeparatorIn(result, '\\');
    const auto appendAmount = [&out, escapeWords](std::string_view key,
                                                  const nds::AmountTexts& amount) {
        out += key;
        AppendJsonString(out, amount.number);
        out += R"(,"words":)";
        if (escapeWords) {
            AppendJsonString(out, amount.words);
        } else {
            out.push_back('"');
            out += amount.words;
            out.push_back('"');
        }
        out.push_back('}');
    };
    appendAmount(R"(,"gross":{"amount":)", result.gross);
    appendAmount(R"(,"net":{"amount":)", result.net);
    appendAmount(R"(,"vat":{"amount":)", result.vat);
    out += "}\n";
}

// The labels of the window's three sections, padded so that the numbers and
// the words lines under them start in one column.
void AppendTextBlock(std::string& out, const nds::Result& result) {
    constexpr const char* Indent = "                 ";
    out += "Сумма с НДС:     ";
    out += result.gross.number;
    out += '\n';
    out += Indent;
    out += result.gross.words;
    out += "\nСумма без НДС:   ";
    out += result.net.number;
    out += '\n';
    out += Indent;
    out += result.net.words;
    out += "\nНДС составляет:  ";
    out += result.vat.number;
    out += '\n';
    out += Indent;
    out += result.vat.words;
    out += '\n';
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
