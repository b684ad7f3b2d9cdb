#pragma once

#include <cstddef>
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace nds::cli {

// Reads lines from a stream buffer in large chunks, without the per-line cost
// of istream::getline. A line that lies inside one chunk is handed out as a
// view into it; only a line that crosses chunks is copied. Memory stays at one
// chunk plus the longest line, whatever the number of lines.
class LineReader {
public:
    // beforeWait is called each time the reader is about to block for input
    // that has not arrived yet; source may be null, an empty input.
    LineReader(std::streambuf* source, std::function<void()> beforeWait);

    // Gets the next line without its "\n" and without one trailing "\r"; the
    // view stays valid until the next call. Returns false at the end of the
    // input. A last line without "\n" still counts; an input that ends in
    // "\n" has no empty line after it.
    bool Next(std::string_view& line);

private:
    static constexpr std::size_t ChunkSize = std::size_t{64} * 1024;

    bool Refill();

    std::streambuf* source_;
    std::function<void()> beforeWait_;
    std::vector<char> chunk_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    std::string carry_;
};

}  // namespace nds::cli
