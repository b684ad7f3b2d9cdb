#pragma once

#include <QString>

#include <string_view>

// Returns the UTF-8 text of the libraries as the toolkit's string; the one
// place where text crosses that edge inward.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
