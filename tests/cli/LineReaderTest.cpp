// The line reader of nds on stream buffers that hand out their input the way
// a pipe or a terminal does: in pieces, with waits between them.

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LineReader.h"

namespace {

using nds::cli::LineReader;

// Gives one piece at a time: what a pipe holds now is ready, the next piece
// only comes by a blocking read.
class PieceBuffer : public std::streambuf {
public:
    explicit PieceBuffer(std::vector<std::string> pieces) : pieces_(std::move(pieces)) { Load(); }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        ++next_;
        return Load() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
    }

private:
    bool Load() {
        if (next_ >= pieces_.size()) {
            setg(nullptr, nullptr, nullptr);
            return false;
        }
        std::string& piece = pieces_[next_];
        setg(piece.data(), piece.data(), piece.data() + piece.size());
        return true;
    }

    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
};

// A buffer without a get area: nothing is ever reported ready, one byte comes
// per read.
class UnbufferedSource : public std::streambuf {
public:
    explicit UnbufferedSource(std::string text) : text_(std::move(text)) {}

protected:
    int_type underflow() override {
        return pos_ < text_.size() ? traits_type::to_int_type(text_[pos_]) : traits_type::eof();
    }
    int_type uflow() override {
        return pos_ < text_.size() ? traits_type::to_int_type(text_[pos_++]) : traits_type::eof();
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// Reads every line; each wait for input shows up in the list as "<wait>"
// unless the waits are left out.
std::vector<std::string> ReadAll(std::streambuf* source, bool showWaits = true) {
    std::vector<std::string> events;
    LineReader reader(source, [&events, showWaits] {
        if (showWaits) {
            events.emplace_back("<wait>");
        }
    });
    std::string_view line;
    while (reader.Next(line)) {
        events.emplace_back(line);
    }
    // The end stays the end.
    EXPECT_FALSE(reader.Next(line));
    return events;
}

using Events = std::vector<std::string>;

TEST(LineReader, every_line_is_handed_out_before_the_reader_waits_for_more) {
    PieceBuffer source({"11\n2", "2\r\n33", "\n", "44"});
    // The last line has no "\n": only the end of the input completes it.
    EXPECT_EQ(ReadAll(&source),
              (Events{"11", "<wait>", "22", "<wait>", "33", "<wait>", "<wait>", "44"}));
}

TEST(LineReader, line_ends_and_carriage_returns_wherever_the_pieces_split) {
    PieceBuffer source({"a\r", "\nb\r\r\n", "\n\r\n", "c\r", "\r"});
    EXPECT_EQ(ReadAll(&source), (Events{"<wait>", "a", "b\r", "<wait>", "", "", "<wait>", "<wait>",
                                        "<wait>", "c\r"}));
}

TEST(LineReader, a_buffer_without_a_get_area_is_read_byte_by_byte) {
    UnbufferedSource source("1\n\n23");
    EXPECT_EQ(ReadAll(&source),
              (Events{"<wait>", "<wait>", "1", "<wait>", "", "<wait>", "<wait>", "<wait>", "23"}));
}

TEST(LineReader, lines_longer_than_a_chunk_come_out_whole) {
    const std::string longLine(200000, 'x');
    std::istringstream in(longLine + "\r\n" + "1\n" + longLine);
    EXPECT_EQ(ReadAll(in.rdbuf(), false), (Events{longLine, "1", longLine}));
}

TEST(LineReader, no_source_and_an_empty_one_have_no_lines) {
    EXPECT_EQ(ReadAll(nullptr), Events{});
    std::istringstream empty;
    EXPECT_EQ(ReadAll(empty.rdbuf(), false), Events{});
}

}  // namespace
