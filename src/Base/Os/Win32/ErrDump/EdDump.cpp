// EdDump: the minidump written beside a crash report.
#include "Base/Os/Win32/ErrDump/EdReport.h"

#include <dbghelp.h>

typedef BOOL (WINAPI * FMiniDumpWriteDump)(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE type,
                                           PMINIDUMP_EXCEPTION_INFORMATION exception,
                                           PMINIDUMP_USER_STREAM_INFORMATION userStreams,
                                           PMINIDUMP_CALLBACK_INFORMATION callback);

void EdWriteDump (const wchar_t * dumpPath, u32 threadId, EXCEPTION_POINTERS * pointers) {
    // Loaded for the dump alone: a system without the library still gets its
    // text report.
    HMODULE library = LoadLibraryW(L"dbghelp.dll");
    if (!library)
        return;
    FMiniDumpWriteDump writeDump = (FMiniDumpWriteDump)(void *)GetProcAddress(library, "MiniDumpWriteDump");
    if (writeDump) {
        HANDLE file = CreateFileW(dumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            MINIDUMP_EXCEPTION_INFORMATION exception;
            exception.ThreadId          = threadId;
            exception.ExceptionPointers = pointers;
            exception.ClientPointers    = FALSE;
            writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpWithIndirectlyReferencedMemory,
                      pointers ? &exception : nullptr, nullptr, nullptr);
            CloseHandle(file);
        }
    }
    FreeLibrary(library);
}
