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
#include <vector>

#include "cli/Formats.h"
#include "cli/LineReader.h"
#include "cli/Options.h"
#include "cli/OutputSink.h"
#include "nds/nds.h"

namespace nds::cli {

namespace {

// Collects output in one buffer and hands it to the sink in chunks of up to
// WriteLimit bytes: one write per ~64 KiB instead of one per row keeps a
// million rows cheap. Rows are written straight into it (Room, then
// RowDone), and only whole rows are ever handed over.
//
// A row is written whole or not at all: when the output fails half way
// through a chunk (a full disk), the sink takes back the part of a row that
// went through, back to the end of the last whole row. For that the buffer
// keeps where each of its rows ends.
class OutputBuffer {
public:
    explicit OutputBuffer(OutputSink& sink) : sink_(sink) {
        Allocate(WriteLimit);
        // No row is shorter than 35 bytes (an empty line's, in TSV): the
        // ends of any chunk's rows fit, and the steady state allocates
        // nothing.
        rowEnds_.reserve(2048);
    }

    // Returns where the next row goes, with room for at least bytes. Throws
    // std::bad_alloc, and then nothing of the row has been written.
    char* Room(std::size_t bytes) {
        // A row that could take the chunk past the limit waits for the next
        // one. Past 64 KiB every write to a pipe would fill it and wait for
        // the reader to drain it, thousands of times for a million rows.
        if (size_ > 0 && bytes > WriteLimit - size_) {
            Write();
        }
        if (bytes > capacity_ - size_) {
            Grow(bytes);
        }
        return data_.get() + size_;
    }

    // Takes the row written from what Room returned up to end; writes once
    // the chunk is full. Throws std::bad_alloc, and then the row is not
    // taken.
    void RowDone(const char* end) {
        const auto rowEnd = static_cast<std::size_t>(end - data_.get());
        rowEnds_.push_back(rowEnd);
        size_ = rowEnd;
        if (size_ >= WriteLimit) {
            Write();
        }
    }

    void Append(std::string_view text) {
        char* at = Room(text.size());
        RowDone(std::copy(text.begin(), text.end(), at));
    }

    // Writes everything gathered, so that what has been calculated so far
    // is visible (before waiting for input, before a diagnostic on the
    // error stream, at the end).
    void Flush() { Write(); }

    bool Failed() const { return failed_; }

private:
    // Only a row longer than the chunk needs more room, as the rows before
    // it have gone out already: the buffer never copies itself. The old
    // buffer goes before the new one is taken, so the two are never held at
    // once; room that a row does not use is never touched, and costs no
    // memory.
    void Grow(std::size_t bytes) {
        Write();
        if (bytes > capacity_) {
            const std::size_t capacity = std::max(bytes, 2 * capacity_);
            data_.reset();
            capacity_ = 0;
            Allocate(capacity);
        }
    }

    void Allocate(std::size_t capacity) {
        data_ = std::make_unique_for_overwrite<char[]>(capacity);
        capacity_ = capacity;
    }

    // A row longer than the limit goes out in pieces of the limit: a write
    // past a pipe's size would wait half way for the reader.
    void Write() {
        std::size_t done = 0;
        while (!failed_ && done < size_) {
            const std::size_t piece = std::min(size_ - done, WriteLimit);
            const std::size_t wrote = std::min(sink_.Write(data_.get() + done, piece), piece);
            if (wrote == 0) {
                failed_ = true;
                TakeBackPartRow(done);
            }
            done += wrote;
        }
        // After a failure the rest is dropped: the output takes nothing more.
        size_ = 0;
        rowEnds_.clear();
    }

    // done bytes of the chunk went through; those past the last whole row
    // are taken back where the sink can (a regular file: it is cut back).
    // Even when they are none: the failed write may have left bytes that it
    // did not report.
    void TakeBackPartRow(std::size_t done) {
        const auto after = std::upper_bound(rowEnds_.begin(), rowEnds_.end(), done);
        const std::size_t whole = after == rowEnds_.begin() ? 0 : *(after - 1);
        sink_.TakeBack(done - whole);
    }

    OutputSink& sink_;
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::vector<std::size_t> rowEnds_;  // in the chunk, ascending
    bool failed_ = false;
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

// The results go to sink; the help and the version to information, the
// same output as a stream.
int Run(int argc, const char* const* argv, InputSource& in, OutputSink& sink,
        std::ostream& information, std::ostream& err, char localeSeparator,
        std::size_t maxLineBytes) {
    Options options;
    if (const std::optional<int> status =
            ParseCommandLine(argc, argv, localeSeparator, information, err, options)) {
        return *status;
    }

    OutputBuffer output(sink);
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

}  // namespace

int RunNds(int argc, const char* const* argv, InputSource& in, OutputSink& out, std::ostream& err,
           char localeSeparator, std::size_t maxLineBytes) {
    SinkStreamBuf buffer(out);
    std::ostream information(&buffer);
    return Run(argc, argv, in, out, information, err, localeSeparator, maxLineBytes);
}

int RunNds(int argc, const char* const* argv, InputSource& in, std::ostream& out, std::ostream& err,
           char localeSeparator, std::size_t maxLineBytes) {
    StreamSink sink(out);
    return Run(argc, argv, in, sink, out, err, localeSeparator, maxLineBytes);
}

}  // namespace nds::cli
