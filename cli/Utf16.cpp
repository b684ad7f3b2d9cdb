#include "cli/Utf16.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace nds::cli {

namespace {

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

constexpr char32_t Replacement = 0xFFFD;

}  // namespace

void Utf16ToUtf8::AppendUnit(char16_t unit, std::string& out) {
    if (high_ != 0) {
        const char32_t high = high_;
        high_ = 0;
        if (IsLowSurrogate(unit)) {
            AppendUtf8(0x10000u + (high - 0xD800u) * 0x400u + (char32_t{unit} - 0xDC00u), out);
            return;
        }
        AppendUtf8(Replacement, out);
    }
    if (IsHighSurrogate(unit)) {
        high_ = unit;
    } else if (IsLowSurrogate(unit)) {
        AppendUtf8(Replacement, out);
    } else {
        AppendUtf8(unit, out);
    }
}

void Utf16ToUtf8::AppendUnits(const char16_t* units, std::size_t count, std::string& out) {
    for (std::size_t i = 0; i < count; ++i) {
        AppendUnit(units[i], out);
    }
}

void Utf16ToUtf8::AppendBytes(const char* bytes, std::size_t count, std::string& out) {
    const auto unitOf = [this](unsigned char first, unsigned char second) {
        return static_cast<char16_t>(order_ == ByteOrder::LittleEndian ? first | second << 8
                                                                       : first << 8 | second);
    };
    std::size_t i = 0;
    if (hasOddByte_ && count > 0) {
        hasOddByte_ = false;
        AppendUnit(unitOf(oddByte_, static_cast<unsigned char>(bytes[0])), out);
        i = 1;
    }
    for (; i + 1 < count; i += 2) {
        AppendUnit(
            unitOf(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1])),
            out);
    }
    if (i < count) {
        hasOddByte_ = true;
        oddByte_ = static_cast<unsigned char>(bytes[i]);
    }
}

void Utf16ToUtf8::Finish(std::string& out) {
    // The half of a character and the half of a code unit are two faults,
    // each its own U+FFFD.
    if (high_ != 0) {
        AppendUtf8(Replacement, out);
    }
    if (hasOddByte_) {
        AppendUtf8(Replacement, out);
    }
    high_ = 0;
    hasOddByte_ = false;
}

Utf16Source::Utf16Source(InputSource& source, Utf16ToUtf8::ByteOrder order,
                         std::string_view already)
    : source_(source), decoder_(order), raw_(std::size_t{64} * 1024) {
    decoder_.AppendBytes(already.data(), already.size(), pending_);
}

bool Utf16Source::MayWait() {
    return taken_ == pending_.size() && !atEnd_ && source_.MayWait();
}

std::size_t Utf16Source::Read(char* buffer, std::size_t size) {
    // A read may bring only half a character, or nothing but a lone byte:
    // read on until there is UTF-8 to hand out or the input has ended.
    while (taken_ == pending_.size()) {
        if (atEnd_) {
            return 0;
        }
        pending_.clear();
        taken_ = 0;
        const std::size_t got = source_.Read(raw_.data(), raw_.size());
        if (got == 0) {
            atEnd_ = true;
            decoder_.Finish(pending_);
        } else {
            decoder_.AppendBytes(raw_.data(), got, pending_);
        }
    }
    const std::size_t count = std::min(size, pending_.size() - taken_);
    std::memcpy(buffer, pending_.data() + taken_, count);
    taken_ += count;
    return count;
}

std::size_t ConsoleSource::Read(char* buffer, std::size_t size) {
    while (taken_ == pending_.size() && !atEnd_) {
        Fill();
    }
    const std::size_t count = std::min(size, pending_.size() - taken_);
    std::memcpy(buffer, pending_.data() + taken_, count);
    taken_ += count;
    return count;
}

// A read may end between the two halves of a pair, even with nothing but
// the first half: a console without line input hands over each key as it
// comes, and a character above U+FFFF is two. The half waits in the decoder
// and this read hands out nothing; the reader reads again.
void ConsoleSource::Fill() {
    char16_t units[4096];
    const std::size_t got = std::min(readUnits_(units, std::size(units)), std::size(units));
    pending_.clear();
    taken_ = 0;
    if (got == 0 || (atLineStart_ && !decoder_.Waiting() && units[0] == 0x1A)) {
        atEnd_ = true;
        decoder_.Finish(pending_);
        return;
    }
    decoder_.AppendUnits(units, got, pending_);
    if (decoder_.Waiting()) {
        atLineStart_ = false;
    } else if (!pending_.empty()) {
        atLineStart_ = pending_.back() == '\n';
    }
}

}  // namespace nds::cli
