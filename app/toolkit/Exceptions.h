#pragma once

#include <exception>
#include <string>
#include <string_view>

// The window's failures travel as exceptions of these classes, up to the
// application's default handler, which shows their message (plain UTF-8
// text) in an error box; EAbort alone is silent. The library raises none of
// them: the window raises EInvalidOp and EOverflow for the nds::Error of a
// calculation.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    // Out of line, so that the class's type information has one home.
    ~Exception() override;

    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A text could not be converted to a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    ~EConvertError() override;
};

// The silent exception: cancels the current action and is never shown.
class EAbort : public Exception {
public:
    using Exception::Exception;
    ~EAbort() override;
};

// A floating-point value has no integer or float result in range, e.g. a
// truncation of 2^63 or more to a signed 64-bit integer.
class EInvalidOp : public Exception {
public:
    EInvalidOp() : Exception("Invalid floating point operation") {}
    using Exception::Exception;
    ~EInvalidOp() override;
};

// A value is beyond the range of the double it is stored in.
class EOverflow : public Exception {
public:
    EOverflow() : Exception("Floating point overflow") {}
    using Exception::Exception;
    ~EOverflow() override;
};

// Returns the text that a default error display shows for an exception
// message: the message, with "." appended when its last character has a code
// above that of "." ("Floating point overflow" -> "Floating point overflow.",
// while a message ending in "!" or "." stays as it is).
std::string ErrorBoxText(std::string_view message);
