// How nds hands its rows to the output: in writes that fit a pipe, and whole
// rows only when the output fails half way (a full disk).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/LineReader.h"
#include "cli/NdsCli.h"
#include "cli/OutputSink.h"

namespace {

// An output with room for `room` bytes, as a disk that fills up: a write
// takes what still fits, then the next one fails; bytes taken back make room
// again, as on a disk. A write takes at most `piece` bytes, as a signal can
// cut one short. takesBack false is a pipe: what went through stays.
class TestSink final : public nds::cli::OutputSink {
public:
    std::size_t room = SIZE_MAX;
    std::size_t piece = SIZE_MAX;
    bool takesBack = true;

    std::string held;
    std::vector<std::size_t> writes;  // the size of each write asked for

    std::size_t Write(const char* data, std::size_t size) override {
        EXPECT_GT(size, 0u);
        writes.push_back(size);
        const std::size_t count = std::min({size, piece, room - std::min(room, held.size())});
        held.append(data, count);
        return count;
    }

    bool TakeBack(std::uint64_t bytes) override {
        if (!takesBack) {
            return false;
        }
        EXPECT_LE(bytes, held.size());
        held.resize(held.size() - std::min<std::size_t>(held.size(), bytes));
        return true;
    }
};

struct SinkRun {
    int Status = -1;
    std::string Err;
};

SinkRun RunInto(TestSink& sink, const std::vector<std::string>& args, const std::string& input) {
    std::vector<const char*> argv{"nds"};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    nds::cli::MemorySource in(input);
    std::ostringstream err;
    SinkRun run;
    run.Status = nds::cli::RunNds(static_cast<int>(argv.size()), argv.data(), in, sink, err, ',');
    run.Err = err.str();
    return run;
}

// Amounts of every size, bad lines among them unless told otherwise, and one
// line far longer than a write, whose row goes out in several.
std::string MixedInput(int count, bool badLines = true) {
    std::string input;
    for (int i = 0; i < count; ++i) {
        input += std::to_string(static_cast<long long>(i) * 7919 * (i % 5 == 0 ? 1000003 : 1)) +
                 "," + std::to_string(i % 100) + "\n";
        if (badLines && i % 37 == 0) {
            input += "abc\n\n";
        }
        if (i == count / 2) {
            // No number: an error row that quotes the line, 100 KB in TSV,
            // six times that in JSON, which escapes each byte as \u0001.
            input += std::string(100000, '\x01') + "\n";
        }
    }
    return input;
}

// Where the rows of the output end: after each line in TSV and JSON; in
// text after a block, where a blank line or the end follows.
std::vector<std::size_t> RowEnds(const std::string& out, const std::string& format) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\n' && (format != "text" || i + 1 == out.size() || out[i + 1] == '\n')) {
            ends.push_back(i + 1);
        }
    }
    return ends;
}

TEST(NdsOutput, a_write_that_fails_half_way_leaves_whole_rows_only) {
    const std::string input = MixedInput(600);
    struct Case {
        const char* Name;
        std::size_t Piece;
        bool TakesBack;
    };
    const Case cases[] = {
        {"a file", SIZE_MAX, true},
        {"a file whose writes are cut short", 4093, true},
        {"a pipe, which cannot take back", SIZE_MAX, false},
    };
    for (const char* format : {"tsv", "json", "text"}) {
        SCOPED_TRACE(format);
        const std::vector<std::string> args = {"--format", format};
        TestSink whole;
        const SinkRun full = RunInto(whole, args, input);
        ASSERT_EQ(full.Status, nds::cli::NdsExitAmountFailed);  // the bad lines
        const std::string& out = whole.held;
        ASSERT_GT(out.size(), 3 * nds::cli::WriteLimit);
        const std::vector<std::size_t> ends = RowEnds(out, format);

        // Cut points everywhere: at, just before and just after the first
        // rows' ends, and all through the output (past the first write, in
        // the long row).
        std::vector<std::size_t> rooms = {0, 1};
        for (std::size_t k = 0; k < 4; ++k) {
            rooms.insert(rooms.end(), {ends[k] - 1, ends[k], ends[k] + 1});
        }
        for (std::size_t room = 2; room < out.size(); room += 4099) {
            rooms.push_back(room);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            for (const std::size_t room : rooms) {
                SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
                TestSink sink;
                sink.room = room;
                sink.piece = c.Piece;
                sink.takesBack = c.TakesBack;
                const SinkRun run = RunInto(sink, args, input);
                EXPECT_EQ(run.Status, nds::cli::NdsExitAmountFailed);
                EXPECT_TRUE(run.Err.ends_with("nds: the results could not be written\n"))
                    << run.Err;
                const auto after = std::upper_bound(ends.begin(), ends.end(), room);
                const std::size_t wholeRows = after == ends.begin() ? 0 : *(after - 1);
                const std::string expected = out.substr(0, c.TakesBack ? wholeRows : room);
                // Compared by size first: a mismatch of 100 KB texts helps no one.
                ASSERT_EQ(sink.held.size(), expected.size());
                ASSERT_TRUE(sink.held == expected);
            }
        }
    }
}

TEST(NdsOutput, short_writes_lose_nothing) {
    const std::string input = MixedInput(600);
    for (const char* format : {"tsv", "json", "text"}) {
        SCOPED_TRACE(format);
        const std::vector<std::string> args = {"--format", format};
        std::vector<const char*> argv{"nds", "--format", format};
        nds::cli::MemorySource in(input);
        std::ostringstream stream;
        std::ostringstream err;
        nds::cli::RunNds(3, argv.data(), in, stream, err, ',');
        for (const std::size_t piece : {std::size_t{1}, std::size_t{4093}}) {
            TestSink sink;
            sink.piece = piece;
            EXPECT_EQ(RunInto(sink, args, input).Status, nds::cli::NdsExitAmountFailed);
            ASSERT_EQ(sink.held.size(), stream.str().size()) << "writes of " << piece;
            EXPECT_TRUE(sink.held == stream.str()) << "writes of " << piece;
        }
    }
}

// A pipe holds 64 KiB: a larger write fills it and waits for the reader to
// drain it, every time. The writes must fit it and still be nearly full,
// or a million rows take thousands of writes more.
TEST(NdsOutput, writes_fit_a_pipe_and_are_nearly_full) {
    for (const char* format : {"tsv", "json", "text"}) {
        SCOPED_TRACE(format);
        // In text each failed amount flushes the rows before it, so that its
        // message on the error stream comes in its place.
        const bool text = std::string(format) == "text";
        TestSink sink;
        RunInto(sink, {"--format", format}, MixedInput(20000, !text));
        ASSERT_FALSE(sink.writes.empty());
        EXPECT_LE(*std::max_element(sink.writes.begin(), sink.writes.end()), nds::cli::WriteLimit);
        // Every write but the last is filled to within a few rows of the
        // limit, but for the one before the long row and the long row's
        // last piece.
        constexpr std::size_t NearlyFull = nds::cli::WriteLimit - 4096;
        const std::size_t fewerThanFull = static_cast<std::size_t>(
            std::count_if(sink.writes.begin(), sink.writes.end() - 1,
                          [](std::size_t size) { return size < NearlyFull; }));
        EXPECT_LE(fewerThanFull, 2u) << "of " << sink.writes.size() << " writes";
    }
}

TEST(NdsOutput, the_help_goes_to_the_sink_and_its_failure_is_reported) {
    const char* argv[] = {"nds", "--help"};
    nds::cli::MemorySource in("");
    std::ostringstream stream;
    std::ostringstream err;
    ASSERT_EQ(nds::cli::RunNds(2, argv, in, stream, err, ','), nds::cli::NdsExitSuccess);
    ASSERT_GT(stream.str().size(), 1024u);  // more than the stream buffer holds

    TestSink sink;
    EXPECT_EQ(RunInto(sink, {"--help"}, "").Status, nds::cli::NdsExitSuccess);
    EXPECT_EQ(sink.held, stream.str());

    TestSink full;
    full.room = 100;
    const SinkRun run = RunInto(full, {"--help"}, "");
    EXPECT_EQ(run.Status, nds::cli::NdsExitAmountFailed);
    EXPECT_EQ(run.Err, "nds: the help could not be written\n");
}

}  // namespace
