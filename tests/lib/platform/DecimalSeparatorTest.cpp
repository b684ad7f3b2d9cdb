#include <gtest/gtest.h>

#include <string>

#include "nds/nds.h"

namespace {

TEST(decimal_separator, only_characters_that_cannot_be_part_of_a_number_separate) {
    for (const char c : {'.', ',', '/', '\\', '\'', '_', ';', 'x', '*'}) {
        SCOPED_TRACE(std::string(1, c));
        EXPECT_TRUE(nds::IsValidDecimalSeparator(c));
    }
    for (const char c : {'0', '5', '9', '+', '-', 'e', 'E', ' ', '\t', '\0', '\x7F', '\xD0'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
        EXPECT_FALSE(nds::IsValidDecimalSeparator(c));
    }
}

}  // namespace
