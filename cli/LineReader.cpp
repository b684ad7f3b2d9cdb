#include "cli/LineReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace nds::cli {

namespace {

std::string_view DropCarriageReturn(std::string_view text) {
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

LineReader::LineReader(std::streambuf* source, std::function<void()> beforeWait)
    : source_(source), beforeWait_(std::move(beforeWait)), chunk_(ChunkSize) {}

bool LineReader::Next(std::string_view& line) {
    carry_.clear();
    bool partial = false;
    for (;;) {
        if (pos_ == end_ && !Refill()) {
            if (!partial) {
                return false;
            }
            line = DropCarriageReturn(carry_);
            return true;
        }
        const char* start = chunk_.data() + pos_;
        const std::size_t available = end_ - pos_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available));
        if (newline != nullptr) {
            const auto length = static_cast<std::size_t>(newline - start);
            pos_ += length + 1;
            if (!partial) {
                line = DropCarriageReturn(std::string_view(start, length));
            } else {
                carry_.append(start, length);
                line = DropCarriageReturn(carry_);
            }
            return true;
        }
        carry_.append(start, available);
        partial = true;
        pos_ = end_;
    }
}

// Takes only what the stream buffer already holds or can give without
// waiting. Asking a terminal or a pipe for a full chunk would block until the
// chunk is full, and an interactive user would see nothing; so when nothing is
// ready, beforeWait runs first (the driver flushes its output there) and then
// one blocking read fetches what arrives.
bool LineReader::Refill() {
    if (source_ == nullptr || atEnd_) {
        return false;
    }
    std::streamsize ready = source_->in_avail();
    if (ready <= 0) {
        if (ready < 0) {
            atEnd_ = true;
            return false;
        }
        if (beforeWait_) {
            beforeWait_();
        }
        if (std::streambuf::traits_type::eq_int_type(source_->sgetc(),
                                                     std::streambuf::traits_type::eof())) {
            atEnd_ = true;
            return false;
        }
        // A buffer without a get area reports nothing ready even now; it
        // still has at least the character that sgetc saw.
        ready = std::max<std::streamsize>(source_->in_avail(), 1);
    }
    const std::streamsize wanted =
        std::min<std::streamsize>(ready, static_cast<std::streamsize>(chunk_.size()));
    const std::streamsize got = source_->sgetn(chunk_.data(), wanted);
    if (got <= 0) {
        atEnd_ = true;
        return false;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
}

}  // namespace nds::cli
