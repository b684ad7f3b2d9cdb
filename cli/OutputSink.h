#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>

namespace nds::cli {

// Where the results of nds go: the process's standard output
// (cli/platform/StandardOutput.h), or a stream in memory. The driver hands
// it whole rows, at most WriteLimit bytes at a time; it is the sink that
// knows whether bytes once written can be taken back.
class OutputSink {
public:
    OutputSink() = default;
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;
    virtual ~OutputSink() = default;

    // Writes the first bytes of data (size > 0), as many as the output
    // takes now, waiting for it if need be, and returns how many: at least
    // one, or 0 when the output has failed (a full disk, a closed pipe) and
    // will take nothing more.
    virtual std::size_t Write(const char* data, std::size_t size) = 0;

    // After a failed write: takes back the last `bytes` bytes that Write
    // reported written, and whatever the failed write itself left without
    // saying so (a system may write part of what it then reports as failed),
    // so that the output ends `bytes` before where the reported bytes end.
    // Returns false where that cannot be done: a pipe or a terminal has passed
    // them on already.
    virtual bool TakeBack(std::uint64_t bytes) = 0;
};

// The most bytes the driver hands a sink at once: a pipe holds 64 KiB, and
// a write that fits it whole goes through without waiting for the reader.
inline constexpr std::size_t WriteLimit = std::size_t{64} * 1024;

// A stream as a sink. A stream that fails does not say how much of the
// write went through, so nothing can be taken back; it is flushed after
// every write, as the driver writes only when the output should be seen.
class StreamSink final : public OutputSink {
public:
    explicit StreamSink(std::ostream& out) : out_(out) {}

    std::size_t Write(const char* data, std::size_t size) override;
    bool TakeBack(std::uint64_t) override { return false; }

private:
    std::ostream& out_;
};

// A sink as a stream buffer, for the help and the version, which the
// command line's parser writes to a stream. A failed write makes the
// stream's flush fail.
class SinkStreamBuf final : public std::streambuf {
public:
    explicit SinkStreamBuf(OutputSink& sink) : sink_(sink) {
        setp(buffer_, buffer_ + sizeof buffer_);
    }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    OutputSink& sink_;
    bool failed_ = false;
    char buffer_[1024];
};

}  // namespace nds::cli
