/* nds.dll in a host that loads and frees it, as a plugin host does: each
   free must unmap it, and nothing of it may be left in a thread or in the
   process's exit.

   Usage: dll_unload.exe cycles N | thread-exit | threads N
     cycles N     N rounds of LoadLibrary, nds_calculate, FreeLibrary; after
                  each, nds.dll must be gone from the process.
     thread-exit  a thread calls nds_calculate; the DLL is freed; the thread
                  must then end.
     threads N    N short threads call nds_calculate, a few at a time, and
                  the process exits with the DLL loaded; the caller checks
                  that the exit comes.
   Prints "ok" and exits with 0 on success; a failure says what it saw. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "nds/c.h"

typedef int(Calculate)(const char*, size_t, const nds_options*, nds_result*);

static HMODULE library;
static Calculate* calculate;

static int Load(void) {
    library = LoadLibraryW(L"nds.dll");
    if (library == NULL) {
        printf("LoadLibrary: error %lu\n", GetLastError());
        return 0;
    }
    /* A data pointer from GetProcAddress's function pointer, through memcpy:
       C has no cast between the two kinds. */
    FARPROC found = GetProcAddress(library, "nds_calculate");
    if (found == NULL) {
        printf("no nds_calculate in nds.dll\n");
        return 0;
    }
    memcpy(&calculate, &found, sizeof calculate);
    return 1;
}

/* nds_calculate on 1180 with the default options: 180.00 of VAT. */
static int CalculateOnce(void) {
    nds_result result;
    const int error = calculate("1180", 4, NULL, &result);
    if (error != NDS_OK || strcmp(result.vat.number, "180.00") != 0) {
        printf("nds_calculate: error %d, VAT \"%s\"\n", error, result.vat.number);
        return 0;
    }
    return 1;
}

static int Cycles(long count) {
    for (long i = 0; i < count; ++i) {
        if (!Load() || !CalculateOnce()) {
            printf("in cycle %ld\n", i + 1);
            return 1;
        }
        if (FreeLibrary(library) == 0) {
            printf("FreeLibrary: error %lu in cycle %ld\n", GetLastError(), i + 1);
            return 1;
        }
        if (GetModuleHandleW(L"nds.dll") != NULL) {
            printf("nds.dll is still mapped after FreeLibrary in cycle %ld\n", i + 1);
            return 1;
        }
    }
    return 0;
}

static HANDLE calculated;
static HANDLE freed;

static DWORD WINAPI CalculateThenWait(LPVOID unused) {
    (void)unused;
    const int right = CalculateOnce();
    SetEvent(calculated);
    WaitForSingleObject(freed, INFINITE);
    return right ? 0 : 1;
}

static int ThreadExit(void) {
    if (!Load()) {
        return 1;
    }
    calculated = CreateEventW(NULL, TRUE, FALSE, NULL);
    freed = CreateEventW(NULL, TRUE, FALSE, NULL);
    HANDLE thread = CreateThread(NULL, 0, CalculateThenWait, NULL, 0, NULL);
    if (calculated == NULL || freed == NULL || thread == NULL) {
        printf("no thread: error %lu\n", GetLastError());
        return 1;
    }
    WaitForSingleObject(calculated, INFINITE);
    FreeLibrary(library);
    SetEvent(freed);
    if (WaitForSingleObject(thread, 20000) != WAIT_OBJECT_0) {
        printf("the thread did not end within 20 s of the DLL's FreeLibrary\n");
        return 1;
    }
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    return code == 0 ? 0 : 1;
}

static DWORD WINAPI CalculateOnceThread(LPVOID unused) {
    (void)unused;
    return CalculateOnce() ? 0 : 1;
}

static int Threads(long count) {
    if (!Load()) {
        return 1;
    }
    enum { Batch = 8 };
    for (long started = 0; started < count; started += Batch) {
        HANDLE threads[Batch];
        for (int i = 0; i < Batch; ++i) {
            threads[i] = CreateThread(NULL, 0, CalculateOnceThread, NULL, 0, NULL);
            if (threads[i] == NULL) {
                printf("no thread: error %lu\n", GetLastError());
                return 1;
            }
        }
        WaitForMultipleObjects(Batch, threads, TRUE, INFINITE);
        for (int i = 0; i < Batch; ++i) {
            DWORD code = 1;
            GetExitCodeThread(threads[i], &code);
            CloseHandle(threads[i]);
            if (code != 0) {
                return 1;
            }
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    int failed = 2;
    if (argc == 3 && strcmp(argv[1], "cycles") == 0) {
        failed = Cycles(strtol(argv[2], NULL, 10));
    } else if (argc == 2 && strcmp(argv[1], "thread-exit") == 0) {
        failed = ThreadExit();
    } else if (argc == 3 && strcmp(argv[1], "threads") == 0) {
        failed = Threads(strtol(argv[2], NULL, 10));
    } else {
        printf("usage: dll_unload.exe cycles N | thread-exit | threads N\n");
    }
    if (!failed) {
        printf("ok\n");
    }
    fflush(stdout);
    return failed;
}
