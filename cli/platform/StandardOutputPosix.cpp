// Standard output on POSIX systems: descriptor 1, written with write(2).

#include "cli/platform/StandardOutput.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace nds::cli {

namespace {

class FdSink final : public OutputSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}

    std::size_t Write(const char* data, std::size_t size) override {
        for (;;) {
            const ssize_t wrote = write(fd_, data, size);
            if (wrote > 0) {
                return static_cast<std::size_t>(wrote);
            }
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            // A descriptor inherited in non-blocking mode (a pipe shared with
            // a program that set O_NONBLOCK) is full for now; wait for room
            // as a blocking one would.
            if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd ready{fd_, POLLOUT, 0};
                if (poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                    continue;
                }
            }
            // An error, or a write of nothing, which no output that still
            // takes bytes answers.
            return 0;
        }
    }

    bool TakeBack(std::uint64_t bytes) override {
        struct stat file {};
        if (fstat(fd_, &file) != 0 || !S_ISREG(file.st_mode)) {
            return false;
        }
        // Only where nds's offset is the file's end: a descriptor opened
        // into the middle of a file (1<>file) has bytes after it that are
        // not nds's to cut. With O_APPEND the offset is the end as well.
        const off_t end = lseek(fd_, 0, SEEK_CUR);
        if (end < 0 || end != file.st_size ||
            bytes > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
            static_cast<off_t>(bytes) > end) {
            return false;
        }
        const off_t cut = end - static_cast<off_t>(bytes);
        while (ftruncate(fd_, cut) != 0) {
            if (errno != EINTR) {
                return false;
            }
        }
        // The offset may be shared with the shell that started nds
        // (`{ nds; echo done; } >file`): left past the end, the next write
        // would leave a hole of zero bytes where the cut was.
        return lseek(fd_, cut, SEEK_SET) == cut;
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<OutputSink> OpenStandardOutput() {
    return std::make_unique<FdSink>(STDOUT_FILENO);
}

}  // namespace nds::cli
