#pragma once

// The three output formats of nds, and the diagnostic of text mode, as pure
// functions: each appends to a string and touches nothing else, so the driver
// decides alone when anything reaches a stream.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "nds/nds.h"

namespace nds::cli {

inline constexpr std::string_view TsvHeader =
    "input\tgross\tgross_words\tnet\tnet_words\tvat\tvat_words\terror\n";

// How many bytes of a line too long to calculate its row shows.
inline constexpr std::size_t CutLineShownBytes = 64;

// Appends a TSV field: tab, line feed, carriage return, backslash and NUL
// become \t, \n, \r, \\ and \0; every other byte, invalid UTF-8 included, is
// kept as it is.
void AppendTsvField(std::string& out, std::string_view field);

// Appends one TSV row: the input, the three amounts each as number and words,
// the error message; the fields of a failed result are empty but for input
// and error.
void AppendTsvRow(std::string& out, std::string_view input, const nds::Result& result);

// Appends text as a JSON string (RFC 8259), quotes included: the quote, the
// backslash and the control characters escaped (\b \f \n \r \t, otherwise
// \u00XX), everything else as it is; each maximal part of an invalid UTF-8
// sequence becomes U+FFFD, so the result is always valid JSON.
void AppendJsonString(std::string& out, std::string_view text);

// Appends one JSON Lines row: {"input", "gross", "net", "vat"} with each
// amount as {"amount", "words"}, or {"input", "error"}; no spaces.
void AppendJsonRow(std::string& out, std::string_view input, const nds::Result& result);

// Appends the text block of a calculated result: three labelled numbers, each
// followed by its words in the numbers' column.
void AppendTextBlock(std::string& out, const nds::Result& result);

// Returns the input field of a line too long to calculate: its first bytes,
// at most CutLineShownBytes and never part of a UTF-8 character, then the
// marker "…[cut: N bytes]" with the length of the whole line.
std::string CutLineInput(std::string_view firstBytes, std::uint64_t length);

// Returns the input in double quotes for a diagnostic on a terminal, with
// "..." after the closing quote when it is too long to show whole (about 60
// bytes, counted in bytes whatever the text). Escaped so that every byte
// shows: \t \n \r \" \\; other control characters and invalid UTF-8 bytes as
// \xHH; encoded C1 controls and invisible characters (no-break and other
// spaces, format characters such as the byte order mark) as \uXXXX.
std::string QuoteInput(std::string_view input);

// Appends the text-mode diagnostic of a failed amount:
// nds: [line N: ]"<input>": <message>, one line. lineNumber 0 means the
// amount came from the arguments. A length beyond input.size() marks a line
// too long to calculate, of which input is the first bytes: the quote is
// followed by the cut marker.
void AppendTextDiagnostic(std::string& out, std::string_view input, std::size_t lineNumber,
                          std::string_view message, std::uint64_t length = 0);

}  // namespace nds::cli
