#include "cli/OutputSink.h"

#include <algorithm>
#include <ios>

namespace nds::cli {

std::size_t StreamSink::Write(const char* data, std::size_t size) {
    out_.write(data, static_cast<std::streamsize>(size));
    out_.flush();
    return out_.fail() ? 0 : size;
}

SinkStreamBuf::int_type SinkStreamBuf::overflow(int_type c) {
    if (sync() != 0) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int SinkStreamBuf::sync() {
    const char* at = pbase();
    const char* const end = pptr();
    // What could not be written is dropped: the output takes nothing more,
    // and the buffer must have room for the stream to go on failing calmly.
    setp(buffer_, buffer_ + sizeof buffer_);
    while (!failed_ && at < end) {
        const auto left = static_cast<std::size_t>(end - at);
        const std::size_t wrote = std::min(sink_.Write(at, left), left);
        failed_ = wrote == 0;
        at += wrote;
    }
    return failed_ ? -1 : 0;
}

}  // namespace nds::cli
