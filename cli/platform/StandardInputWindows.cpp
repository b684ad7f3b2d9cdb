// Standard input on Windows: the C run-time's descriptor 0 in binary mode
// for a file, a pipe or a device; a console is read as UTF-16 and handed on
// as UTF-8.

#include "cli/platform/StandardInput.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iterator>

#include "cli/Utf16.h"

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
// no room for the rest of Unicode. wchar_t is a UTF-16 code unit here.
std::size_t ReadConsoleUnits(HANDLE console, char16_t* units, std::size_t size) {
    wchar_t wide[4096];
    const auto count = static_cast<DWORD>(std::min(size, std::size(wide)));
    DWORD got = 0;
    if (ReadConsoleW(console, wide, count, &got, nullptr) == 0) {
        throw InputError(EIO);
    }
    got = std::min(got, count);
    std::transform(wide, wide + got, units,
                   [](wchar_t unit) { return static_cast<char16_t>(unit); });
    return got;
}

}  // namespace

std::unique_ptr<InputSource> OpenStandardInput() {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(0));
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) != 0) {
        return std::make_unique<ConsoleSource>([handle](char16_t* units, std::size_t size) {
            return ReadConsoleUnits(handle, units, size);
        });
    }
    return std::make_unique<DescriptorSource>();
}

}  // namespace nds::cli
