// LogFile: open log files, and the lines held for the first one.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/LogSink.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"
#include "Base/Os/Win32/OsStr.h"

#include <new>
#include <share.h>
#include <stdio.h>
#include <string.h>

// What start-up may hold before its log file opens: enough for every line a
// start-up logs, small enough to sit in the image.
#define LOG_HOLD_BYTES (32 * 1024)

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

// Lines held until the first log file opens, already in the file's form;
// guarded by the log lock.
static bool     s_holding;
static char     s_held[LOG_HOLD_BYTES];
static unsigned s_heldBytes;
static unsigned s_heldDropped;

// The C runtime's own wide conversion stops at the first character its
// locale cannot map and loses the rest of the line; the system code page
// substitutes such characters instead. Two bytes a character is the widest a
// code page needs for a full line.
#define LOG_NARROW_CHARS (2 * LOG_CHARS)

static void LogFileSink (int severity, const wchar_t * text) {
    ASSERT_TEXT((unsigned)severity < arrsize(s_types), "severity < arrsize(s_types)");
    char narrow[LOG_NARROW_CHARS];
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

static void LogHoldSink (int severity, const wchar_t * text) {
    ASSERT_TEXT((unsigned)severity < arrsize(s_types), "severity < arrsize(s_types)");
    char line[LOG_NARROW_CHARS + 16];
    char narrow[LOG_NARROW_CHARS];
    OsStrToNarrow(narrow, text, arrsize(narrow));
    StrPrintfA(line, arrsize(line), "%s: %s\n", s_types[severity], narrow);
    unsigned bytes = (unsigned)strlen(line);
    LogLock();
    if (s_holding) {
        // The earliest lines tell how start-up began; later ones are counted.
        if (bytes <= LOG_HOLD_BYTES - s_heldBytes) {
            memcpy(s_held + s_heldBytes, line, bytes);
            s_heldBytes += bytes;
        }
        else {
            ++s_heldDropped;
        }
    }
    LogUnlock();
}

// Under the log lock.
static void StopHoldingLocked () {
    if (!s_holding)
        return;
    s_holding     = false;
    s_heldBytes   = 0;
    s_heldDropped = 0;
    LogSinkUnregister(LogHoldSink);
}

void LogHoldBegin () {
    LogLock();
    if (!s_holding && LogSinkRegister(LogHoldSink)) {
        s_holding     = true;
        s_heldBytes   = 0;
        s_heldDropped = 0;
    }
    LogUnlock();
}

void LogHoldEnd () {
    LogLock();
    StopHoldingLocked();
    LogUnlock();
}

unsigned LogFileOpen (const wchar_t * path) {
    ASSERT(path);
    // By the wide path: a folder name outside the ANSI code page has no
    // narrow form that opens it. Others may read the file while it is open,
    // but none may write it: a second copy of the program that opens the
    // same log is refused before its open can truncate this one's lines.
    FILE * file = _wfsopen(path, L"wt", _SH_DENYWR);
    if (!file)
        return 0;

    LogLock();
    if (s_holding) {
        // Held lines come first, in the order they were logged.
        fwrite(s_held, 1, s_heldBytes, file);
        if (s_heldDropped)
            fprintf(file, "%s: Log: %u lines logged before the log file opened were not kept\n", s_types[LOG_ERROR],
                    s_heldDropped);
        fflush(file);
        StopHoldingLocked();
    }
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
