// Arbitrary bytes as the standard input of nds, in TSV and in JSON Lines:
// every output line must parse back, there must be exactly one row per input
// line, in order, and each row must carry its input unchanged, or the first
// bytes and the length of a line over the cap. The cap is lowered so that
// short inputs meet it, and the input is handed out in pieces of varying
// size. Each JSON line must be byte for byte what nlohmann::json writes.
//
// The first byte chooses: bit 0 the direction (net), bit 1 the separator
// ("," rather than "."; with bit 6, "\\" rather than the quote), bits 2-3 the
// cap (none, 16, 70 or 3 bytes), bits 4-5 the style, bit 7 half-up rounding.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LineReader.h"
#include "cli/NdsCli.h"
#include "fuzz/Utf8.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s: [%s]\n", what, detail.c_str());
    std::abort();
}

void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The UTF-8 of a whole UTF-16 text, written apart from nds's own decoder,
// which takes its input in pieces: a lone surrogate and an odd last byte are
// U+FFFD.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::vector<char16_t> units;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        units.push_back(
            static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            AppendUtf8(
                0x10000u + (char32_t{unit} - 0xD800u) * 0x400u + (char32_t{units[i + 1]} - 0xDC00u),
                out);
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            AppendUtf8(0xFFFD, out);
        } else {
            AppendUtf8(unit, out);
        }
    }
    if (bytes.size() % 2 != 0) {
        AppendUtf8(0xFFFD, out);
    }
    return out;
}

// The input lines as nds reads them: a UTF-8 byte order mark at the start
// dropped, a UTF-16 one read as the text's encoding, split at "\n", one
// trailing "\r" dropped, a last line without "\n" still a line.
std::vector<std::string> Lines(std::string_view data) {
    std::string decoded;
    if (data.substr(0, 3) == "\xEF\xBB\xBF") {
        data.remove_prefix(3);
    } else if (data.substr(0, 2) == "\xFF\xFE" || data.substr(0, 2) == "\xFE\xFF") {
        decoded = FromUtf16(data.substr(2), data[0] == '\xFE');
        data = decoded;
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        const bool terminated = end != std::string_view::npos;
        if (!terminated) {
            end = data.size();
        }
        std::string line(data.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// What a row shows as its input: the line, or for one over the cap its first
// 64 bytes, backed off to the start of a character cut in two, and the mark.
std::string ShownInput(const std::string& line, std::size_t cap) {
    if (line.size() <= cap) {
        return line;
    }
    const std::string kept = line.substr(0, cap);
    const auto continuation = [&kept](std::size_t i) {
        return (static_cast<unsigned char>(kept[i]) & 0xC0u) == 0x80u;
    };
    std::size_t shown = std::min<std::size_t>(kept.size(), 64);
    if (shown < kept.size()) {
        std::size_t lead = shown;
        for (int back = 0; back < 3 && lead > 0 && continuation(lead); ++back) {
            --lead;
        }
        if (!continuation(lead)) {
            shown = lead;
        }
    }
    return kept.substr(0, shown) + "\xE2\x80\xA6[cut: " + std::to_string(line.size()) + " bytes]";
}

struct Choice {
    const char* from;
    const char* separator;
    const char* style;
    const char* rounding;
    std::size_t cap;
    std::size_t pieceSize;
};

std::vector<std::string> SplitOn(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::string TsvUnescape(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            text.push_back(field[i]);
            continue;
        }
        if (++i == field.size()) {
            Fail("dangling backslash in TSV field", std::string(field));
        }
        switch (field[i]) {
            case 't':
                text.push_back('\t');
                break;
            case 'n':
                text.push_back('\n');
                break;
            case 'r':
                text.push_back('\r');
                break;
            case '0':
                text.push_back('\0');
                break;
            case '\\':
                text.push_back('\\');
                break;
            default:
                Fail("unknown TSV escape", std::string(field));
        }
    }
    return text;
}

std::string Run(const std::string& input, const char* format, const Choice& choice, int& status) {
    nds::cli::MemorySource in(input, choice.pieceSize);
    std::ostringstream out;
    std::ostringstream err;
    const char* argv[] = {
        "nds",           "--format",   format,       "--from",        choice.from,
        "--style",       choice.style, "--rounding", choice.rounding, "--decimal-separator",
        choice.separator};
    // A locale separator other than the option's, as a user with a comma
    // locale and --decimal-separator . has.
    const char localeSeparator = choice.separator[0] == ',' ? '.' : ',';
    status = nds::cli::RunNds(11, argv, in, out, err, localeSeparator, choice.cap);
    return out.str();
}

const char* const BadFormat =
    "\xD0\x9D\xD0\xB5\xD0\xB2\xD0\xB5\xD1\x80\xD0\xBD\xD1\x8B\xD0\xB9 "
    "\xD1\x84\xD0\xBE\xD1\x80\xD0\xBC\xD0\xB0\xD1\x82 "
    "\xD0\xB2\xD1\x85\xD0\xBE\xD0\xB4\xD0\xBD\xD1\x8B\xD1\x85 "
    "\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD1\x85!";

void CheckTsv(const std::vector<std::string>& lines, const std::string& output, int status,
              std::size_t cap) {
    std::vector<std::string> rows = SplitOn(output, '\n');
    if (rows.empty() || !rows.back().empty()) {
        Fail("TSV output does not end in a newline", output.substr(0, 200));
    }
    rows.pop_back();
    if (rows.size() != lines.size() + 1) {
        Fail("TSV row count differs from the input line count", std::to_string(rows.size()));
    }
    bool anyFailed = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> fields = SplitOn(rows[i + 1], '\t');
        if (fields.size() != 8) {
            Fail("TSV row without 8 fields", rows[i + 1]);
        }
        // Every field reads back, the words of the contract style with a
        // backslash separator too.
        for (const std::string& field : fields) {
            TsvUnescape(field);
        }
        if (TsvUnescape(fields[0]) != ShownInput(lines[i], cap)) {
            Fail("TSV input field does not read back as the input line", rows[i + 1]);
        }
        if (lines[i].size() > cap && fields[7] != BadFormat) {
            Fail("a line over the cap without the error of a bad number", rows[i + 1]);
        }
        const bool failed = !fields[7].empty();
        anyFailed = anyFailed || failed;
        for (std::size_t f = 1; f < 7; ++f) {
            if (fields[f].empty() != failed) {
                Fail("TSV row mixes results and an error", rows[i + 1]);
            }
        }
    }
    if ((status != 0) != anyFailed) {
        Fail("exit status does not match the rows", std::to_string(status));
    }
}

std::string NlohmannDump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void CheckJson(const std::vector<std::string>& lines, const std::string& output, std::size_t cap) {
    std::vector<std::string> rows = SplitOn(output, '\n');
    rows.pop_back();
    if (rows.size() != lines.size()) {
        Fail("JSON line count differs from the input line count", std::to_string(rows.size()));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::ordered_json row = nlohmann::ordered_json::parse(rows[i], nullptr, false);
        if (row.is_discarded() || !row.is_object() || !row.contains("input")) {
            Fail("JSON line does not parse", rows[i]);
        }
        const std::string shown = ShownInput(lines[i], cap);
        if (IsValidUtf8(shown) && row["input"] != shown) {
            Fail("JSON input differs from the input line", rows[i]);
        }
        // nlohmann::json's own writing of the same input, invalid bytes and
        // all, and of the whole line once parsed.
        if (rows[i].rfind("{\"input\":" + NlohmannDump(shown) + ",", 0) != 0) {
            Fail("JSON input is not written as nlohmann::json writes it", rows[i]);
        }
        if (NlohmannDump(row) != rows[i]) {
            Fail("JSON line is not what nlohmann::json writes", rows[i]);
        }
        const bool failed = row.contains("error");
        for (const char* key : {"gross", "net", "vat"}) {
            if (row.contains(key) == failed) {
                Fail("JSON line mixes results and an error", rows[i]);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const unsigned flags = data[0];
    static constexpr std::size_t Caps[] = {nds::cli::MaxLineBytes, 16, 70, 3};
    static constexpr const char* Styles[] = {"plain", "capital", "contract", "contract"};
    Choice choice{};
    choice.from = (flags & 1u) != 0 ? "net" : "gross";
    if ((flags & 0x40u) == 0) {
        choice.separator = (flags & 2u) != 0 ? "," : ".";
    } else {
        choice.separator = (flags & 2u) != 0 ? "\\" : "\"";
    }
    choice.cap = Caps[(flags >> 2) & 3u];
    choice.style = Styles[(flags >> 4) & 3u];
    choice.rounding = (flags & 0x80u) != 0 ? "half-up" : "calculator";
    // Reads that end anywhere, the middle of a line, a "\r\n" or the mark.
    choice.pieceSize = choice.cap == nds::cli::MaxLineBytes ? SIZE_MAX : 1 + size % 13;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> lines = Lines(input);

    int status = 0;
    CheckTsv(lines, Run(input, "tsv", choice, status), status, choice.cap);
    CheckJson(lines, Run(input, "json", choice, status), choice.cap);
    return 0;
}
