// Arbitrary bytes as the standard input of nds, in TSV and in JSON Lines:
// every output line must parse back, there must be exactly one row per input
// line, in order, and each row must carry its input unchanged.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/NdsCli.h"
#include "fuzz/Utf8.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s: [%s]\n", what, detail.c_str());
    std::abort();
}

// The input lines as nds reads them: split at "\n", one trailing "\r"
// dropped, a last line without "\n" still a line.
std::vector<std::string> Lines(std::string_view data) {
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

std::string Run(const std::string& input, const char* format, const char* from,
                const char* separator, int& status) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const char* argv[] = {"nds",    "--format", format, "--from", from, "--decimal-separator",
                          separator};
    // A locale separator other than the option's, as a user with a comma
    // locale and --decimal-separator . has.
    const char localeSeparator = separator[0] == ',' ? '.' : ',';
    status = RunNds(7, argv, in, out, err, localeSeparator);
    return out.str();
}

void CheckTsv(const std::vector<std::string>& lines, const std::string& output, int status) {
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
        if (TsvUnescape(fields[0]) != lines[i]) {
            Fail("TSV input field does not read back as the input line", rows[i + 1]);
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

void CheckJson(const std::vector<std::string>& lines, const std::string& output) {
    std::vector<std::string> rows = SplitOn(output, '\n');
    rows.pop_back();
    if (rows.size() != lines.size()) {
        Fail("JSON line count differs from the input line count", std::to_string(rows.size()));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json row = nlohmann::json::parse(rows[i], nullptr, false);
        if (row.is_discarded() || !row.is_object() || !row.contains("input")) {
            Fail("JSON line does not parse", rows[i]);
        }
        if (IsValidUtf8(lines[i]) && row["input"] != lines[i]) {
            Fail("JSON input differs from the input line", rows[i]);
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
    const char* from = (data[0] & 1u) != 0 ? "net" : "gross";
    const char* separator = (data[0] & 2u) != 0 ? "," : ".";
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> lines = Lines(input);

    int status = 0;
    CheckTsv(lines, Run(input, "tsv", from, separator, status), status);
    CheckJson(lines, Run(input, "json", from, separator, status));
    return 0;
}
