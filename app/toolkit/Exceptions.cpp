#include "app/toolkit/Exceptions.h"

Exception::~Exception() = default;
EConvertError::~EConvertError() = default;
EAbort::~EAbort() = default;
EInvalidOp::~EInvalidOp() = default;
EOverflow::~EOverflow() = default;

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // Compared as a byte: the last byte of any UTF-8 sequence lies above ".".
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}
