// ErrDump: the entry points of the crash reports.
// Failed assertions, unhandled exceptions and the watchdog's thread report.
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"
#include "Base/Os/Win32/ErrDump/EdReport.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <atomic>
#include <stdio.h>
#include <unistd.h>

// The line the crash dialog names for an exception, which has no source line.
#define ED_EXCEPTION_LINE 1769

// A stack overflow leaves too little stack for a report: it is written on a
// thread of its own, with a stack committed up front.
#define ED_OVERFLOW_STACK 0x40000

#define ED_DIALOG_TEXT_CHARS 512

static std::atomic<EdCrashDialogProc> s_crashDialog;
static std::atomic<unsigned>          s_reportMode;     // ED_REPORT_FULL
static std::atomic<DWORD>             s_throwThread;    // 0: assertions end the process

//============================================================================
// Threads inside a report
//
// A failure inside the report path (an assertion in a component it calls,
// the heap running out again) would start a second report on the same thread
// and never end. Such a thread ends the process at once. Kept as a small
// table rather than thread-local storage, which may allocate.
//============================================================================
#define ED_REPORTERS 32
static std::atomic<DWORD> s_reporters[ED_REPORTERS];

static bool IsReporting (DWORD threadId) {
    for (std::atomic<DWORD> & slot : s_reporters) {
        if (slot.load() == threadId)
            return true;
    }
    return false;
}

static void BeginReport (DWORD threadId) {
    for (std::atomic<DWORD> & slot : s_reporters) {
        DWORD expected = 0;
        if (slot.compare_exchange_strong(expected, threadId))
            return;
    }
}

static void EndReport (DWORD threadId) {
    for (std::atomic<DWORD> & slot : s_reporters) {
        DWORD expected = threadId;
        if (slot.compare_exchange_strong(expected, 0))
            return;
    }
}

// The first lines of a report also go to the standard error: they are what a
// parent process (a test, a launcher) gets to see. The stream is unbuffered
// and needs no heap.
static void WriteStandardError (const char * text) {
    fputs(text, stderr);
    fflush(stderr);
}

static bool FullReport () {
    return s_reportMode.load() == ED_REPORT_FULL;
}

[[noreturn]] static void EndProcess () {
    MemDisableLeakReport();
    _exit(1);
}

// The program sets its crash dialog (EdShowCrashDialog) at start-up; test
// executables show none unless a test asks for one.
static void ShowCrashDialog (const EdSymbols * symbols, const char * kind, const char * file, int line,
                             EdReport * report) {
    ExeDropTopmost();
    if (EdCrashDialogProc dialog = s_crashDialog.load())
        dialog(symbols->moduleName, kind, file, line, ED_TEXT_BYTES, report->text);
}

//============================================================================
// Assertions
//============================================================================
[[noreturn]] static void ThrowForTest (const char * expression, const char * file, int line) {
    EdAssertionForTest failure;
    StrCopyA(failure.expression, expression ? expression : "", arrsize(failure.expression));
    failure.file = file ? file : __FILE__;
    failure.line = line;
    throw failure;
}

void EdAssertFailed (const char * expression, const char * file, int line) {
    if (s_throwThread.load() && s_throwThread.load() == GetCurrentThreadId())
        ThrowForTest(expression, file, line);
    // The trace starts here, at the failed assertion.
    CONTEXT context;
    RtlCaptureContext(&context);
    if (!file)
        file = __FILE__;
    EdReportAssertion(expression, file, line, &context);
}

void EdReportAssertion (const char * expression, const char * file, int line, const CONTEXT * context) {
    if (!expression)
        expression = "";
    char head[1024];
    StrPrintfA(head, arrsize(head), "*--> Crash <--*\r\nAssertion: %s\r\n%s(%d)\r\n", expression, file, line);
    WriteStandardError(head);

    DWORD threadId = GetCurrentThreadId();
    if (IsReporting(threadId))
        EndProcess();
    BeginReport(threadId);

    EdReport * report = FullReport() ? EdReportAlloc() : nullptr;
    if (report) {
        EdPrintHeading(report, "Crash");
        EdPrintf(report, "%s: %s\r\n%s(%d)\r\n", "Assertion", expression, file, line);

        EdSymbols symbols;
        EdSymbolsInit(&symbols);
        wchar_t dumpPath[MAX_PATH];
        EdGetDumpPath(dumpPath, arrsize(dumpPath));
        EdWriteHeader(report, dumpPath);
        EdWriteThread(report, &symbols, L"", threadId, context, nullptr, true);
        EdWriteErrorLogs(report);
        EdCopyExtraText(report);
        EdWriteDump(dumpPath, threadId, nullptr);
        EdSaveReport(report);
        EdSymbolsRelease(&symbols);

        ShowCrashDialog(&symbols, "Assertion", file, line, report);
        EdReportFree(report);
    }
    EndProcess();
}

//============================================================================
// Exceptions
//============================================================================
namespace {
struct ExceptionJob {
    EXCEPTION_POINTERS * pointers;
    DWORD                threadId;
    bool                 memoryDumps;
};
}

static void WriteExceptionReport (const ExceptionJob * job) {
    const EXCEPTION_RECORD * record = job->pointers->ExceptionRecord;
    char head[256];
    StrPrintfA(head, arrsize(head), "*--> Crash <--*\r\n%s: %08x %s\r\n", "Exception", (unsigned)record->ExceptionCode,
               "");
    WriteStandardError(head);

    EdReport * report = FullReport() ? EdReportAlloc() : nullptr;
    if (!report)
        return;
    EdPrintHeading(report, "Crash");
    EdPrintf(report, "%s: %08x %s\r\n", "Exception", (unsigned)record->ExceptionCode, "");
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
        EdPrintf(report, "Memory at address %016llx could not be %s\r\n", (u64)record->ExceptionInformation[1],
                 record->ExceptionInformation[0] ? "written" : "read");
    }

    EdSymbols symbols;
    EdSymbolsInit(&symbols);
    wchar_t dumpPath[MAX_PATH];
    EdGetDumpPath(dumpPath, arrsize(dumpPath));
    EdWriteHeader(report, dumpPath);
    EdWriteThread(report, &symbols, L"", job->threadId, job->pointers->ContextRecord, nullptr, job->memoryDumps);
    EdWriteErrorLogs(report);
    EdCopyExtraText(report);
    EdWriteDump(dumpPath, job->threadId, job->pointers);
    EdSaveReport(report);
    EdSymbolsRelease(&symbols);

    ShowCrashDialog(&symbols, "Exception", __FILE__, ED_EXCEPTION_LINE, report);
    EdReportFree(report);
}

static DWORD WINAPI OverflowReportProc (void * param) {
    WriteExceptionReport((const ExceptionJob *)param);
    return 0;
}

// The exception this thread reported last. A guard that reports and then
// passes the exception on reaches the unhandled-exception filter with the
// same record: it is reported once.
static thread_local const EXCEPTION_RECORD * s_reportedRecord;
static thread_local DWORD                    s_reportedCode;
static thread_local const void *             s_reportedAddress;

static bool AlreadyReported (const EXCEPTION_RECORD * record) {
    return record == s_reportedRecord && record->ExceptionCode == s_reportedCode
        && record->ExceptionAddress == s_reportedAddress;
}

long EdReportException (EXCEPTION_POINTERS * pointers) {
    EXCEPTION_RECORD * record = pointers->ExceptionRecord;
    // The context names the breakpoint instruction itself (one byte).
    if (record->ExceptionCode == EXCEPTION_BREAKPOINT) {
        pointers->ContextRecord->Rip += 1;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (AlreadyReported(record))
        return EXCEPTION_EXECUTE_HANDLER;
    s_reportedRecord  = record;
    s_reportedCode    = record->ExceptionCode;
    s_reportedAddress = record->ExceptionAddress;

    DWORD threadId = GetCurrentThreadId();
    if (IsReporting(threadId))
        EndProcess();
    BeginReport(threadId);

    ExceptionJob job = { pointers, threadId, true };
    if (record->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
        // The stack that overflowed is not worth dumping around its registers.
        job.memoryDumps = false;
        HANDLE thread = CreateThread(nullptr, ED_OVERFLOW_STACK, OverflowReportProc, &job, 0, nullptr);
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        // Unwinding to a handler needs stack that is no longer there; some
        // systems then end the process as if it had succeeded.
        MemDisableLeakReport();
        TerminateProcess(GetCurrentProcess(), EXCEPTION_STACK_OVERFLOW);
    }
    else {
        WriteExceptionReport(&job);
    }

    EndReport(threadId);
    MemDisableLeakReport();
    return EXCEPTION_EXECUTE_HANDLER;
}

long EdExceptionFilter (EXCEPTION_POINTERS * pointers) {
    return EdReportException(pointers);
}

//============================================================================
// Thread report
//============================================================================
namespace {
struct ThreadWalk {
    EdThreadCopy * copies;
    unsigned       count;
    DWORD          self;
};
}

static void CountThread (void * param, ExeThreadRec * rec) {
    ThreadWalk * walk = (ThreadWalk *)param;
    if (GetThreadId((HANDLE)rec->thread) != walk->self)
        ++walk->count;
}

static void TakeThread (void * param, ExeThreadRec * rec) {
    ThreadWalk * walk = (ThreadWalk *)param;
    DWORD        id   = GetThreadId((HANDLE)rec->thread);
    if (id == walk->self)
        return;
    EdThreadCopy * copy = &walk->copies[walk->count++];
    copy->thread   = (HANDLE)rec->thread;
    copy->threadId = id;
    StrCopy(copy->name, rec->name, arrsize(copy->name));
}

// Suspends the registered threads (all at once, so that the blocks show one
// moment of the program), copies what their blocks print and what the stack
// walk reads, and resumes them. Nothing here may take the heap's lock: a
// suspended thread may hold it. So the copies are allocated before any
// thread is suspended, and the symbol engine and the walk, which allocate,
// run only after all are resumed. The registry lock held by the caller keeps
// the list as it is between the passes.
static EdThreadCopy * CopyThreads (unsigned * count) {
    ThreadWalk walk = { nullptr, 0, GetCurrentThreadId() };
    ExeThreadForEach(CountThread, &walk);
    *count = 0;
    if (!walk.count)
        return nullptr;
    walk.copies = (EdThreadCopy *)VirtualAlloc(nullptr, walk.count * sizeof(EdThreadCopy), MEM_RESERVE | MEM_COMMIT,
                                               PAGE_READWRITE);
    if (!walk.copies)
        return nullptr;
    walk.count = 0;
    ExeThreadForEach(TakeThread, &walk);

    for (unsigned i = 0; i < walk.count; ++i)
        walk.copies[i].suspended = SuspendThread(walk.copies[i].thread) != (DWORD)-1;
    for (unsigned i = 0; i < walk.count; ++i) {
        EdThreadCopy * copy = &walk.copies[i];
        if (!copy->suspended)
            continue;
        copy->context.ContextFlags = CONTEXT_FULL | CONTEXT_SEGMENTS;
        copy->contextValid         = GetThreadContext(copy->thread, &copy->context) != 0;
        if (copy->contextValid)
            EdCopyThreadMemory(copy);
    }
    for (unsigned i = 0; i < walk.count; ++i) {
        if (walk.copies[i].suspended)
            ResumeThread(walk.copies[i].thread);
    }
    *count = walk.count;
    return walk.copies;
}

void EdReportThreads () {
    if (!FullReport()) {
        WriteStandardError("*--> Crash <--*\r\nCheck Deadlock\r\n");
        return;
    }
    EdReport * report = EdReportAlloc();
    if (!report)
        return;
    // The threads first: the header's own work takes the heap's lock.
    unsigned       count  = 0;
    EdThreadCopy * copies = CopyThreads(&count);

    EdPrintHeading(report, "Crash");
    EdPrintf(report, "%s\r\n", "Check Deadlock");
    wchar_t dumpPath[MAX_PATH];
    EdGetDumpPath(dumpPath, arrsize(dumpPath));
    EdWriteHeader(report, dumpPath);

    EdSymbols symbols;
    EdSymbolsInit(&symbols);
    for (unsigned i = 0; i < count; ++i) {
        const EdThreadCopy * copy = &copies[i];
        if (copy->contextValid) {
            EdWriteThread(report, &symbols, copy->name, copy->threadId, &copy->context, copy, true);
        }
        else {
            char name[64];
            OsStrToNarrow(name, copy->name, arrsize(name));
            EdPrintf(report, "*--> %sThread %#x <--*\r\n\r\n", name, (unsigned)copy->threadId);
        }
    }
    if (copies)
        VirtualFree(copies, 0, MEM_RELEASE);

    EdWriteDump(dumpPath, GetCurrentThreadId(), nullptr);
    EdSaveReport(report);
    EdSymbolsRelease(&symbols);
    EdReportFree(report);
}

//============================================================================
// Settings
//============================================================================
static char s_dialogTexts[ED_DIALOG_TEXTS][ED_DIALOG_TEXT_CHARS];
static bool s_dialogTextSet[ED_DIALOG_TEXTS];

void EdSetText (unsigned index, const char * text) {
    if (index >= ED_DIALOG_TEXTS || !text)
        return;
    StrCopyA(s_dialogTexts[index], text, arrsize(s_dialogTexts[index]));
    s_dialogTextSet[index] = true;
}

const char * EdGetText (unsigned index) {
    if (index >= ED_DIALOG_TEXTS || !s_dialogTextSet[index])
        return nullptr;
    return s_dialogTexts[index];
}

void EdSetCrashDialog (EdCrashDialogProc proc) {
    s_crashDialog.store(proc);
}

void EdSetReportModeForTest (unsigned mode) {
    s_reportMode.store(mode);
}

void EdSetAssertThrowForTest (bool on) {
    s_throwThread.store(on ? GetCurrentThreadId() : 0);
}

// Before main, so that a failure in any static constructor after this one is
// reported as well.
namespace {
struct EdStart {
    EdStart () { SetUnhandledExceptionFilter(EdExceptionFilter); }
};
}
static EdStart s_edStart;
