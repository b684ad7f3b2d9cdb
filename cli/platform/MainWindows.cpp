// The entry point of nds on Windows. The arguments arrive as UTF-16 (wmain,
// linked with -municode) and go on as UTF-8: main's char arguments would be
// in the ANSI code page, where a Cyrillic letter outside it is already "?".
// Standard input, output and error are binary, so that nds writes "\n" and
// not "\r\n", and reads every byte as on any system, Ctrl+Z (0x1A) in a file
// or a pipe included. On a console the output is UTF-8, for as long as nds
// runs.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/NdsCli.h"

namespace {

// A closed standard stream is an invalid descriptor to the C run-time,
// whose default answer to one is to end the process; nds must report
// "Bad file descriptor" and exit with its own status instead, as elsewhere.
void IgnoreInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int,
                            uintptr_t) {}

// An unpaired surrogate, which no text has, becomes U+FFFD: a character that
// is no part of an amount, refused as any other.
std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back();  // the NUL
    return utf8;
}

// The output code page belongs to the console, which cmd and the programs
// after nds share: it is put back when nds ends.
class ConsoleOutputAsUtf8 {
public:
    ConsoleOutputAsUtf8() {
        DWORD mode = 0;
        if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 ||
            GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0) {
            saved_ = GetConsoleOutputCP();
            if (saved_ != 0 && SetConsoleOutputCP(CP_UTF8) == 0) {
                saved_ = 0;
            }
        }
    }
    ~ConsoleOutputAsUtf8() {
        if (saved_ != 0) {
            SetConsoleOutputCP(saved_);
        }
    }
    ConsoleOutputAsUtf8(const ConsoleOutputAsUtf8&) = delete;
    ConsoleOutputAsUtf8& operator=(const ConsoleOutputAsUtf8&) = delete;

private:
    UINT saved_ = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _set_invalid_parameter_handler(IgnoreInvalidParameter);
    for (const int fd : {0, 1, 2}) {
        _setmode(fd, _O_BINARY);
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(Utf8(argv[i]));
    }
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    pointers.push_back(nullptr);
    const ConsoleOutputAsUtf8 console;
    return nds::cli::RunNdsProcess(argc, pointers.data());
}
