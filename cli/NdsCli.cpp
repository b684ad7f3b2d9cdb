#include "cli/NdsCli.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <exception>
#include <functional>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "nds/nds.h"


namespace {

constexpr const char* TsvHeader =
    "input\tgross\tgross_words\tnet\tnet_words\tvat\tvat_words\terror\n";

enum class OutputFormat { Text, Tsv, Json };

struct Options {
    nds::Options calculation;
    OutputFormat format = OutputFormat::Text;
};

// Collects output in one large string and hands it to the stream in big
// chunks: one write per ~64 KiB instead of one per row keeps a million rows
// cheap.
class OutputBuffer {
public:
    explicit OutputBuffer(std::ostream& out) : out_(out) { buffer_.reserve(Threshold * 2); }

    std::string& Text() { return buffer_; }

    // Called after each row; writes once enough has gathered.
    void RowDone() {
        if (buffer_.size() >= Threshold) {
            Write();
        }
    }

    // Writes everything gathered and flushes the stream, so that what has
    // been calculated so far is visible (before blocking on input, before a
    // diagnostic on the error stream, at the end).
    void Flush() {
        Write();
        out_.flush();
    }

    bool Failed() const { return out_.fail(); }

private:
    static constexpr std::size_t Threshold = std::size_t{64} * 1024;

    void Write() {
        if (!buffer_.empty()) {
            out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
            buffer_.clear();
        }
    }

    std::ostream& out_;
    std::string buffer_;
};

// Reads lines from a stream buffer in large chunks, without the per-line cost
// of istream::getline. A line that lies inside one chunk is handed out as a
// view into it; only a line that crosses chunks is copied. Memory stays at one
// chunk plus the longest line, whatever the number of lines.
class LineReader {
public:
    LineReader(std::streambuf* source, std::function<void()> beforeWait)
        : source_(source), beforeWait_(std::move(beforeWait)), chunk_(ChunkSize) {}

    // Gets the next line without its "\n" and without one trailing "\r"; the
    // view stays valid until the next call. Returns false at the end of the
    // input. A last line without "\n" still counts; an input that ends in
    // "\n" has no empty line after it.
    bool Next(std::string_view& line) {
        carry_.clear();
        bool partial = false;
        for (;;) {
            if (pos_ == end_ && !Refill()) {
                if (!partial) {
                    return false;
                }
                line = DropCarriageReturn(carry_);
                return true;
            }
            const char* start = chunk_.data() + pos_;
            const std::size_t available = end_ - pos_;
            const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available));
            if (newline != nullptr) {
                const auto length = static_cast<std::size_t>(newline - start);
                pos_ += length + 1;
                if (!partial) {
                    line = DropCarriageReturn(std::string_view(start, length));
                } else {
                    carry_.append(start, length);
                    line = DropCarriageReturn(carry_);
                }
                return true;
            }
            carry_.append(start, available);
            partial = true;
            pos_ = end_;
        }
    }

private:
    static constexpr std::size_t ChunkSize = std::size_t{64} * 1024;

    static std::string_view DropCarriageReturn(std::string_view text) {
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        return text;
    }

    // Takes only what the stream buffer already holds or can give without
    // waiting. Asking a terminal or a pipe for a full chunk would block until
    // the chunk is full, and an interactive user would see nothing; so when
    // nothing is ready, the output is flushed first and then one blocking
    // read fetches what arrives.
    bool Refill() {
        if (source_ == nullptr || atEnd_) {
            return false;
        }
        std::streamsize ready = source_->in_avail();
        if (ready <= 0) {
            if (ready < 0) {
                atEnd_ = true;
                return false;
            }
            beforeWait_();
            if (std::streambuf::traits_type::eq_int_type(source_->sgetc(),
                                                         std::streambuf::traits_type::eof())) {
                atEnd_ = true;
                return false;
            }
            // A buffer without a get area reports nothing ready even now;
            // it still has at least the character that sgetc saw.
            ready = std::max<std::streamsize>(source_->in_avail(), 1);
        }
        const std::streamsize wanted =
            std::min<std::streamsize>(ready, static_cast<std::streamsize>(chunk_.size()));
        const std::streamsize got = source_->sgetn(chunk_.data(), wanted);
        if (got <= 0) {
            atEnd_ = true;
            return false;
        }
        pos_ = 0;
        end_ = static_cast<std::size_t>(got);
        return true;
    }

    std::streambuf* source_;
    std::function<void()> beforeWait_;
    std::vector<char> chunk_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    std::string carry_;
};

// Returns the escape of a byte in a TSV field, or nullptr for a byte that is
// kept as it is. A tab, line feed or carriage return would break the row and a
// NUL cuts the line short in many tools, so they become \t, \n, \r and \0;
// the backslash becomes \\ so that the escapes read back unambiguously.
// Every other byte, invalid UTF-8 included, is kept.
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
    // The input may be any bytes; invalid UTF-8 becomes U+FFFD instead of
    // an exception, so every line stays valid JSON.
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

// Returns the input quoted for a diagnostic on a terminal: control bytes are
// escaped (a raw escape sequence could drive the terminal) and a long input
// is cut, at a character boundary, so one bad line cannot flood the screen.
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

// Calculates amounts one after the other and writes each result in the
// chosen format.
class AmountStream {
public:
    AmountStream(const Options& options, OutputBuffer& output, std::ostream& err)
        : options_(options),
          output_(output),
          err_(err) {}

    void Begin() {
        if (options_.format == OutputFormat::Tsv) {
            output_.Text() += TsvHeader;
        }
    }

    // lineNumber is the input line the amount came from, 0 for an argument.
    void Amount(std::string_view input, std::size_t lineNumber) {
        nds::Calculate(input, options_.calculation, result_);
        anyFailed_ = anyFailed_ || !result_.ok();
        std::string& out = output_.Text();
        switch (options_.format) {
            case OutputFormat::Tsv:
                AppendTsvRow(out, input, result_);
                break;
            case OutputFormat::Json:
                AppendJsonRow(out, input, result_);
                break;
            case OutputFormat::Text:
                if (!result_.ok()) {
                    ReportTextError(input, lineNumber);
                } else {
                    if (blocksWritten_++ > 0) {
                        out.push_back('\n');
                    }
                    AppendTextBlock(out, result_);
                }
                break;
        }
        output_.RowDone();
    }

    bool AnyFailed() const { return anyFailed_; }

private:
    // In text form a failed amount is a diagnostic on the error stream. The
    // results before it are flushed first, so on a terminal the message
    // stands where the amount's block would have stood.
    void ReportTextError(std::string_view input, std::size_t lineNumber) {
        output_.Flush();
        std::string message = "nds: ";
        if (lineNumber > 0) {
            message += "line ";
            message += std::to_string(lineNumber);
            message += ": ";
        }
        message += QuoteInput(input);
        message += ": ";
        message += result_.message;
        message += '\n';
        err_.write(message.data(), static_cast<std::streamsize>(message.size()));
        err_.flush();
    }

    const Options& options_;
    OutputBuffer& output_;
    std::ostream& err_;
    nds::Result result_;
    std::size_t blocksWritten_ = 0;
    bool anyFailed_ = false;
};

// Accepts exactly a whole number from 0 to 100, digits only.
std::string CheckRate(const std::string& text) {
    int rate = -1;
    const char* first = text.data();
    const char* last = first + text.size();
    const bool digitsOnly =
        !text.empty() && std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
    if (digitsOnly) {
        const auto [end, error] = std::from_chars(first, last, rate);
        if (error != std::errc() || end != last) {
            rate = -1;
        }
    }
    if (rate < 0 || rate > 100) {
        return "the rate must be a whole number from 0 to 100, not '" + text + "'";
    }
    return {};
}

// Accepts one printable ASCII character that cannot be part of a number
// itself: no digit, sign, space or exponent letter.
std::string CheckSeparator(const std::string& text) {
    if (text.size() != 1 || !nds::IsValidDecimalSeparator(text[0])) {
        return "the decimal separator must be one printable ASCII character other than a digit, "
               "'+', '-', 'e' or 'E'";
    }
    return {};
}

// Accepts one of the given words; its message names them all.
CLI::Validator OneOf(const std::vector<std::string>& words) {
    return CLI::Validator(
        [words](const std::string& text) -> std::string {
            if (std::find(words.begin(), words.end(), text) != words.end()) {
                return {};
            }
            std::string message = "'" + text + "' is not one of";
            for (const std::string& word : words) {
                message += " " + word;
            }
            return message;
        },
        "");
}

constexpr const char* HelpFooter = R"(Amounts:
  With no AMOUNT, one amount is read from each line of standard input (a
  trailing carriage return is dropped) and each result is written as soon as
  it is calculated. In an amount both "." and "," stand for the decimal
  separator and spaces are ignored. Put "--" before amounts that begin
  with "-".

Output:
  text  For each amount: the amount with VAT, without VAT and the VAT, each
        as a number and in words. A failed amount is reported on standard
        error as: nds: [line N: ]"<input>": <message>
  tsv   A header line, then one row per amount in input order:
        input, gross, gross_words, net, net_words, vat, vat_words, error.
        The error field is empty on success; on failure the six result
        fields are empty. Tab, line feed, carriage return, backslash and NUL
        in a field are written as \t, \n, \r, \\ and \0.
  json  One JSON object per line: {"input", "gross", "net", "vat"}, each
        amount as {"amount", "words"}; or {"input", "error"}. Bytes of the
        input that are not valid UTF-8 are replaced by U+FFFD.
  In tsv and json a failed amount is a row on standard output, like any other.

Exit status:
  0  every amount was calculated
  1  at least one amount failed (the others are still calculated), or the
     results could not be written
  2  usage error; nothing was calculated
)";

}  // namespace

int RunNds(int argc, const char* const* argv, std::istream& in, std::ostream& out,
           std::ostream& err, char localeSeparator) {
    CLI::App app{
        "Russian VAT (НДС) calculator: from an amount with VAT (gross), the amount\n"
        "without VAT (net) and the VAT; or from the net amount, the gross and the VAT.\n"
        "Each as a number and in Russian words.",
        "nds"};
    std::string from = "gross";
    std::string rateText = std::to_string(nds::StandardVatRate);
    std::string separator;
    std::string format = "text";
    std::vector<std::string> amounts;

    app.add_option("--from", from, "Amounts include VAT (gross, default) or not (net)")
        ->type_name("gross|net")
        ->check(OneOf({"gross", "net"}));
    app.add_option("--rate", rateText, "VAT rate, a whole number from 0 to 100; default 18")
        ->type_name("PERCENT")
        ->check(CLI::Validator(CheckRate, ""));
    app.add_option("--decimal-separator", separator, "Decimal separator; default from the locale")
        ->type_name("C")
        ->check(CLI::Validator(CheckSeparator, ""));
    app.add_option("--format", format, "Output format; default text")
        ->type_name("text|tsv|json")
        ->check(OneOf({"text", "tsv", "json"}));
    app.add_option("AMOUNT", amounts, "Amounts; with none, read standard input")->type_name("");
    app.set_version_flag("--version", "nds " NDS_VERSION);
    app.footer(HelpFooter);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here too, with status 0.
        const int status = app.exit(e, out, err);
        out.flush();
        return status == 0 ? NdsExitSuccess : NdsExitUsage;
    }

    Options options;
    options.calculation.direction =
        from == "net" ? nds::Direction::FromNet : nds::Direction::FromGross;
    options.format = format == "tsv"    ? OutputFormat::Tsv
                     : format == "json" ? OutputFormat::Json
                                        : OutputFormat::Text;
    std::from_chars(rateText.data(), rateText.data() + rateText.size(), options.calculation.rate);
    options.calculation.decimalSeparator =
        app.count("--decimal-separator") > 0 ? separator[0] : localeSeparator;

    OutputBuffer output(out);
    AmountStream stream(options, output, err);
    try {
        stream.Begin();
        if (!amounts.empty()) {
            for (const std::string& amount : amounts) {
                stream.Amount(amount, 0);
                if (output.Failed()) {
                    break;
                }
            }
        } else {
            LineReader reader(in.rdbuf(), [&output] { output.Flush(); });
            std::string_view line;
            std::size_t lineNumber = 0;
            while (!output.Failed() && reader.Next(line)) {
                stream.Amount(line, ++lineNumber);
            }
        }
        output.Flush();
    } catch (const std::exception& e) {
        output.Flush();
        err << "nds: " << e.what() << '\n';
        return NdsExitAmountFailed;
    }
    if (output.Failed()) {
        err << "nds: the results could not be written\n";
        return NdsExitAmountFailed;
    }
    return stream.AnyFailed() ? NdsExitAmountFailed : NdsExitSuccess;
}
