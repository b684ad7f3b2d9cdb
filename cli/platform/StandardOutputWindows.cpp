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
    CrtSink() : handle_(reinterpret_cast<HANDLE>(_get_osfhandle(StandardOutputFd))) {
        disk_ = handle_ != INVALID_HANDLE_VALUE && GetFileType(handle_) == FILE_TYPE_DISK;
    }

    std::size_t Write(const char* data, std::size_t size) override {
        // A write that fills the disk half way writes the part that fits and
        // reports that it failed, with no count: where the file ended before
        // it is the only sure place to cut back from. Only when that was the
        // file's end: bytes after it are not nds's to cut.
        if (disk_) {
            LARGE_INTEGER fileSize{};
            atEnd_ = SetFilePointerEx(handle_, LARGE_INTEGER{}, &before_, FILE_CURRENT) != 0 &&
                     GetFileSizeEx(handle_, &fileSize) != 0 &&
                     fileSize.QuadPart == before_.QuadPart;
        }
        const unsigned int piece = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
        const int wrote = _write(StandardOutputFd, data, piece);
        return wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
    }

    bool TakeBack(std::uint64_t bytes) override {
        if (!disk_ || !atEnd_ || bytes > static_cast<std::uint64_t>(before_.QuadPart)) {
            return false;
        }
        LARGE_INTEGER cut{};
        cut.QuadPart = before_.QuadPart - static_cast<LONGLONG>(bytes);
        // The end of file is set at the pointer, which stays there: the next
        // writer of a shared handle goes on from the cut.
        return SetFilePointerEx(handle_, cut, nullptr, FILE_BEGIN) != 0 &&
               SetEndOfFile(handle_) != 0;
    }

private:
    HANDLE handle_;
    bool disk_ = false;
    bool atEnd_ = false;      // before the last write
    LARGE_INTEGER before_{};  // the file pointer before the last write
};

}  // namespace

std::unique_ptr<OutputSink> OpenStandardOutput() {
    return std::make_unique<CrtSink>();
}

}  // namespace nds::cli
