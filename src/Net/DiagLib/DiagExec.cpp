// DiagExec: the diagnostic tool's child processes, the threads that read their output, the route and DirectX tests.
#include "Net/DiagLib/DiagInt.h"

#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

#include <string.h>

#define DIAG_COMMAND_CHARS 1024

//============================================================================
// Commands
//============================================================================
void DiagMakeCommand (const wchar_t * tool, const wchar_t * args, wchar_t * command, unsigned chars) {
    ASSERT(tool && command && chars);
    // The system's own tool, named by its full path: a bare name would be
    // searched first in the program's folder (the current one), where anything
    // could lie under that name.
    wchar_t  folder[MAX_PATH];
    unsigned length = GetSystemDirectoryW(folder, arrsize(folder));
    if (!length || length >= arrsize(folder))
        folder[0] = 0;
    StrPrintf(command, chars, L"\"%s\\%s.exe\"%s%s", folder, tool, args && *args ? L" " : L"", args ? args : L"");
}

static void WriteSystemFailure (DiagText * output, const char * call, DWORD error) {
    char text[512] = "";
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                        arrsize(text), nullptr))
        text[0] = 0;
    DiagTextPrintf(output, "%s() failed %u\n%s", call, (unsigned)error, text);
}

//============================================================================
// Reading a child's pipe
//============================================================================
struct DiagReader {
    HANDLE     pipe;
    DiagText * output;
};

// Whole lines go to the output at once, so that the two pipes' lines (and
// those of other children writing to the same output) never interleave
// within a line.
static unsigned ReaderMain (ExeThreadRec * rec) {
    DiagReader * reader = (DiagReader *)rec->param;
    char         block[DIAG_READ_BLOCK_BYTES + 1];
    unsigned     used = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(reader->pipe, block + used, DIAG_READ_BLOCK_BYTES - used, &got, nullptr) || !got)
            break;
        used += got;
        unsigned lineEnd = used;
        while (lineEnd && block[lineEnd - 1] != '\n')
            --lineEnd;
        if (lineEnd) {
            DiagTextAppend(reader->output, block, lineEnd);
            memmove(block, block + lineEnd, used - lineEnd);
            used -= lineEnd;
        }
        else if (used == DIAG_READ_BLOCK_BYTES) {
            DiagTextAppend(reader->output, block, used);
            used = 0;
        }
    }
    // A last line without its end gets one, so that what follows in the
    // log starts on a line of its own.
    if (used) {
        block[used] = '\n';
        DiagTextAppend(reader->output, block, used + 1);
    }
    return 0;
}

//============================================================================
// Child processes
//============================================================================
// Makes an inheritable copy of a handle for the child, closing the original.
static bool MakeInheritable (HANDLE * handle) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), *handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE))
        return false;
    *handle = copy;
    return true;
}

static void CloseSafe (HANDLE * handle) {
    if (*handle)
        CloseHandle(*handle);
    *handle = nullptr;
}

// Route traces start side by side. A child inherits every inheritable
// handle of the process, so the inheritable ends of one child's pipes exist
// only inside this lock: another child holding them would keep the first
// child's readers waiting for the end of a pipe until it ended too.
static SRWLOCK s_inheritLock = SRWLOCK_INIT;

void DiagExec (const wchar_t * tool, const wchar_t * args, DiagText * output, HANDLE cancelEvent) {
    wchar_t command[DIAG_COMMAND_CHARS];
    DiagMakeCommand(tool, args, command, arrsize(command));
    DiagTextPrintf(output, "*--> %S <--*\n", command);

    // [0] standard input, [1] output, [2] error: the child's end and ours.
    HANDLE       childEnd[3] = {};
    HANDLE       ourEnd[3]   = {};
    const char * failed      = nullptr;
    DWORD        error       = 0;
    AcquireSRWLockExclusive(&s_inheritLock);
    for (unsigned i = 0; i < 3 && !failed; ++i) {
        HANDLE readEnd  = nullptr;
        HANDLE writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
            failed = "CreatePipe";
            error  = GetLastError();
            break;
        }
        childEnd[i] = i ? writeEnd : readEnd;
        ourEnd[i]   = i ? readEnd : writeEnd;
        if (!MakeInheritable(&childEnd[i])) {
            failed = "DupHandle";
            error  = GetLastError();
            childEnd[i] = nullptr;
        }
    }

    PROCESS_INFORMATION process = {};
    if (!failed) {
        STARTUPINFOW start = {};
        start.cb          = sizeof(start);
        start.dwFlags     = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
        start.wShowWindow = SW_HIDE;
        start.hStdInput   = childEnd[0];
        start.hStdOutput  = childEnd[1];
        start.hStdError   = childEnd[2];
        if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED,
                            nullptr, nullptr, &start, &process)) {
            failed = "Exec";
            error  = GetLastError();
        }
    }
    for (HANDLE & handle : childEnd)
        CloseSafe(&handle);
    ReleaseSRWLockExclusive(&s_inheritLock);
    if (failed) {
        WriteSystemFailure(output, failed, error);
        for (HANDLE & handle : ourEnd)
            CloseSafe(&handle);
        return;
    }
    ResumeThread(process.hThread);
    // Nothing is typed into a tool: an input at its end keeps one that asks
    // from waiting for ever.
    CloseSafe(&ourEnd[0]);

    DiagReader readers[2] = { { ourEnd[1], output }, { ourEnd[2], output } };
    void *     threads[2];
    for (unsigned i = 0; i < 2; ++i)
        threads[i] = ExeThreadCreate(ReaderMain, &readers[i], L"Reader");

    HANDLE   waits[2]  = { process.hProcess, cancelEvent };
    DWORD    result    = WaitForMultipleObjects(cancelEvent ? 2 : 1, waits, FALSE, INFINITE);
    bool     normalEnd = result == WAIT_OBJECT_0;
    if (result == WAIT_OBJECT_0 + 1) {
        TerminateProcess(process.hProcess, 1);
    }
    else if (!normalEnd) {
        DiagTextPrintf(output, "'%S' failed to end\n", command);
        TerminateProcess(process.hProcess, 1);
    }
    // A terminated child's pipes close with it, which ends the readers,
    // unless a process the child started holds them still: after a while
    // the readers' waits are broken off.
    for (void * thread : threads) {
        if (!normalEnd && WaitForSingleObject((HANDLE)thread, DIAG_WAIT_MS) != WAIT_OBJECT_0) {
            // Again at every step: a cancel between two reads finds none.
            do
                CancelSynchronousIo((HANDLE)thread);
            while (WaitForSingleObject((HANDLE)thread, DIAG_WAIT_STEP_MS) != WAIT_OBJECT_0);
        }
        ExeThreadJoin(thread);
    }

    DWORD exitCode = 0;
    if (normalEnd && GetExitCodeProcess(process.hProcess, &exitCode) && exitCode)
        DiagTextPrintf(output, "'%S' exit code %d\n", command, (int)exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (HANDLE & handle : ourEnd)
        CloseSafe(&handle);
}

//============================================================================
// "R": route traces, one per address, side by side
//============================================================================
struct DiagExecJob {
    wchar_t  tool[32];
    wchar_t  args[256];
    DiagText output;
};

static unsigned ExecMain (ExeThreadRec * rec) {
    DiagExecJob * job = (DiagExecJob *)rec->param;
    DiagExec(job->tool, job->args, &job->output, DiagCancelEvent());
    return 0;
}

void DiagTestRoute (DiagText * log, const char * host, const wchar_t * routeTool, const wchar_t * routeArgs) {
    ExeAddr  addrs[DIAG_MAX_ADDRS];
    unsigned count = DiagResolve(host, DIAG_PORT_WEB, addrs);
    if (!count) {
        DiagTextPrintf(log, "%s - address lookup failed\n", host);
        return;
    }

    DiagExecJob jobs[DIAG_MAX_ADDRS];
    void *      threads[DIAG_MAX_ADDRS];
    for (unsigned i = 0; i < count; ++i) {
        wchar_t address[EXE_ADDR_STRING_CHARS];
        ExeAddrToString(&addrs[i], address, arrsize(address), EXE_ADDR_FORMAT_IP);
        StrCopy(jobs[i].tool, routeTool, arrsize(jobs[i].tool));
        StrPrintf(jobs[i].args, arrsize(jobs[i].args), L"%s %s", routeArgs, address);
        DiagTextInit(&jobs[i].output);
        // A thread that cannot start is fatal in the thread layer, so there
        // is no failure of its own to write here.
        threads[i] = ExeThreadCreate(ExecMain, &jobs[i], L"Exec");
    }
    for (unsigned i = 0; i < count; ++i) {
        ExeThreadJoin(threads[i]);
        DiagTextAppend(log, jobs[i].output.text.Data(), jobs[i].output.text.Count());
        DiagTextDestroy(&jobs[i].output);
    }
}

//============================================================================
// "P": the DirectX report
//============================================================================
void DiagTestDxReport (DiagText * log) {
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    unsigned length = GetTempPathW(arrsize(folder), folder);
    if (!length || length >= arrsize(folder) || !GetTempFileNameW(folder, L"VDT", 0, path)) {
        WriteSystemFailure(log, "GetTempFileName", GetLastError());
        return;
    }

    // The temporary folder may hold spaces (a user's profile name): quoted.
    wchar_t args[MAX_PATH + 32];
    StrPrintf(args, arrsize(args), L"/whql:off /t \"%s\"", path);
    DiagExec(L"dxdiag", args, log, DiagCancelEvent());

    // Read in blocks: the report's size is the tool's to choose, and the log
    // takes only so much.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DiagTextPrintf(log, "Error %u: unable to read file %S\n", (unsigned)GetLastError(), path);
    }
    else {
        char block[DIAG_READ_BLOCK_BYTES];
        // A block is held back until the next one comes, so that the
        // report's closing NUL is left out.
        unsigned held = 0;
        DWORD    got  = 0;
        while (ReadFile(file, block + held, sizeof(block) - held, &got, nullptr) && got) {
            held += got;
            if (held == sizeof(block)) {
                DiagTextAppend(log, block, held - 1);
                block[0] = block[held - 1];
                held     = 1;
            }
        }
        if (held && !block[held - 1])
            --held;
        DiagTextAppend(log, block, held);
        CloseHandle(file);
    }
    DeleteFileW(path);
}
