#pragma once

#include <exception>
#include <string>
#include <string_view>

// Failures of the run-time layer travel as exceptions of these classes. The
// message is plain text (UTF-8) and is what the default error display shows.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A text could not be converted to a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The silent exception: cancels the current action and is never shown.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// A floating-point value has no integer or float result in range, e.g. a
// truncation of 2^63 or more to a signed 64-bit integer.
class EInvalidOp : public Exception {
public:
    EInvalidOp() : Exception("Invalid floating point operation") {}
    using Exception::Exception;
};

// A value is beyond the range of the double it is stored in.
class EOverflow : public Exception {
public:
    EOverflow() : Exception("Floating point overflow") {}
    using Exception::Exception;
};

// Returns the text that the default error display shows for an exception
// message: the message, with "." appended when its last character has a code
// above that of "." ("Floating point overflow" -> "Floating point overflow.",
// while a message ending in "!" or "." stays as it is).
std::string ErrorBoxText(std::string_view message);
