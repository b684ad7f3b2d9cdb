#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LineReader.h"

namespace nds::cli {

// Turns UTF-16 into UTF-8 as the text arrives, in pieces that may end
// anywhere: between the two bytes of a code unit, or between the two halves
// of a character above U+FFFF (a surrogate pair). What a piece ends in the
// middle of waits for the next piece. A surrogate without its other half,
// which no text has, becomes U+FFFD, as it does in WideCharToMultiByte: a
// character that is no part of an amount, refused as any other.
class Utf16ToUtf8 {
public:
    enum class ByteOrder { LittleEndian, BigEndian };

    explicit Utf16ToUtf8(ByteOrder order = ByteOrder::LittleEndian) : order_(order) {}

    // Appends to out the UTF-8 of whole code units.
    void AppendUnits(const char16_t* units, std::size_t count, std::string& out);
    // Appends to out the UTF-8 of bytes, two to a code unit.
    void AppendBytes(const char* bytes, std::size_t count, std::string& out);
    // The end of the text: a half character and a half code unit that still
    // wait each become U+FFFD.
    void Finish(std::string& out);

    // True while part of a character waits for the next piece.
    bool Waiting() const { return high_ != 0 || hasOddByte_; }

private:
    void AppendUnit(char16_t unit, std::string& out);

    ByteOrder order_;
    char16_t high_ = 0;
    bool hasOddByte_ = false;
    unsigned char oddByte_ = 0;
};

// A UTF-16 input (a file that starts with a UTF-16 byte order mark) as the
// UTF-8 that the line reader reads. Memory stays at one read of the source
// and its UTF-8, whatever the input.
class Utf16Source final : public InputSource {
public:
    // already holds the bytes after the mark that were read before the
    // encoding was known.
    Utf16Source(InputSource& source, Utf16ToUtf8::ByteOrder order, std::string_view already);

    bool MayWait() override;
    std::size_t Read(char* buffer, std::size_t size) override;

private:
    InputSource& source_;
    Utf16ToUtf8 decoder_;
    std::vector<char> raw_;
    std::string pending_;
    std::size_t taken_ = 0;
    bool atEnd_ = false;
};

// A console read as UTF-16 code units (ReadConsoleW on Windows) and handed
// on as UTF-8. A line that starts with Ctrl+Z ends the input, as it does for
// the console programs of Windows.
class ConsoleSource final : public InputSource {
public:
    // Reads from 1 to size code units, waiting for them; 0 means the end of
    // the input. Throws InputError.
    using ReadUnits = std::function<std::size_t(char16_t* units, std::size_t size)>;

    explicit ConsoleSource(ReadUnits readUnits) : readUnits_(std::move(readUnits)) {}

    bool MayWait() override { return taken_ == pending_.size() && !atEnd_; }
    std::size_t Read(char* buffer, std::size_t size) override;

private:
    void Fill();

    ReadUnits readUnits_;
    Utf16ToUtf8 decoder_;
    std::string pending_;
    std::size_t taken_ = 0;
    bool atLineStart_ = true;
    bool atEnd_ = false;
};

}  // namespace nds::cli
