// DiagTests: the diagnostic tool's test table, its "Diag" thread and the log it saves.
#include "Net/DiagLib/DiagInt.h"
#include "Net/DiagLib/DiagLibForTest.h"
#include "Net/DiagLib/Diag.h"

#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

#include <stdarg.h>

enum DiagKind {
    DIAG_KIND_COMMAND,      // a system tool run once
    DIAG_KIND_ADDRESS,      // "A": the external address from a web service
    DIAG_KIND_CONNECT,      // "T": connects to the service hosts
    DIAG_KIND_ROUTE,        // "R": route traces to the route-test host
    DIAG_KIND_DXREPORT,     // "P": the DirectX report
};

#define DIAG_MAX_HOSTS 4

struct DiagTest {
    const char *    title;
    DiagKind        kind;
    const wchar_t * tool;
    const wchar_t * args;
    unsigned        hostCount;              // 0: the test runs once, with no host
    unsigned        hosts[DIAG_MAX_HOSTS];  // product endpoints
};

static const DiagTest s_tests[DIAG_TESTS] = {
    { "Gathering adapter settings", DIAG_KIND_COMMAND, L"ipconfig", L"/all", 0, {} },
    { "Detecting network connections", DIAG_KIND_COMMAND, L"netstat", L"-n", 0, {} },
    { "Discovering external address", DIAG_KIND_ADDRESS, nullptr, nullptr, 1,
      { PRODUCT_ENDPOINT_DIAG_ADDRESS } },
    { "Checking server connectivity", DIAG_KIND_CONNECT, nullptr, nullptr, 4,
      { PRODUCT_ENDPOINT_DIAG_SERVER, PRODUCT_ENDPOINT_DIAG_FILE_SERVER, PRODUCT_ENDPOINT_DIAG_AUTH_SERVER,
        PRODUCT_ENDPOINT_DIAG_PORTAL } },
    { "Tracing network paths", DIAG_KIND_ROUTE, nullptr, nullptr, 1,
      { PRODUCT_ENDPOINT_DIAG_ROUTE } },
    { "Running DirectX diagnostic", DIAG_KIND_DXREPORT, nullptr, nullptr, 0, {} },
};

// The route command of each version class: a tool and its arguments.
static const struct {
    const wchar_t * tool;
    const wchar_t * args;
} s_routeCommands[] = {
    { L"tracert",  L"-w 500" },
    { L"tracert",  L"-w 500" },
    { L"pathping", L"-w 500 -q 3" },
    { L"pathping", L"-w 500 -q 3 -4" },
};

struct DiagState {
    volatile LONG cancel;
    HANDLE        cancelEvent;
    HANDLE        doneEvent;
    HANDLE        thread;
    HWND          window;
    wchar_t       logPath[MAX_PATH];
};
static DiagState    s_state;

//============================================================================
// The log text
//============================================================================
void DiagTextInit (DiagText * out) {
    InitializeCriticalSection(&out->lock);
    out->full = false;
    out->text.SetChunk(DIAG_LOG_GROW_BYTES);
    out->text.Resize(DIAG_LOG_RESERVE_BYTES, 0);
}

void DiagTextDestroy (DiagText * out) {
    out->text.Free();
    DeleteCriticalSection(&out->lock);
}

// Under the text's lock: true when the text can take that many more bytes
// within the limit.
static bool HasRoom (DiagText * out, unsigned bytes, unsigned limit) {
    if (out->text.Count() <= limit && bytes <= limit - out->text.Count())
        return true;
    if (!out->full)
        LogPrint(LOG_ERROR, "Diag: the log reached %u bytes; later output is dropped", out->text.Count());
    out->full = true;
    return false;
}

void DiagTextAppend (DiagText * out, const char * data, unsigned bytes) {
    if (!bytes)
        return;
    EnterCriticalSection(&out->lock);
    if (HasRoom(out, bytes, DIAG_LOG_MAX_BYTES))
        out->text.Append(data, bytes);
    LeaveCriticalSection(&out->lock);
}

void DiagTextPrintf (DiagText * out, const char * format, ...) {
    va_list args;
    va_start(args, format);
    EnterCriticalSection(&out->lock);
    // The tool's own lines have room of their own beyond the tools' output,
    // so that a full log still ends as a log does. A line is short, or holds
    // at most an answer's worth of outside text (a web page's body).
    if (HasRoom(out, DIAG_ANSWER_MAX_BYTES + 1024, DIAG_LOG_MAX_BYTES + DIAG_LOG_SPARE_BYTES)) {
        // Formatting leaves a terminator behind the text; the log holds none of its own.
        StrAppendfVA(&out->text, format, args);
        if (out->text.Count() && !*out->text.Top())
            out->text.Trim(out->text.Count() - 1);
    }
    LeaveCriticalSection(&out->lock);
    va_end(args);
}

void DiagTextToFileForm (const char * data, unsigned bytes, TArray<char> * saved) {
    saved->Clear();
    for (unsigned i = 0; i < bytes; ++i) {
        // Tools write their own line ends and sometimes NULs (a wide report
        // read as bytes); the saved log has one form only.
        char c = data[i];
        if (!c || c == '\r')
            continue;
        if (c == '\n')
            saved->Add('\r');
        saved->Add(c);
    }
}

//============================================================================
// Tool state
//============================================================================
bool DiagCancelled () {
    return InterlockedCompareExchange(&s_state.cancel, 0, 0) != 0;
}

HANDLE DiagCancelEvent () {
    return s_state.cancelEvent;
}

HANDLE DiagDoneEvent () {
    return s_state.doneEvent;
}

void DiagTestsCancel () {
    InterlockedExchange(&s_state.cancel, 1);
    if (s_state.cancelEvent)
        SetEvent(s_state.cancelEvent);
}

unsigned DiagVersionClass (unsigned platformId, unsigned major, unsigned minor) {
    if (platformId == VER_PLATFORM_WIN32_WINDOWS)
        return 0;
    if (platformId == VER_PLATFORM_WIN32_NT && major < 6) {
        if (major < 5)
            return 1;
        return minor ? 3 : 2;
    }
    return 3;
}

typedef LONG (WINAPI * FDiagRtlGetVersion)(OSVERSIONINFOEXW *);

// The kernel's own answer: GetVersionEx reports an older system to programs
// without a compatibility manifest.
static void GetWindowsVersion (OSVERSIONINFOEXW * version) {
    ZeroMemory(version, sizeof(*version));
    version->dwOSVersionInfoSize = sizeof(*version);
    HMODULE ntdll = GetModuleHandleW(L"ntdll");
    FDiagRtlGetVersion rtlGetVersion =
        ntdll ? (FDiagRtlGetVersion)(void *)GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
    if (rtlGetVersion && rtlGetVersion(version) == 0)
        return;
    ZeroMemory(version, sizeof(*version));
    version->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!GetVersionExW((OSVERSIONINFOW *)version))
        ZeroMemory(version, sizeof(*version));
}

static void Post (UINT message, WPARAM wParam, LPARAM lParam) {
    if (s_state.window)
        PostMessageW(s_state.window, message, wParam, lParam);
}

static void WriteBanner (DiagText * log, const char * title) {
    char line[79];
    memset(line, '=', 78);
    line[78] = 0;
    DiagTextPrintf(log, "\n%s\n= %s\n%s\n", line, title, line);
}

static void RunTest (DiagText * log, const DiagTest & test, unsigned versionClass) {
    // A test of no host runs once.
    unsigned runs = test.hostCount ? test.hostCount : 1;
    ASSERT(runs <= DIAG_MAX_HOSTS);
    for (unsigned i = 0; i < runs && !DiagCancelled(); ++i) {
        const char * host = test.hostCount ? ProductGetEndpoint(test.hosts[i]) : "";
        switch (test.kind) {
            case DIAG_KIND_COMMAND:
                DiagExec(test.tool, test.args, log, DiagCancelEvent());
                break;
            case DIAG_KIND_ADDRESS:
                DiagTestAddress(log, host);
                break;
            case DIAG_KIND_CONNECT:
                DiagTestConnect(log, host);
                break;
            case DIAG_KIND_ROUTE:
                ASSERT(versionClass < arrsize(s_routeCommands));
                DiagTestRoute(log, host, s_routeCommands[versionClass].tool, s_routeCommands[versionClass].args);
                break;
            case DIAG_KIND_DXREPORT:
                DiagTestDxReport(log);
                break;
            DEFAULT_FATAL(test.kind);
        }
    }
}

static void SaveLog (const DiagText & log, const wchar_t * path) {
    TArray<char> saved(DIAG_LOG_GROW_BYTES);
    DiagTextToFileForm(log.text.Data(), log.text.Count(), &saved);
    unsigned error = 0;
    HFile    file  = FileOpen(path, FILE_OPEN_WRITE, &error);
    if (!file) {
        LogPrint(LOG_ERROR, "Diag: unable to create %S (error %u)", path, error);
        return;
    }
    if (!FileWrite(file, saved.Data(), saved.Count()))
        LogPrint(LOG_ERROR, "Diag: unable to write %S", path);
    HandleClose(file);
}

// The "Diag" thread's work: the whole series, then the log.
static void RunSeries (const wchar_t * logPath) {
    DiagText log;
    DiagTextInit(&log);

    OSVERSIONINFOEXW version;
    GetWindowsVersion(&version);
    DiagTextPrintf(&log, "Orvane diagnostic utility [%u]\n\n", PRODUCT_REPORT_BUILD);
    DiagTextPrintf(&log, "Windows version: %u.%u\nBuild %u\n%S\n\n", (unsigned)version.dwMajorVersion,
                   (unsigned)version.dwMinorVersion, (unsigned)version.dwBuildNumber, version.szCSDVersion);
    unsigned versionClass =
        DiagVersionClass(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion);

    for (unsigned test = 0; test < DIAG_TESTS && !DiagCancelled(); ++test) {
        Post(DIAG_MSG_TEST, test, 0);
        WriteBanner(&log, s_tests[test].title);
        DWORD start = GetTickCount();
        RunTest(&log, s_tests[test], versionClass);
        DiagTextPrintf(&log, "Completed in %3.2f seconds\n\n", (double)(GetTickCount() - start) / 1000.0);
        Post(DIAG_MSG_TEST, test, 1);
    }

    bool cancelled = DiagCancelled();
    WriteBanner(&log, "Result");
    DiagTextPrintf(&log, "Test %s\n<EOF>\n", cancelled ? "canceled" : "complete");
    SaveLog(log, logPath);
    DiagTextDestroy(&log);

    if (cancelled)
        Post(DIAG_MSG_CANCELLED, 0, 0);
    else
        Post(DIAG_MSG_STATE, DIAG_STATE_FINISHED, 0);
}

static unsigned DiagThreadMain (ExeThreadRec *) {
    RunSeries(s_state.logPath);
    return 0;
}

//============================================================================
// Starting and stopping
//============================================================================
void DiagStateOpen () {
    InterlockedExchange(&s_state.cancel, 0);
    s_state.cancelEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!s_state.cancelEvent)
        FATAL("s_cancelEvent");
    s_state.doneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!s_state.doneEvent)
        FATAL("s_testEvent");
}

void DiagStateClose () {
    if (s_state.cancelEvent)
        CloseHandle(s_state.cancelEvent);
    s_state.cancelEvent = nullptr;
    if (s_state.doneEvent)
        CloseHandle(s_state.doneEvent);
    s_state.doneEvent = nullptr;
}

void DiagTestsStart (HWND window, const wchar_t * logPath) {
    ASSERT(!s_state.thread);
    ASSERT(logPath);
    DiagStateOpen();
    s_state.window = window;
    StrCopy(s_state.logPath, logPath, arrsize(s_state.logPath));
    s_state.thread = ExeThreadCreate(DiagThreadMain, nullptr, L"Diag");
}

void DiagTestsStop () {
    DiagTestsCancel();
    if (s_state.thread) {
        ExeThreadJoin(s_state.thread);
        s_state.thread = nullptr;
    }
    s_state.window = nullptr;
    DiagStateClose();
}

//============================================================================
// Test seams
//============================================================================
void DiagRunTestsForTest (const wchar_t * logPath) {
    ASSERT(!s_state.thread);
    DiagStateOpen();
    s_state.window = nullptr;
    RunSeries(logPath);
    DiagStateClose();
}

const char * DiagGetTestTitle (unsigned test) {
    ASSERT(test < DIAG_TESTS);
    return s_tests[test].title;
}
