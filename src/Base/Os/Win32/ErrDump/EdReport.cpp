// EdReport: the crash report's text buffer, folders and saving, extra sections and the error log.
#include "Base/Os/Win32/ErrDump/EdReport.h"
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/OsDataDir.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

#include <atomic>
#include <new>
#include <stdarg.h>
#include <string.h>

//============================================================================
// Report buffer
//============================================================================
EdReport * EdReportAlloc () {
    void * pages = VirtualAlloc(nullptr, sizeof(EdReport), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages)
        return nullptr;
    // Fresh pages are zero: the text is empty and terminated.
    EdReport * report = (EdReport *)pages;
    EdGetLogPath(report->logPath, arrsize(report->logPath));
    return report;
}

void EdReportFree (EdReport * report) {
    if (report)
        VirtualFree(report, 0, MEM_RELEASE);
}

void EdPrintf (EdReport * report, const char * format, ...) {
    u32 start = report->length;
    if (start >= ED_TEXT_BYTES)
        return;

    // The terminator after the text proper lets a cut text use every byte.
    va_list args;
    va_start(args, format);
    int written = StrPrintfVA(report->text + start, ED_TEXT_BYTES - start + 1, format, args);
    va_end(args);
    if (written <= 0)
        return;
    report->length = start + (u32)written;

    // A bare line feed would break the report's lines apart in some viewers
    // and in the mail; it becomes a space.
    for (u32 i = start; i < report->length; ++i) {
        if (report->text[i] == '\n' && (!i || report->text[i - 1] != '\r'))
            report->text[i] = ' ';
    }
}

void EdPrintHeading (EdReport * report, const char * title) {
    EdPrintf(report, "*--> %s <--*\r\n", title);
}

void EdAppend (EdReport * report, const char * text, unsigned bytes) {
    if (report->length >= ED_TEXT_BYTES)
        return;
    unsigned room = ED_TEXT_BYTES - report->length;
    if (bytes > room)
        bytes = room;
    memcpy(report->text + report->length, text, bytes);
    report->length += bytes;
    report->text[report->length] = 0;
}

//============================================================================
// Folders
//============================================================================
static std::atomic<int> s_dumpState;    // 0 unset, 1 being set, 2 set
static wchar_t          s_dumpFolder[MAX_PATH];

void EdSetDumpDirectory (const wchar_t * folder) {
    ASSERT(folder);
    int expected = 0;
    if (!s_dumpState.compare_exchange_strong(expected, 1))
        return;

    wchar_t full[MAX_PATH];
    if (PathIsRelative(folder)) {
        wchar_t program[MAX_PATH];
        PathGetProgramDirectory(program, arrsize(program));
        StrCopy(full, program, arrsize(full));
        StrCat(full, folder, arrsize(full));
    }
    else {
        StrCopy(full, folder, arrsize(full));
    }
    if (!PathFromString(s_dumpFolder, full, arrsize(s_dumpFolder) - 1))
        StrCopy(s_dumpFolder, full, arrsize(s_dumpFolder) - 1);
    unsigned length = StrLen(s_dumpFolder);
    if (length && s_dumpFolder[length - 1] != L'\\' && s_dumpFolder[length - 1] != L'/') {
        s_dumpFolder[length]     = L'\\';
        s_dumpFolder[length + 1] = 0;
    }
    PathCreateDirectory(s_dumpFolder, PATH_CREATE_PARENTS);
    s_dumpState.store(2);
}

void EdGetLogPath (wchar_t * path, unsigned chars) {
    OsGetDataDirectory(chars, path);
    StrCat(path, L"Orvane.log", chars);
}

void EdGetDumpPath (wchar_t * path, unsigned chars) {
    if (s_dumpState.load() == 2)
        StrCopy(path, s_dumpFolder, chars);
    else
        OsGetDataDirectory(chars, path);
    StrCat(path, L"Crash.dmp", chars);
}

//============================================================================
// Saving
//============================================================================
void EdSaveReport (const EdReport * report) {
    // Another thread's report may hold the file for a moment: reports are
    // not serialised, and each opens it for itself.
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned tries = 0; tries < 100; ++tries) {
        file = CreateFileW(report->logPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION)
            break;
        Sleep(10);
    }
    if (file == INVALID_HANDLE_VALUE)
        return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written;
    WriteFile(file, report->text, report->length, &written, nullptr);
    CloseHandle(file);
}

//============================================================================
// Extra text sections
//============================================================================
// A slim lock that needs no initialisation: sections may be added by static
// constructors before this file's own run.
static SRWLOCK s_extraLock = SRWLOCK_INIT;
alignas(TArray<char>) static u8 s_extraStorage[sizeof(TArray<char>)];
static TArray<char> * s_extra;

void EdPrintText (const char * title, const char * text) {
    AcquireSRWLockExclusive(&s_extraLock);
    if (!s_extra)
        s_extra = new (s_extraStorage) TArray<char>;
    StrAppendfA(s_extra, "*--> %s <--*\r\n", title ? title : "");
    StrAppendfA(s_extra, "%s\r\n", text ? text : "");
    ReleaseSRWLockExclusive(&s_extraLock);
}

void EdCopyExtraText (EdReport * report) {
    // The thread that crashed may be the one adding a section; a report
    // without the sections beats one that waits forever.
    bool locked = false;
    for (unsigned tries = 0; tries < 100 && !locked; ++tries) {
        locked = TryAcquireSRWLockExclusive(&s_extraLock) != 0;
        if (!locked)
            Sleep(1);
    }
    if (!locked)
        return;
    if (s_extra && s_extra->Count())
        EdAppend(report, s_extra->Data(), StrLenA(s_extra->Data()));
    ReleaseSRWLockExclusive(&s_extraLock);
}

//============================================================================
// Error log block
//============================================================================
void EdWriteErrorLogs (EdReport * report) {
    EdPrintHeading(report, "Error Logs");

    // Repeated lines (a failure logged every frame) would fill the report; a
    // ring of the last four lines written keeps each of them once.
    wchar_t (*ring)[ED_LOG_CHARS] = report->scratch.logRing;
    unsigned ringNext  = 0;
    unsigned ringCount = 0;

    LogQueue * reader = LogQueueCreate(LOG_QUEUE_FROM_START);
    int        severity;
    while (const wchar_t * line = LogQueueRead(reader, &severity)) {
        bool repeated = false;
        for (unsigned i = 0; i < ringCount && !repeated; ++i)
            repeated = !StrCmp(ring[i], line, ED_LOG_CHARS - 1);
        if (repeated)
            continue;
        StrCopy(ring[ringNext], line, ED_LOG_CHARS);
        ringNext = (ringNext + 1) % ED_LOG_RING;
        if (ringCount < ED_LOG_RING)
            ++ringCount;

        // The C runtime's own wide conversion gives up on the whole line at
        // the first character its locale lacks; the code page's substitutes
        // keep the rest readable.
        char narrow[2 * ED_LOG_CHARS];
        OsStrToNarrow(narrow, line, arrsize(narrow));
        EdPrintf(report, "(%u) %s\r\n", (unsigned)severity, narrow);
    }
    LogQueueDestroy(reader);
    EdPrintf(report, "\r\n");
}
