#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "nds/export.h"

namespace nds {

// Failures of the lower-level functions travel as exceptions of these
// classes. The message is plain text (UTF-8) and is what a default error
// display shows. nds::Calculate never lets them out; it reports an nds::Error.
class NDS_API Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    // Out of line, so that the class's type information has one home in the
    // library and a catch in another module matches what the library throws.
    ~Exception() override;

    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A text could not be converted to a number.
class NDS_API EConvertError : public Exception {
public:
    using Exception::Exception;
    ~EConvertError() override;
};

// The silent exception: cancels the current action and is never shown.
class NDS_API EAbort : public Exception {
public:
    using Exception::Exception;
    ~EAbort() override;
};

// A floating-point value has no integer or float result in range, e.g. a
// truncation of 2^63 or more to a signed 64-bit integer.
class NDS_API EInvalidOp : public Exception {
public:
    EInvalidOp() : Exception("Invalid floating point operation") {}
    using Exception::Exception;
    ~EInvalidOp() override;
};

// A value is beyond the range of the double it is stored in.
class NDS_API EOverflow : public Exception {
public:
    EOverflow() : Exception("Floating point overflow") {}
    using Exception::Exception;
    ~EOverflow() override;
};

// Returns the text that a default error display shows for an exception
// message: the message, with "." appended when its last character has a code
// above that of "." ("Floating point overflow" -> "Floating point overflow.",
// while a message ending in "!" or "." stays as it is).
NDS_API std::string ErrorBoxText(std::string_view message);

}  // namespace nds
