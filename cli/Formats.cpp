#include "cli/Formats.h"

#include <array>
#include <string>

#include <nlohmann/json.hpp>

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

}  // namespace

void AppendTsvField(std::string& out, std::string_view field) {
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

void AppendTsvRow(std::string& out, std::string_view input, const nds::Result& result) {
    AppendTsvField(out, input);
    // The numbers carry the decimal separator, which may be a backslash. The
    // words lines and the messages are the library's own fixed letters,
    // digits and spaces; scanning them byte by byte would be a third of the
    // cost of a row.
    out.push_back('\t');
    AppendTsvField(out, result.gross.number);
    out.push_back('\t');
    out += result.gross.words;
    out.push_back('\t');
    AppendTsvField(out, result.net.number);
    out.push_back('\t');
    out += result.net.words;
    out.push_back('\t');
    AppendTsvField(out, result.vat.number);
    out.push_back('\t');
    out += result.vat.words;
    out.push_back('\t');
    out += result.message;
    out.push_back('\n');
}

void AppendJsonRow(std::string& out, std::string_view input, const nds::Result& result) {
    nlohmann::ordered_json row;
    row["input"] = std::string(input);
    if (!result.ok()) {
        row["error"] = result.message;
    } else {
        row["gross"] = {{"amount", result.gross.number}, {"words", result.gross.words}};
        row["net"] = {{"amount", result.net.number}, {"words", result.net.words}};
        row["vat"] = {{"amount", result.vat.number}, {"words", result.vat.words}};
    }
    // Without the replace handler, invalid UTF-8 in the input would throw.
    out += row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out.push_back('\n');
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

// A raw escape sequence in the input could drive the terminal, and one long
// bad line could flood the screen.
std::string QuoteInput(std::string_view input) {
    constexpr std::size_t MaxBytes = 60;
    constexpr const char* HexDigits = "0123456789abcdef";
    std::string quoted = "\"";
    std::size_t shown = 0;
    for (; shown < input.size(); ++shown) {
        const auto byte = static_cast<unsigned char>(input[shown]);
        // Stop before a lead byte, never inside a UTF-8 sequence.
        if (quoted.size() >= MaxBytes && (byte & 0xC0) != 0x80) {
            break;
        }
        switch (byte) {
            case '\t':
                quoted += "\\t";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '"':
                quoted += "\\\"";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    quoted += "\\x";
                    quoted.push_back(HexDigits[byte >> 4]);
                    quoted.push_back(HexDigits[byte & 0x0F]);
                } else {
                    quoted.push_back(static_cast<char>(byte));
                }
        }
    }
    quoted.push_back('"');
    if (shown < input.size()) {
        quoted += "...";
    }
    return quoted;
}

void AppendTextDiagnostic(std::string& out, std::string_view input, std::size_t lineNumber,
                          std::string_view message) {
    out += "nds: ";
    if (lineNumber > 0) {
        out += "line ";
        out += std::to_string(lineNumber);
        out += ": ";
    }
    out += QuoteInput(input);
    out += ": ";
    out += message;
    out += '\n';
}

}  // namespace nds::cli
