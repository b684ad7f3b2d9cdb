#include "cli/NdsCli.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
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
// cheap. Only whole rows are ever handed over.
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
    // been calculated so far is visible (before waiting for input, before a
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

    // The TSV header, once, before the first row.
    void Begin() {
        if (!begun_ && options_.format == OutputFormat::Tsv) {
            output_.Text() += TsvHeader;
        }
        begun_ = true;
    }

    // lineNumber is the input line the amount came from, 0 for an argument.
    void Amount(std::string_view input, std::size_t lineNumber) {
        nds::Calculate(input, options_.calculation, result_);
        Write(input, lineNumber, 0);
    }

    // A line too long to calculate: its row has the error of any text that
    // is no number, and shows the line's first bytes and its length.
    void CutLine(const Line& line, std::size_t lineNumber) {
        result_ = nds::Result{};
        result_.error = nds::Error::BadFormat;
        result_.message = nds::Message(nds::Error::BadFormat);
        if (options_.format == OutputFormat::Text) {
            Write(line.text, lineNumber, line.length);
        } else {
            Write(CutLineInput(line.text, line.length), lineNumber, 0);
        }
    }

    bool AnyFailed() const { return anyFailed_; }

private:
    // The row goes into the buffer whole or not at all: when anything fails
    // on the way (memory, most likely, for a long line), what was written of
    // it is taken back, and the buffer ends with the row before.
    void Write(std::string_view input, std::size_t lineNumber, std::uint64_t cutLength) {
        anyFailed_ = anyFailed_ || !result_.ok();
        std::string& out = output_.Text();
        const std::size_t rowStart = out.size();
        try {
            switch (options_.format) {
                case OutputFormat::Tsv:
                    AppendTsvRow(out, input, result_);
                    break;
                case OutputFormat::Json:
                    AppendJsonRow(out, input, result_);
                    break;
                case OutputFormat::Text:
                    if (!result_.ok()) {
                        ReportTextError(input, lineNumber, cutLength);
                    } else {
                        if (blocksWritten_ > 0) {
                            out.push_back('\n');
                        }
                        AppendTextBlock(out, result_);
                        ++blocksWritten_;
                    }
                    break;
            }
        } catch (...) {
            // A text-mode diagnostic flushes the buffer only once it is
            // complete, so the buffer is never shorter than rowStart here.
            out.resize(std::min(out.size(), rowStart));
            throw;
        }
        output_.RowDone();
    }

    // In text form a failed amount is a diagnostic on the error stream. The
    // results before it are flushed first, so on a terminal the message
    // stands where the amount's block would have stood.
    void ReportTextError(std::string_view input, std::size_t lineNumber, std::uint64_t cutLength) {
        diagnostic_.clear();
        AppendTextDiagnostic(diagnostic_, input, lineNumber, result_.message, cutLength);
        output_.Flush();
        err_.write(diagnostic_.data(), static_cast<std::streamsize>(diagnostic_.size()));
        err_.flush();
    }

    const Options& options_;
    OutputBuffer& output_;
    std::ostream& err_;
    nds::Result result_;
    std::string diagnostic_;
    std::size_t blocksWritten_ = 0;
    bool begun_ = false;
    bool anyFailed_ = false;
};

// Where a run that had to stop stopped, and why, for its message.
struct Stop {
    bool stopped = false;
    bool fromArguments = false;
    std::size_t number = 0;  // the input line or the argument amount, from 1
    int readError = 0;       // errno of a read that failed, or 0
    bool outOfMemory = false;
    std::string other;  // what() of anything else
};

// Written piece by piece, with nothing to allocate: memory may have just run
// out.
void ReportStop(std::ostream& err, const Stop& stop, bool anyRead) {
    err << "nds: ";
    if (!anyRead) {
        // Nothing was read at all: there is no line to name.
    } else if (stop.fromArguments) {
        err << "stopped at amount " << stop.number << " of the arguments: ";
    } else {
        err << "stopped at input line " << stop.number << ": ";
    }
    if (stop.readError != 0) {
        err << "cannot read standard input: " << std::strerror(stop.readError);
    } else if (stop.outOfMemory) {
        err << "out of memory";
    } else {
        err << stop.other;
    }
    err << '\n';
    err.flush();
}

}  // namespace

}  // namespace nds::cli

int RunNds(int argc, const char* const* argv, nds::cli::InputSource& in, std::ostream& out,
           std::ostream& err, char localeSeparator, std::size_t maxLineBytes) {
    using namespace nds::cli;

    Options options;
    if (const std::optional<int> status =
            ParseCommandLine(argc, argv, localeSeparator, out, err, options)) {
        return *status;
    }

    OutputBuffer output(out);
    AmountStream stream(options, output, err);
    LineReader reader(
        in, [&output] { output.Flush(); }, maxLineBytes);
    Stop at;
    try {
        if (!options.amounts.empty()) {
            at.fromArguments = true;
            stream.Begin();
            for (const std::string& amount : options.amounts) {
                ++at.number;
                stream.Amount(amount, 0);
                if (output.Failed()) {
                    break;
                }
            }
        } else {
            Line line;
            for (;;) {
                ++at.number;
                const bool more = reader.Next(line);
                // No header before the input has given anything: an input
                // that cannot be read at all leaves standard output empty.
                stream.Begin();
                if (!more) {
                    break;
                }
                if (line.cut()) {
                    stream.CutLine(line, at.number);
                } else {
                    stream.Amount(line.text, at.number);
                }
                if (output.Failed()) {
                    break;
                }
            }
        }
    } catch (const InputError& e) {
        at.stopped = true;
        at.readError = e.error();
    } catch (const std::bad_alloc&) {
        at.stopped = true;
        at.outOfMemory = true;
    } catch (const std::exception& e) {
        at.stopped = true;
        try {
            at.other = e.what();
        } catch (const std::bad_alloc&) {
            at.outOfMemory = true;
        }
    }

    try {
        if (at.stopped && reader.Started()) {
            stream.Begin();
        }
        output.Flush();
    } catch (const std::exception&) {
        // Memory ran out again; what could be written has been.
    }
    if (at.stopped) {
        ReportStop(err, at, at.fromArguments || reader.Started());
    }
    if (output.Failed()) {
        err << "nds: the results could not be written\n";
        return at.stopped ? NdsExitStopped : NdsExitAmountFailed;
    }
    if (at.stopped) {
        return NdsExitStopped;
    }
    return stream.AnyFailed() ? NdsExitAmountFailed : NdsExitSuccess;
}
