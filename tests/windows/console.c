/* nds.exe reading a console, as a user types into it. Run in a console
   (wine gives a program one when its terminal is a pty); writes what it saw
   to REPORT.

   console.exe interrupt NDS_EXE REPORT [OUTPUT]
     Ctrl+C while nds waits for typed amounts: the console's output code
     page, which nds sets to UTF-8 while it runs, is the one from before
     afterwards, though the console's default handler ends nds without
     running any of its destructors. The page before is 866, the OEM page of
     a Russian Windows.
   console.exe surrogate NDS_EXE REPORT OUTPUT
     A console without line input hands over each key as it comes: a
     character above U+FFFF (𝟏, U+1D7CF) typed as its two halves, with a
     pause between them, comes to nds as a read of the first half alone.
     nds's rows go to OUTPUT. */

#include <stdio.h>
#include <string.h>
#include <windows.h>

static FILE* report;

/* This program stays to report; nds gets the event all the same. */
static BOOL WINAPI Survive(DWORD event) {
    (void)event;
    return TRUE;
}

static UINT WaitForPage(UINT page, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetConsoleOutputCP() != page && GetTickCount() - start < milliseconds) {
        Sleep(10);
    }
    return GetConsoleOutputCP();
}

/* Starts nds in this console; with input, its standard handles are those. */
static int StartNds(const char* nds, HANDLE input, HANDLE output, PROCESS_INFORMATION* process) {
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    if (input != NULL) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    char commandLine[] = "nds.exe --format tsv";
    if (CreateProcessA(nds, commandLine, NULL, NULL, input != NULL, 0, NULL, NULL, &startup,
                       process) == 0) {
        fprintf(report, "nds.exe does not start: %lu\n", GetLastError());
        return 0;
    }
    return 1;
}

/* Ends nds if it has not ended in time; returns whether it had. */
static int WaitForNds(PROCESS_INFORMATION* process, DWORD* status) {
    const int ended = WaitForSingleObject(process->hProcess, 20000) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process->hProcess, 1);
    }
    GetExitCodeProcess(process->hProcess, status);
    return ended;
}

static int Interrupt(const char* nds) {
    if (SetConsoleOutputCP(866) == 0) {
        fprintf(report, "no console: %lu\n", GetLastError());
        return 1;
    }
    SetConsoleCtrlHandler(Survive, TRUE);
    PROCESS_INFORMATION process;
    if (!StartNds(nds, NULL, NULL, &process)) {
        return 1;
    }
    const UINT during = WaitForPage(CP_UTF8, 20000);
    /* Long enough for nds to be inside its read of the console. */
    Sleep(200);
    const int waiting = WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
    if (GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) == 0) {
        fprintf(report, "no Ctrl+C: %lu\n", GetLastError());
    }
    DWORD status = 0;
    const int ended = WaitForNds(&process, &status);
    fprintf(report, "while nds read: page %u, waiting %d; nds ended %d; page %u\n", during, waiting,
            ended, WaitForPage(866, 2000));
    return 0;
}

/* Types the code units as key presses. */
static void Type(HANDLE input, const wchar_t* units) {
    for (; *units != 0; ++units) {
        INPUT_RECORD key;
        ZeroMemory(&key, sizeof key);
        key.EventType = KEY_EVENT;
        key.Event.KeyEvent.bKeyDown = TRUE;
        key.Event.KeyEvent.wRepeatCount = 1;
        key.Event.KeyEvent.uChar.UnicodeChar = *units;
        DWORD written = 0;
        WriteConsoleInputW(input, &key, 1, &written);
    }
}

static int Surrogate(const char* nds, const char* outputFile) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
    HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, NULL);
    HANDLE output =
        CreateFileA(outputFile, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, NULL);
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
        fprintf(report, "no console or output file: %lu\n", GetLastError());
        return 1;
    }
    /* No line input, no echo: each key is there to read as it comes. */
    if (SetConsoleMode(input, ENABLE_PROCESSED_INPUT) == 0) {
        fprintf(report, "no console mode: %lu\n", GetLastError());
        return 1;
    }
    PROCESS_INFORMATION process;
    if (!StartNds(nds, input, output, &process)) {
        return 1;
    }
    /* Each pause long enough for nds to be waiting in its read again. Without
       line input, Enter is "\r" alone; Ctrl+J is the "\n" that ends a line.
       Ctrl+Z at the start of a line ends the input. */
    Type(input, L"1180\n");
    Sleep(300);
    Type(input, L"\xD835");
    Sleep(300);
    Type(input,
         L"\xDFCF"
         L"5\n");
    Sleep(300);
    Type(input, L"\x1A");
    DWORD status = 0;
    const int ended = WaitForNds(&process, &status);
    fprintf(report, "nds ended %d, status %lx\n", ended, status);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 4 || (report = fopen(argv[3], "w")) == NULL) {
        return 2;
    }
    int failed = 2;
    if (strcmp(argv[1], "interrupt") == 0) {
        failed = Interrupt(argv[2]);
    } else if (argc == 5 && strcmp(argv[1], "surrogate") == 0) {
        failed = Surrogate(argv[2], argv[4]);
    }
    fclose(report);
    return failed;
}
