#pragma once

// The three output formats of nds, and the diagnostic of text mode, as pure
// functions: each writes into memory that the caller gives it and touches
// nothing else, so the driver decides alone when anything reaches a stream.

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

// The rows are written in one pass: the driver reserves the room that a row
// can take at most (its bound, from the sizes of its texts alone), and the
// writer copies or escapes each byte of each text once, straight into that
// room, and returns the end of what it wrote. Nothing is scanned twice, no
// text is built on the side, and a writer cannot fail half way through a row.
//
// The library's own texts (figures, words lines, messages) are letters,
// digits, spaces, brackets, the minus and the no-break space, and the decimal
// separator, which the figures carry and the contract style repeats in the
// words: only the separator can be a byte that a format escapes, so the
// separator of the run decides once whether they are escaped or copied.

// The most bytes WriteTsvField writes for a field: every byte escaped.
inline constexpr std::size_t TsvFieldBound(std::size_t size) {
    return 2 * size;
}

// Writes a TSV field at out: tab, line feed, carriage return, backslash and
// NUL become \t, \n, \r, \\ and \0; every other byte, invalid UTF-8 included,
// is kept as it is. Returns the end of what was written.
char* WriteTsvField(char* out, std::string_view field);

// The most bytes that WriteTsvRow writes for this input and result.
std::size_t TsvRowBound(std::string_view input, const nds::Result& result, char separator);

// Writes one TSV row at out: the input, the three amounts each as number and
// words, the error message, and the line feed; the fields of a failed result
// are empty but for input and error. separator is the one the result was
// calculated with. Returns the end of the row.
char* WriteTsvRow(char* out, std::string_view input, const nds::Result& result, char separator);

// The most bytes that WriteJsonRow writes for this input and result.
std::size_t JsonRowBound(std::string_view input, const nds::Result& result, char separator);

// Writes one JSON Lines row at out: {"input", "gross", "net", "vat"} with each
// amount as {"amount", "words"}, or {"input", "error"}; no spaces. Strings
// are written as RFC 8259 has them: the quote, the backslash and the control
// characters escaped (\b \f \n \r \t, otherwise \u00XX), everything else as
// it is; each maximal part of an invalid UTF-8 sequence of the input becomes
// U+FFFD, so the row is always valid JSON. Returns the end of the row.
char* WriteJsonRow(char* out, std::string_view input, const nds::Result& result, char separator);

// The most bytes that WriteTextBlock writes for this result.
std::size_t TextBlockBound(const nds::Result& result);

// Writes the text block of a calculated result at out: three labelled
// numbers, each followed by its words in the numbers' column. Returns the
// end of the block.
char* WriteTextBlock(char* out, const nds::Result& result);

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
