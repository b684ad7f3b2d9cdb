// Standard input on Windows: the C run-time's descriptor 0 in binary mode
// for a file, a pipe or a device; a console is read as UTF-16 and handed on
// as UTF-8.

#include "cli/platform/StandardInput.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>

namespace nds::cli {

namespace {

// _read translates nothing in binary mode, reports the end of a pipe whose
// writer has gone as the end of the input, and sets errno as POSIX would.
class DescriptorSource final : public InputSource {
public:
    // Only a pipe makes a reader wait, and it holds nothing now when
    // PeekNamedPipe says so. A pipe whose writer is gone fails the peek, and
    // _read then returns the end at once; a pipe that cannot be peeked at
    // (wine's, which are POSIX pipes) may always wait.
    bool MayWait() override {
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(0));
        if (GetFileType(handle) != FILE_TYPE_PIPE) {
            return false;
        }
        DWORD available = 0;
        if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) == 0) {
            return GetLastError() != ERROR_BROKEN_PIPE;
        }
        return available == 0;
    }

    std::size_t Read(char* buffer, std::size_t size) override {
        const auto count = static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
        const int got = _read(0, buffer, count);
        if (got < 0) {
            throw InputError(errno);
        }
        return static_cast<std::size_t>(got);
    }
};

// ReadConsoleW gives the text as typed, whatever the console's code page;
// ReadFile would give it in the input code page (866 for Russian), which has
// no room for the rest of Unicode. A line that starts with Ctrl+Z ends the
// input, as it does for the console programs of Windows.
class ConsoleSource final : public InputSource {
public:
    explicit ConsoleSource(HANDLE console) : console_(console) {}

    bool MayWait() override { return taken_ == pending_.size() && !atEnd_; }

    std::size_t Read(char* buffer, std::size_t size) override {
        while (taken_ == pending_.size() && !atEnd_) {
            Fill();
        }
        const std::size_t count = std::min(size, pending_.size() - taken_);
        std::memcpy(buffer, pending_.data() + taken_, count);
        taken_ += count;
        return count;
    }

private:
    void Fill() {
        wchar_t units[4096];
        DWORD start = 0;
        if (highSurrogate_ != 0) {
            units[start++] = highSurrogate_;
            highSurrogate_ = 0;
        }
        DWORD got = 0;
        if (ReadConsoleW(console_, units + start, static_cast<DWORD>(std::size(units)) - start,
                         &got, nullptr) == 0) {
            throw InputError(EIO);
        }
        if (got == 0 || (atLineStart_ && units[start] == 0x1A)) {
            atEnd_ = true;
            pending_.clear();
            taken_ = 0;
            return;
        }
        DWORD length = start + got;
        // The second half of a pair comes with the next read.
        if (units[length - 1] >= 0xD800 && units[length - 1] <= 0xDBFF) {
            highSurrogate_ = units[--length];
        }
        atLineStart_ = units[length - 1] == L'\n';
        pending_.resize(std::size_t{length} * 3);
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, units, static_cast<int>(length), pending_.data(),
                                static_cast<int>(pending_.size()), nullptr, nullptr);
        pending_.resize(static_cast<std::size_t>(std::max(bytes, 0)));
        taken_ = 0;
    }

    HANDLE console_;
    std::string pending_;
    std::size_t taken_ = 0;
    wchar_t highSurrogate_ = 0;
    bool atLineStart_ = true;
    bool atEnd_ = false;
};

}  // namespace

std::unique_ptr<InputSource> OpenStandardInput() {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(0));
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) != 0) {
        return std::make_unique<ConsoleSource>(handle);
    }
    return std::make_unique<DescriptorSource>();
}

}  // namespace nds::cli
