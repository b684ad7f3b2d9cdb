#include "cli/NdsCli.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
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

// Collects output in one large buffer and hands it to the stream in big
// chunks: one write per ~64 KiB instead of one per row keeps a million rows
// cheap. Rows are written straight into it (Room, then RowDone), and only
// whole rows are ever handed over.
class OutputBuffer {
public:
    explicit OutputBuffer(std::ostream& out) : out_(out) { Allocate(InitialCapacity); }

    // Returns where the next row goes, with room for at least bytes. Throws
    // std::bad_alloc, and then nothing of the row has been written.
    char* Room(std::size_t bytes) {
        if (bytes > capacity_ - size_) {
            MakeRoom(bytes);
        }
        return data_.get() + size_;
    }

    // Takes the row written from what Room returned up to end; writes once
    // enough has gathered.
    void RowDone(const char* end) {
        size_ = static_cast<std::size_t>(end - data_.get());
        if (size_ >= Threshold) {
            Write();
        }
    }

    void Append(std::string_view text) {
        char* at = Room(text.size());
        RowDone(std::copy(text.begin(), text.end(), at));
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
    static constexpr std::size_t InitialCapacity = 2 * Threshold;

    // A row that does not fit: the whole rows before it go out first, so the
    // buffer never copies itself, and a larger one is only needed for a row
    // longer than the buffer (a long line, escaped at worst). The old buffer
    // goes before the new one is taken, so the two are never held at once;
    // room that a row does not use is never touched, and costs no memory.
    void MakeRoom(std::size_t bytes) {
        Write();
        if (bytes > capacity_) {
            const std::size_t capacity = std::max({bytes, 2 * capacity_, InitialCapacity});
            data_.reset();
            capacity_ = 0;
            Allocate(capacity);
        }
    }

    void Allocate(std::size_t capacity) {
        data_ = std::make_unique_for_overwrite<char[]>(capacity);
        capacity_ = capacity;
    }

    void Write() {
        if (size_ > 0) {
            out_.write(data_.get(), static_cast<std::streamsize>(size_));
            size_ = 0;
        }
    }

    std::ostream& out_;
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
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
            output_.Append(TsvHeader);
        }
        begun_ = true;
    }

    // lineNumber is the input line the amount came from, 0 for an argument.
    void Amount(std::string_view input, std::size_t lineNumber) {
        nds::Calculate(input, options_.calculation, result_);
        Write(input, lineNumber, 0);
    }

    // A line too long to calculate: its row has the error of any text that
    // is no number, and shows the line's first bytes and its length. The
    // result's strings are emptied, not freed: the next line reuses them.
    void CutLine(const Line& line, std::size_t lineNumber) {
        result_.error = nds::Error::BadFormat;
        result_.message.assign(nds::Message(nds::Error::BadFormat));
        for (nds::AmountTexts* amount : {&result_.gross, &result_.net, &result_.vat}) {
            amount->value = {};
            amount->number.clear();
            amount->words.clear();
        }
        if (options_.format == OutputFormat::Text) {
            Write(line.text, lineNumber, line.length);
        } else {
            Write(CutLineInput(line.text, line.length), lineNumber, 0);
        }
    }

    bool AnyFailed() const { return anyFailed_; }

private:
    // The row goes into the buffer whole or not at all: the room for it is
    // taken first, which is all that can fail, and the writers cannot.
    void Write(std::string_view input, std::size_t lineNumber, std::uint64_t cutLength) {
        anyFailed_ = anyFailed_ || !result_.ok();
        const char separator = options_.calculation.decimalSeparator;
        switch (options_.format) {
            case OutputFormat::Tsv: {
                char* at = output_.Room(TsvRowBound(input, result_, separator));
                output_.RowDone(WriteTsvRow(at, input, result_, separator));
                break;
            }
            case OutputFormat::Json: {
                char* at = output_.Room(JsonRowBound(input, result_, separator));
                output_.RowDone(WriteJsonRow(at, input, result_, separator));
                break;
            }
            case OutputFormat::Text:
                if (!result_.ok()) {
                    ReportTextError(input, lineNumber, cutLength);
                } else {
                    // A blank line between blocks.
                    const std::size_t blank = blocksWritten_ > 0 ? 1 : 0;
                    char* at = output_.Room(blank + TextBlockBound(result_));
                    if (blank > 0) {
                        *at++ = '\n';
                    }
                    output_.RowDone(WriteTextBlock(at, result_));
                    ++blocksWritten_;
                }
                break;
        }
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

}  // namespace nds::cli
