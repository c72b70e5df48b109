// LogFile: open log files, which receive every logged line with its severity's name.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/LogSink.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Os/Win32/OsStr.h"

#include <new>
#include <stdio.h>

static const char * const s_types[] = { "Debug", "Perf", "Error", "Fatal" };
static_assert(arrsize(s_types) == LOG_NUM_LOGTYPES, "a name for every severity");

// Built on first use and never destroyed: the file sink may still be called
// from static destructors. Guarded by the log lock. A file's handle is its
// index + 1.
alignas(TArray<FILE *>) static u8 s_filesStorage[sizeof(TArray<FILE *>)];

static TArray<FILE *> * Files () {
    static TArray<FILE *> * s_files = new (s_filesStorage) TArray<FILE *>(64);
    return s_files;
}

static void LogFileSink (int severity, const wchar_t * text) {
    ASSERT_TEXT((unsigned)severity < arrsize(s_types), "severity < arrsize(s_types)");
    // The C runtime's own wide conversion stops at the first character its
    // locale cannot map and loses the rest of the line; the system code page
    // substitutes such characters instead. Two bytes a character is the
    // widest a code page needs for a full line.
    char narrow[2 * 1024];
    OsStrToNarrow(narrow, text, arrsize(narrow));
    LogLock();
    for (FILE * file : *Files()) {
        // Text mode writes the line break as CR LF. Write errors are ignored:
        // there is nowhere left to report them.
        fprintf(file, "%s: %s\n", s_types[severity], narrow);
        fflush(file);
    }
    LogUnlock();
}

unsigned LogFileOpen (const wchar_t * path) {
    ASSERT(path);
    // By the wide path: a folder name outside the ANSI code page has no
    // narrow form that opens it.
    FILE * file = _wfopen(path, L"wt");
    if (!file)
        return 0;

    LogLock();
    TArray<FILE *> * files  = Files();
    unsigned         handle = files->Add(file) + 1;
    if (handle == 1)
        LogSinkRegister(LogFileSink);
    LogUnlock();
    return handle;
}

void LogFileClose (unsigned handle) {
    LogLock();
    TArray<FILE *> * files = Files();
    if (handle >= 1 && handle <= files->Count()) {
        FILE * file = (*files)[handle - 1];
        // The last file takes the closed one's place, and so its handle.
        files->DeleteUnordered(handle - 1);
        fclose(file);
        if (!files->Count())
            LogSinkUnregister(LogFileSink);
    }
    LogUnlock();
}
