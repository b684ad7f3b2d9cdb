// Standard output on Windows: descriptor 1 of the C run-time, in binary
// mode (MainWindows.cpp), written with _write; a disk file is cut back
// through its handle.

#include <io.h>
#include <windows.h>

#include <climits>
#include <cstdint>

#include "cli/platform/StandardOutput.h"

namespace nds::cli {

namespace {

constexpr int StandardOutputFd = 1;

class CrtSink final : public OutputSink {
public:
    std::size_t Write(const char* data, std::size_t size) override {
        const unsigned int piece = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
        const int wrote = _write(StandardOutputFd, data, piece);
        return wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
    }

    bool TakeBack(std::uint64_t bytes) override {
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(StandardOutputFd));
        if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
            return false;
        }
        // Only where the offset is the file's end: bytes after it are not
        // nds's to cut.
        LARGE_INTEGER size{};
        LARGE_INTEGER end{};
        if (GetFileSizeEx(handle, &size) == 0 ||
            SetFilePointerEx(handle, LARGE_INTEGER{}, &end, FILE_CURRENT) == 0 ||
            end.QuadPart != size.QuadPart || bytes > static_cast<std::uint64_t>(end.QuadPart)) {
            return false;
        }
        LARGE_INTEGER cut{};
        cut.QuadPart = end.QuadPart - static_cast<LONGLONG>(bytes);
        // The end of file is set at the pointer, which stays there: the next
        // writer of a shared handle goes on from the cut.
        return SetFilePointerEx(handle, cut, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(handle) != 0;
    }
};

}  // namespace

std::unique_ptr<OutputSink> OpenStandardOutput() {
    return std::make_unique<CrtSink>();
}

}  // namespace nds::cli
