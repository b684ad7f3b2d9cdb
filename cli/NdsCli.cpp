#include "cli/NdsCli.h"

#include <cstddef>
#include <exception>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/Formats.h"
#include "cli/LineReader.h"
#include "cli/Options.h"
#include "nds/nds.h"

namespace nds::cli {

namespace {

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

// Calculates amounts one after the other and writes each result in the
// chosen format.
class AmountStream {
public:
    AmountStream(const Options& options, OutputBuffer& output, std::ostream& err)
        : options_(options), output_(output), err_(err) {}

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
        diagnostic_.clear();
        AppendTextDiagnostic(diagnostic_, input, lineNumber, result_.message);
        err_.write(diagnostic_.data(), static_cast<std::streamsize>(diagnostic_.size()));
        err_.flush();
    }

    const Options& options_;
    OutputBuffer& output_;
    std::ostream& err_;
    nds::Result result_;
    std::string diagnostic_;
    std::size_t blocksWritten_ = 0;
    bool anyFailed_ = false;
};

}  // namespace

}  // namespace nds::cli

int RunNds(int argc, const char* const* argv, std::istream& in, std::ostream& out,
           std::ostream& err, char localeSeparator) {
    using namespace nds::cli;

    Options options;
    if (const std::optional<int> status =
            ParseCommandLine(argc, argv, localeSeparator, out, err, options)) {
        return *status;
    }

    OutputBuffer output(out);
    AmountStream stream(options, output, err);
    try {
        stream.Begin();
        if (!options.amounts.empty()) {
            for (const std::string& amount : options.amounts) {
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
