#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// Checks that action raises an exception of type E (or derived from it) whose
// what() is exactly message. A wrong type, a wrong message and no exception
// at all each fail the test with what was seen.
template <typename E, typename Action>
void ExpectThrowWithMessage(Action&& action, std::string_view message) {
    try {
        std::forward<Action>(action)();
        ADD_FAILURE() << "no exception; expected one with the message \"" << message << '"';
    } catch (const E& e) {
        EXPECT_EQ(std::string_view(e.what()), message);
    }
}
