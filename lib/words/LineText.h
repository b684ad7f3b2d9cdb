#pragma once

// The pieces of a words line that every kind of line writes alike: the
// capital that starts a line or a bracket of words, and the grouped rubles
// of the contract style. Internal to the library; inline, since both are on
// the way of every line of their style.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nds::detail {

// Upper-cases the Cyrillic letter that text starts with: every line and
// every bracket of words begins with one of а ... я (U+0430 ... U+044F), two
// bytes in UTF-8, whose capitals are U+0410 ... U+042F.
inline void CapitaliseCyrillic(char* text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const auto trail = static_cast<unsigned char>(text[1]);
    if (lead == 0xD0 && trail >= 0xB0 && trail <= 0xBF) {  // а ... п
        text[1] = static_cast<char>(trail - 0x20);
    } else if (lead == 0xD1 && trail >= 0x80 && trail <= 0x8F) {  // р ... я
        text[0] = static_cast<char>(0xD0);
        text[1] = static_cast<char>(trail + 0x20);
    }
}

// Writes the digits of value in groups of three into a line (anything with
// Put(char) and Put(std::string_view)), a no-break space between groups from
// 1000 up: "1 180", "2 000 000".
template <typename Line>
void PutGroupedDigits(Line& line, std::uint64_t value) {
    constexpr std::string_view NoBreakSpace = "\xC2\xA0";  // U+00A0
    char digits[20];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto count = static_cast<std::size_t>(end - digits);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) {
            line.Put(NoBreakSpace);
        }
        line.Put(digits[i]);
    }
}

}  // namespace nds::detail
