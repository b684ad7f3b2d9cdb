// The line reader of nds on sources that hand out their input the way a pipe
// or a terminal does: in pieces, with waits between them, and now and then a
// failure.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LineReader.h"

namespace {

using nds::cli::InputError;
using nds::cli::InputSource;
using nds::cli::Line;
using nds::cli::LineReader;
using nds::cli::MemorySource;

// Gives one piece at a time: what a pipe holds now is ready, the next piece
// only comes after a wait. Once the pieces are used up it fails with
// failWith, or reports the end when that is 0.
class PieceSource : public InputSource {
public:
    explicit PieceSource(std::vector<std::string> pieces, int failWith = 0)
        : pieces_(std::move(pieces)), failWith_(failWith) {}

    // The end, too, arrives after a wait, as from a pipe whose writer has
    // not closed it yet.
    bool MayWait() override { return next_ < pieces_.size() && offset_ == pieces_[next_].size(); }

    std::size_t Read(char* buffer, std::size_t size) override {
        if (next_ < pieces_.size() && offset_ == pieces_[next_].size()) {
            ++next_;
            offset_ = 0;
        }
        if (next_ >= pieces_.size()) {
            if (failWith_ != 0) {
                throw InputError(failWith_);
            }
            return 0;
        }
        const std::string& piece = pieces_[next_];
        const std::size_t count = std::min(size, piece.size() - offset_);
        piece.copy(buffer, count, offset_);
        offset_ += count;
        return count;
    }

private:
    std::vector<std::string> pieces_;
    int failWith_;
    std::size_t next_ = 0;
    std::size_t offset_ = 0;
};

using Events = std::vector<std::string>;

// Reads every line; each wait for input shows up in the list as "<wait>"
// unless the waits are left out, and a cut line as "<cut N>" after its kept
// bytes.
Events ReadAll(InputSource& source, bool showWaits = true,
               std::size_t maxLineBytes = nds::cli::MaxLineBytes) {
    Events events;
    LineReader reader(
        source,
        [&events, showWaits] {
            if (showWaits) {
                events.emplace_back("<wait>");
            }
        },
        maxLineBytes);
    Line line;
    while (reader.Next(line)) {
        std::string event(line.text);
        if (line.cut()) {
            event += "<cut " + std::to_string(line.length) + ">";
        } else {
            EXPECT_EQ(line.length, line.text.size());
        }
        events.push_back(event);
    }
    // The end stays the end.
    EXPECT_FALSE(reader.Next(line));
    return events;
}

TEST(LineReader, every_line_is_handed_out_before_the_reader_waits_for_more) {
    PieceSource source({"11\n2", "2\r\n33", "\n", "44"});
    // The last line has no "\n": only the end of the input completes it.
    EXPECT_EQ(ReadAll(source),
              (Events{"11", "<wait>", "22", "<wait>", "33", "<wait>", "<wait>", "44"}));
}

TEST(LineReader, line_ends_and_carriage_returns_wherever_the_pieces_split) {
    PieceSource source({"a\r", "\nb\r\r\n", "\n\r\n", "c\r", "\r"});
    EXPECT_EQ(ReadAll(source), (Events{"<wait>", "a", "b\r", "<wait>", "", "", "<wait>", "<wait>",
                                       "<wait>", "c\r"}));
}

TEST(LineReader, a_source_that_gives_one_byte_per_read) {
    PieceSource source({"1", "\n", "\n", "2", "3"});
    EXPECT_EQ(ReadAll(source),
              (Events{"<wait>", "1", "<wait>", "", "<wait>", "<wait>", "<wait>", "23"}));
}

TEST(LineReader, lines_longer_than_a_chunk_come_out_whole) {
    const std::string longLine(200000, 'x');
    const std::string text = longLine + "\r\n" + "1\n" + longLine;
    MemorySource whole(text);
    EXPECT_EQ(ReadAll(whole, false), (Events{longLine, "1", longLine}));
    MemorySource inPieces(text, 4093);
    EXPECT_EQ(ReadAll(inPieces, false), (Events{longLine, "1", longLine}));
}

TEST(LineReader, an_empty_input_has_no_lines) {
    MemorySource empty("");
    EXPECT_EQ(ReadAll(empty), Events{});
}

// The cap counts the line without its "\n" and its trailing "\r"; a line
// over it keeps its first bytes and its whole length, and the next line is
// read as if nothing had happened.
TEST(LineReader, lines_over_the_cap_keep_their_first_bytes_and_length) {
    struct Case {
        std::vector<std::string> Pieces;
        Events Lines;
    };
    const Case cases[] = {
        {{"12345678\n123456789\n"}, {"12345678", "12345678<cut 9>"}},
        {{"12345678\r\n123456789\r\n"}, {"12345678", "12345678<cut 9>"}},
        // The "\r" that decides arrives after the cap is reached.
        {{"12345678", "\r", "\n"}, {"12345678"}},
        {{"123456789", "\r", "\n"}, {"12345678<cut 9>"}},
        {{"12345678\r\r\n"}, {"12345678<cut 9>"}},
        {{std::string(100, 'x') + "\n1\n"}, {"xxxxxxxx<cut 100>", "1"}},
        {{"abc", std::string(50, 'x'), std::string(50, 'y'), "\r", "\n2"},
         {"abcxxxxx<cut 103>", "2"}},
        // The last line has no "\n", nor a "\r" to drop but its own.
        {{"1\n", std::string(20, 'z'), "\r"}, {"1", "zzzzzzzz<cut 20>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Pieces));
        PieceSource source(c.Pieces);
        EXPECT_EQ(ReadAll(source, false, 8), c.Lines);
    }
}

TEST(LineReader, a_byte_order_mark_goes_at_the_very_start_only) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::vector<std::string> Pieces;
        Events Lines;
    };
    const Case cases[] = {
        {{bom + "1180\n" + bom + "5\n"}, {"1180", bom + "5"}},
        {{"\xEF", "\xBB",
          "\xBF"
          "1\n"},
         {"1"}},
        {{bom + bom + "1"}, {bom + "1"}},
        {{bom}, {}},
        {{bom, "\n"}, {""}},
        // Not a whole mark: the bytes are text.
        {{"\xEF\xBB"}, {"\xEF\xBB"}},
        {{"\xEF",
          "\xBB"
          "1\n"},
         {"\xEF\xBB"
          "1"}},
        {{" " + bom + "1"}, {" " + bom + "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Pieces));
        PieceSource source(c.Pieces);
        EXPECT_EQ(ReadAll(source, false), c.Lines);
    }
}

// The bytes of text in UTF-16, after its byte order mark unless told not
// to write one.
std::string Utf16(std::u16string_view text, bool bigEndian = false, bool mark = true) {
    std::string bytes;
    const auto append = [&bytes, bigEndian](char16_t unit) {
        const auto low = static_cast<char>(unit & 0xFF);
        const auto high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    if (mark) {
        append(0xFEFF);
    }
    for (const char16_t unit : text) {
        append(unit);
    }
    return bytes;
}

// What Windows PowerShell 5.1's ">" and Notepad's "Unicode" write: UTF-16LE
// with its byte order mark and "\r\n" line ends. The lines come out as
// UTF-8, however the reads split the code units and the surrogate pairs
// (𝟏 is one).
TEST(LineReader, an_input_with_a_utf16_mark_is_read_as_utf16) {
    const std::u16string text = u"1180\r\nпять\r\n𝟏\n1 180,50";
    const Events lines{"1180", "пять", "𝟏", "1 180,50"};
    for (const bool bigEndian : {false, true}) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{5}, SIZE_MAX}) {
            SCOPED_TRACE(::testing::Message()
                         << "big-endian " << bigEndian << ", pieces of " << piece);
            const std::string bytes = Utf16(text, bigEndian);
            MemorySource source(bytes, piece);
            EXPECT_EQ(ReadAll(source, false), lines);
        }
    }
}

TEST(LineReader, broken_utf16_becomes_replacement_characters) {
    using namespace std::literals;
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::vector<std::string> Pieces;
        Events Lines;
    };
    const Case cases[] = {
        {{Utf16(u"")}, {}},
        {{"\xFF", "\xFE", Utf16(u"5\n", false, false)}, {"5"}},
        // A last byte without its pair, a high surrogate at the end, a low
        // one alone, a high one followed by no low one.
        {{Utf16(u"5") + "7"}, {"5" + replacement}},
        {{Utf16(u"5\xD835")}, {"5" + replacement}},
        {{Utf16(u"5\xD835") + "7"}, {"5" + replacement + replacement}},
        {{Utf16(u"\xDFCF"
                u"5")},
         {replacement + "5"}},
        {{Utf16(u"\xD835"
                u"5\n")},
         {replacement + "5"}},
        // A second mark is text, and so is a NUL.
        {{Utf16(u"\xFEFF"
                u"1\0"sv)},
         {"\xEF\xBB\xBF"
          "1\0"s}},
        // Not a UTF-16 mark: the bytes are text.
        {{"\xFF"
          "1\n"},
         {"\xFF"
          "1"}},
        {{"\xFE"}, {"\xFE"}},
        {{Utf16(u"5", false, false)}, {std::string("5\0", 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Pieces));
        PieceSource source(c.Pieces);
        EXPECT_EQ(ReadAll(source, false), c.Lines);
    }
}

// An interactive user sees each answer before typing the next amount, also
// when the input is UTF-16.
TEST(LineReader, a_utf16_input_waits_only_when_its_source_would) {
    PieceSource source({Utf16(u"1\n"), Utf16(u"2", false, false)});
    EXPECT_EQ(ReadAll(source), (Events{"1", "<wait>", "<wait>", "2"}));
}

TEST(LineReader, a_failing_source_fails_after_the_whole_lines_before_it) {
    PieceSource source({"1\n2\n3"}, EIO);
    LineReader reader(source, {});
    EXPECT_FALSE(reader.Started());
    Line line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line.text, "1");
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line.text, "2");
    EXPECT_TRUE(reader.Started());
    try {
        reader.Next(line);
        ADD_FAILURE() << "the partial line 3 was handed out";
    } catch (const InputError& e) {
        EXPECT_EQ(e.error(), EIO);
        EXPECT_STREQ(e.what(), std::strerror(EIO));
    }

    PieceSource directory({}, EISDIR);
    LineReader never(directory, {});
    EXPECT_THROW(never.Next(line), InputError);
    EXPECT_FALSE(never.Started());
}

}  // namespace
