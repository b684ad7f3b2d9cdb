#include "cli/LineReader.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "cli/Utf16.h"

namespace nds::cli {

InputError::InputError(int error)
    : std::runtime_error(std::generic_category().message(error)), error_(error) {}

std::size_t MemorySource::Read(char* buffer, std::size_t size) {
    const std::size_t count = std::min({size, pieceSize_, text_.size()});
    std::memcpy(buffer, text_.data(), count);
    text_.remove_prefix(count);
    return count;
}

LineReader::LineReader(InputSource& source, std::function<void()> beforeWait,
                       std::size_t maxLineBytes)
    : source_(source),
      reading_(&source),
      beforeWait_(std::move(beforeWait)),
      // One byte over the cap is held while a "\r" may yet go; keep that
      // count representable.
      maxLineBytes_(std::min(maxLineBytes, SIZE_MAX - 1)),
      chunk_(ChunkSize) {}

bool LineReader::Next(Line& line) {
    carry_.clear();
    dropped_ = 0;
    bool partial = false;
    for (;;) {
        if (pos_ == end_ && !Refill()) {
            if (!partial) {
                return false;
            }
            line = Finish(carry_);
            return true;
        }
        const char* start = chunk_.data() + pos_;
        const std::size_t available = end_ - pos_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available));
        if (newline != nullptr) {
            const auto length = static_cast<std::size_t>(newline - start);
            pos_ += length + 1;
            // One byte over the cap may still be a "\r" that goes.
            if (!partial && length <= maxLineBytes_ + 1) {
                line = Finish(std::string_view(start, length));
            } else {
                Keep(start, length);
                line = Finish(carry_);
            }
            return true;
        }
        Keep(start, available);
        partial = true;
        pos_ = end_;
    }
}

// Copies what fits under the cap and counts the rest. The reservation is
// capped too: letting the string double its way up would hold twice the cap.
// The string rounds any request below twice its capacity up to twice, so the
// last step goes to the cap from at most half of it.
void LineReader::Keep(const char* bytes, std::size_t count) {
    const std::size_t limit = maxLineBytes_ + 1;
    const std::size_t room = limit - std::min(limit, carry_.size());
    const std::size_t kept = std::min(room, count);
    if (carry_.size() + kept > carry_.capacity()) {
        std::size_t next = std::max(carry_.size() + kept, 2 * carry_.capacity());
        if (next > limit / 2) {
            next = limit;
        }
        carry_.reserve(next);
    }
    carry_.append(bytes, kept);
    if (kept < count) {
        dropped_ += count - kept;
        lastDropped_ = bytes[count - 1];
    }
}

Line LineReader::Finish(std::string_view text) {
    Line line{text, text.size() + dropped_};
    const bool carriageReturn =
        dropped_ > 0 ? lastDropped_ == '\r' : !text.empty() && text.back() == '\r';
    if (carriageReturn) {
        --line.length;
        if (dropped_ == 0) {
            line.text.remove_suffix(1);
        }
    }
    if (line.length > maxLineBytes_) {
        line.text = line.text.substr(0, maxLineBytes_);
    }
    return line;
}

// A terminal or a pipe gives what it holds and waits only when it holds
// nothing; before such a wait the caller gets to flush, so an interactive
// user sees each answer before typing the next amount.
std::size_t LineReader::ReadSome(char* buffer, std::size_t size) {
    if (beforeWait_ && reading_->MayWait()) {
        beforeWait_();
    }
    const std::size_t got = reading_->Read(buffer, size);
    started_ = true;
    return got;
}

bool LineReader::Refill() {
    while (!atEnd_) {
        const bool first = !started_;
        const std::size_t got = ReadSome(chunk_.data(), chunk_.size());
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        pos_ = 0;
        end_ = got;
        if (first) {
            DropByteOrderMark();
        }
        if (pos_ < end_) {
            return true;
        }
    }
    return false;
}

// The first read may bring only part of a mark (a pipe fed byte by byte):
// the reader reads on until it can tell. The UTF-16 marks are two bytes,
// FF FE (little-endian, what Windows writes) and FE FF; the UTF-8 mark's
// first byte is neither. Without its mark, UTF-16 is not told from bytes:
// its lines are refused as any other text that is no amount.
void LineReader::DropByteOrderMark() {
    static constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
    static constexpr std::string_view LittleEndianMark = "\xFF\xFE";
    static constexpr std::string_view BigEndianMark = "\xFE\xFF";
    const auto read = [this] { return std::string_view(chunk_.data(), end_); };
    const auto mayYetBe = [&read](std::string_view mark) {
        return read().size() < mark.size() && mark.starts_with(read());
    };
    while (mayYetBe(Utf8Mark) || mayYetBe(LittleEndianMark) || mayYetBe(BigEndianMark)) {
        const std::size_t got = ReadSome(chunk_.data() + end_, chunk_.size() - end_);
        if (got == 0) {
            atEnd_ = true;
            return;
        }
        end_ += got;
    }
    if (read().starts_with(Utf8Mark)) {
        pos_ = Utf8Mark.size();
        return;
    }
    for (const auto& [mark, order] :
         {std::pair{LittleEndianMark, Utf16ToUtf8::ByteOrder::LittleEndian},
          std::pair{BigEndianMark, Utf16ToUtf8::ByteOrder::BigEndian}}) {
        if (read().starts_with(mark)) {
            decoded_ = std::make_unique<Utf16Source>(source_, order, read().substr(mark.size()));
            reading_ = decoded_.get();
            pos_ = end_ = 0;
            return;
        }
    }
}

}  // namespace nds::cli
