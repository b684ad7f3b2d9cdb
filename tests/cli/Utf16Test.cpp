// A console read as UTF-16, through a fake of ReadConsoleW: each read hands
// over what the user has typed so far, which without line input can be a
// single key, and so half of a character above U+FFFF.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "cli/LineReader.h"
#include "cli/Utf16.h"

namespace {

using nds::cli::ConsoleSource;
using nds::cli::Line;
using nds::cli::LineReader;

struct Typed {
    std::vector<std::u16string> Reads;
    std::vector<std::string> Lines;
    // How many reads the console gets: the input ends at Ctrl+Z.
    std::size_t ReadsMade;
};

TEST(ConsoleSource, reads_that_split_characters_anywhere) {
    const std::string replacement = "\xEF\xBF\xBD";
    const Typed cases[] = {
        // 𝟏 is U+1D7CF, typed as two reads of one unit each.
        {{u"\xD835", u"\xDFCF\r\n"}, {"𝟏"}, 3},
        {{u"1\xD835", u"\xDFCF", u"2\r\n", u"пять\r\n"}, {"1𝟏2", "пять"}, 5},
        // A half that never gets its other half.
        {{u"5\xD835"}, {"5" + replacement}, 2},
        {{u"\xD835", u"5\r\n"}, {replacement + "5"}, 3},
        {{u"\xDFCF\n"}, {replacement}, 2},
        // Ctrl+Z at the start of a line ends the input, also after a read
        // that held nothing but a half; anywhere else it is text.
        {{u"1\r\n", u"\x1A\r\n", u"2\r\n"}, {"1"}, 2},
        {{u"\x1A"
          u"1\r\n"},
         {},
         1},
        {{u"1\x1A\r\n"}, {"1\x1A"}, 2},
        {{u"\xD835", u"\x1A\r\n"}, {replacement + "\x1A"}, 3},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Lines));
        std::size_t reads = 0;
        ConsoleSource console([&](char16_t* units, std::size_t size) -> std::size_t {
            if (reads == c.Reads.size()) {
                ++reads;
                return 0;
            }
            const std::u16string& typed = c.Reads.at(reads++);
            EXPECT_LE(typed.size(), size);
            typed.copy(units, size);
            return typed.size();
        });
        LineReader reader(console, {});
        std::vector<std::string> lines;
        Line line;
        while (reader.Next(line)) {
            lines.emplace_back(line.text);
        }
        EXPECT_EQ(lines, c.Lines);
        EXPECT_EQ(reads, c.ReadsMade);
    }
}

}  // namespace
