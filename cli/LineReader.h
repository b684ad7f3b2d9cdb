#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nds::cli {

// The longest line nds calculates: a longer one gets a row of its own with an
// error, and is skipped without being held in memory.
inline constexpr std::size_t MaxLineBytes = std::size_t{1} << 20;

// Standard input could not be read; what() is the C library's text for the
// errno value, the same on every system.
class InputError : public std::runtime_error {
public:
    explicit InputError(int error);
    int error() const { return error_; }

private:
    int error_;
};

// Where the bytes of the line reader come from: the process's standard input
// (cli/platform/StandardInput.h), or text in memory.
class InputSource {
public:
    InputSource() = default;
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;
    virtual ~InputSource() = default;

    // True when Read could wait now for input that has not arrived yet: the
    // reader lets its caller flush the output first.
    virtual bool MayWait() = 0;

    // Reads at least one and at most size bytes (size > 0), waiting for them
    // if need be; returns 0 only at the end of the input. Throws InputError.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Text held in memory, handed out in pieces of at most pieceSize bytes (all
// at once with the default); it never waits.
class MemorySource final : public InputSource {
public:
    explicit MemorySource(std::string_view text, std::size_t pieceSize = SIZE_MAX)
        : text_(text), pieceSize_(pieceSize) {}

    bool MayWait() override { return false; }
    std::size_t Read(char* buffer, std::size_t size) override;

private:
    std::string_view text_;
    std::size_t pieceSize_;
};

// One line as the reader hands it out.
struct Line {
    // The line without its "\n" and without one trailing "\r"; of a line
    // longer than the cap, its first cap bytes.
    std::string_view text;
    // The length of the whole line in bytes, counted like text.
    std::uint64_t length = 0;

    bool cut() const { return length > text.size(); }
};

// Reads lines from a source in large chunks, without the per-line cost of
// istream::getline. A line that lies inside one chunk is handed out as a view
// into it; only a line that crosses chunks is copied, and of a line longer
// than maxLineBytes only its first maxLineBytes are kept while the rest is
// counted and dropped. Memory stays at one chunk plus maxLineBytes, whatever
// the input. A UTF-8 byte order mark at the very start of the input is
// dropped; one anywhere else is text. An input that starts with a UTF-16
// byte order mark, little- or big-endian (what Windows calls "Unicode"), is
// read as UTF-16 and its lines handed out as UTF-8.
class LineReader {
public:
    // beforeWait is called each time the reader is about to wait for input
    // that has not arrived yet.
    LineReader(InputSource& source, std::function<void()> beforeWait,
               std::size_t maxLineBytes = MaxLineBytes);

    // Gets the next line; its text stays valid until the next call. Returns
    // false at the end of the input. A last line without "\n" still counts;
    // an input that ends in "\n" has no empty line after it. Throws
    // InputError when the source fails, std::bad_alloc when memory runs out.
    bool Next(Line& line);

    // True once a read of the source has succeeded, the end of the input
    // included.
    bool Started() const { return started_; }

private:
    static constexpr std::size_t ChunkSize = std::size_t{64} * 1024;

    bool Refill();
    std::size_t ReadSome(char* buffer, std::size_t size);
    void DropByteOrderMark();
    void Keep(const char* bytes, std::size_t count);
    Line Finish(std::string_view text);

    InputSource& source_;
    // What the lines are read from: the source, or its UTF-16 decoded.
    InputSource* reading_;
    std::unique_ptr<InputSource> decoded_;
    std::function<void()> beforeWait_;
    std::size_t maxLineBytes_;
    std::vector<char> chunk_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool started_ = false;
    // The part of the current line kept across chunks, at most one byte over
    // the cap (a "\r" that the "\n" may yet drop), and the bytes seen beyond.
    std::string carry_;
    std::uint64_t dropped_ = 0;
    char lastDropped_ = '\0';
};

}  // namespace nds::cli
