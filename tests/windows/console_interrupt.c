/* Ctrl+C while nds.exe waits for typed amounts: the console's output code
   page, which nds sets to UTF-8 while it runs, is the one from before
   afterwards, though the console's default handler ends nds without running
   any of its destructors.

   Run in a console (wine gives a program one when its terminal is a pty):
   it sets the page to 866, the OEM page of a Russian Windows, starts nds.exe
   in the same console to read it, waits for nds to switch the page, sends
   Ctrl+C to the console and writes what it saw to REPORT: "page 866" is a
   pass. Usage: console_interrupt.exe NDS_EXE REPORT */

#include <stdio.h>
#include <windows.h>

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

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    FILE* report = fopen(argv[2], "w");
    if (report == NULL) {
        return 2;
    }
    if (SetConsoleOutputCP(866) == 0) {
        fprintf(report, "no console: %lu\n", GetLastError());
        return 1;
    }
    SetConsoleCtrlHandler(Survive, TRUE);
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION nds;
    if (CreateProcessA(argv[1], NULL, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &nds) == 0) {
        fprintf(report, "nds.exe does not start: %lu\n", GetLastError());
        return 1;
    }
    const UINT during = WaitForPage(CP_UTF8, 20000);
    /* Long enough for nds to be inside its read of the console. */
    Sleep(200);
    const int waiting = WaitForSingleObject(nds.hProcess, 0) == WAIT_TIMEOUT;
    if (GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) == 0) {
        fprintf(report, "no Ctrl+C: %lu\n", GetLastError());
    }
    const DWORD ended = WaitForSingleObject(nds.hProcess, 20000);
    if (ended != WAIT_OBJECT_0) {
        TerminateProcess(nds.hProcess, 1);
    }
    fprintf(report, "while nds read: page %u, waiting %d; nds ended %d; page %u\n", during, waiting,
            ended == WAIT_OBJECT_0, WaitForPage(866, 2000));
    fclose(report);
    return 0;
}
