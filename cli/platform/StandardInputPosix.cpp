// Standard input on POSIX systems: descriptor 0, read with read(2).

#include "cli/platform/StandardInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace nds::cli {

namespace {

class FdSource final : public InputSource {
public:
    explicit FdSource(int fd) : fd_(fd) {}

    // Readiness is asked of poll(2), which never waits with a zero timeout.
    // A regular file, a directory or a closed descriptor is always "ready":
    // read then returns at once, with data, the end or the error.
    bool MayWait() override {
        pollfd ready{fd_, POLLIN, 0};
        return poll(&ready, 1, 0) <= 0;
    }

    std::size_t Read(char* buffer, std::size_t size) override {
        for (;;) {
            const ssize_t got = read(fd_, buffer, size);
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno == EINTR) {
                continue;
            }
            // A descriptor inherited in non-blocking mode (a terminal shared
            // with a program that set O_NONBLOCK) has nothing yet; wait for it
            // as a blocking one would.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{fd_, POLLIN, 0};
                if (poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                    continue;
                }
            }
            throw InputError(errno);
        }
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<InputSource> OpenStandardInput() {
    return std::make_unique<FdSource>(STDIN_FILENO);
}

}  // namespace nds::cli
