// The entry point of nds on Windows. The arguments arrive as UTF-16 (wmain,
// linked with -municode) and go on as UTF-8: main's char arguments would be
// in the ANSI code page, where a Cyrillic letter outside it is already "?".
// Standard input, output and error are binary, so that nds writes "\n" and
// not "\r\n", and reads every byte as on any system, Ctrl+Z (0x1A) in a file
// or a pipe included. On a console the output is UTF-8, for as long as nds
// runs, Ctrl+C included.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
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
// after nds share: it is put back when nds ends. Ctrl+C or Ctrl+Break while
// nds waits for typed amounts ends it from the console's default handler,
// which runs no destructor: this handler, ahead of it, puts the page back
// first. It runs on a thread of its own, beside the main one that may be
// putting it back too; whichever takes the saved page restores it.
std::atomic<UINT> savedOutputCodePage{0};

void RestoreOutputCodePage() {
    const UINT saved = savedOutputCodePage.exchange(0);
    if (saved != 0) {
        SetConsoleOutputCP(saved);
    }
}

BOOL WINAPI RestoreOutputCodePageAtInterrupt(DWORD) {
    RestoreOutputCodePage();
    return FALSE;  // on to the default handler, which ends the process
}

class ConsoleOutputAsUtf8 {
public:
    ConsoleOutputAsUtf8() {
        DWORD mode = 0;
        if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 ||
            GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0) {
            const UINT saved = GetConsoleOutputCP();
            if (saved != 0 && saved != CP_UTF8) {
                // The handler first, so that no interrupt falls between the
                // change and the means to undo it.
                savedOutputCodePage = saved;
                handler_ = SetConsoleCtrlHandler(RestoreOutputCodePageAtInterrupt, TRUE) != 0;
                if (SetConsoleOutputCP(CP_UTF8) == 0) {
                    savedOutputCodePage = 0;
                }
            }
        }
    }
    ~ConsoleOutputAsUtf8() {
        RestoreOutputCodePage();
        if (handler_) {
            SetConsoleCtrlHandler(RestoreOutputCodePageAtInterrupt, FALSE);
        }
    }
    ConsoleOutputAsUtf8(const ConsoleOutputAsUtf8&) = delete;
    ConsoleOutputAsUtf8& operator=(const ConsoleOutputAsUtf8&) = delete;

private:
    bool handler_ = false;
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
    // "nds /?" asks for the help, as every command of Windows' own does. Only
    // as the first argument: anywhere else it is an amount or an option's
    // value, as on any system.
    if (arguments.size() >= 2 && arguments[1] == "/?") {
        arguments[1] = "--help";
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
