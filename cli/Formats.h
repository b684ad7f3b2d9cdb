#pragma once

// The three output formats of nds, and the diagnostic of text mode, as pure
// functions: each appends to a string and touches nothing else, so the driver
// decides alone when anything reaches a stream.

#include <cstddef>
#include <string>
#include <string_view>

#include "nds/nds.h"

namespace nds::cli {

inline constexpr std::string_view TsvHeader =
    "input\tgross\tgross_words\tnet\tnet_words\tvat\tvat_words\terror\n";

// Appends a TSV field: tab, line feed, carriage return, backslash and NUL
// become \t, \n, \r, \\ and \0; every other byte, invalid UTF-8 included, is
// kept as it is.
void AppendTsvField(std::string& out, std::string_view field);

// Appends one TSV row: the input, the three amounts each as number and words,
// the error message; the fields of a failed result are empty but for input
// and error.
void AppendTsvRow(std::string& out, std::string_view input, const nds::Result& result);

// Appends one JSON Lines row: {"input", "gross", "net", "vat"} with each
// amount as {"amount", "words"}, or {"input", "error"}. Bytes of the input
// that are not valid UTF-8 become U+FFFD, so the line is always valid JSON.
void AppendJsonRow(std::string& out, std::string_view input, const nds::Result& result);

// Appends the text block of a calculated result: three labelled numbers, each
// followed by its words in the numbers' column.
void AppendTextBlock(std::string& out, const nds::Result& result);

// Returns the input in double quotes for a diagnostic on a terminal: control
// bytes, the quote and the backslash escaped, and a long input cut at a
// character boundary with "..." after the closing quote.
std::string QuoteInput(std::string_view input);

// Appends the text-mode diagnostic of a failed amount:
// nds: [line N: ]"<input>": <message>, one line. lineNumber 0 means the
// amount came from the arguments.
void AppendTextDiagnostic(std::string& out, std::string_view input, std::size_t lineNumber,
                          std::string_view message);

}  // namespace nds::cli
