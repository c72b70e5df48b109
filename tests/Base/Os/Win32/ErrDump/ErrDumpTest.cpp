// ErrDumpTest: tests of the crash reporter.
// The report text buffer, assertion, exception and thread reports in full, and the exception guard.
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"
#include "Base/Os/Win32/ErrDump/EdGuard.h"
#include "Base/Os/Win32/ErrDump/EdReport.h"
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Os/Win32/OsDataDir.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

#include "TestUtil.h"

#include <stdio.h>
#include <string>
#include <unistd.h>

namespace {

//============================================================================
// Helpers
//============================================================================
unsigned CountOf (const std::string & text, const std::string & part) {
    unsigned count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The lines of one block: from its heading to the next heading.
std::string Block (const std::string & report, const std::string & heading) {
    size_t start = report.find(heading);
    if (start == std::string::npos)
        return std::string();
    size_t end = report.find("*--> ", start + heading.size());
    return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Rows of memory around at least one of the six registers that have them
// (which ones point at readable memory depends on the moment).
bool HasRegisterRows (const std::string & block) {
    for (const char * row : { "\r\nrax", "\r\nrbx", "\r\nrcx", "\r\nrdx", "\r\nrsi", "\r\nrdi" }) {
        if (block.find(std::string(row) + "-32 ") != std::string::npos
            && block.find(std::string(row) + " +0 ") != std::string::npos)
            return true;
    }
    return false;
}

std::wstring CurrentFolder () {
    return TestCurrentFolder();
}

// One scratch folder for the whole run (the data folder can be set only
// once), with a character outside every ANSI code page in its name so that
// the report's paths are known to be wide throughout.
std::wstring ScratchFolder () {
    return CurrentFolder() + L"\\EdScratch\u4E2D\\";
}

std::wstring DumpFolder () {
    return ScratchFolder() + L"Dumps\\";
}

std::wstring LogPath () {
    return ScratchFolder() + L"Orvane.log";
}

std::wstring DumpPath () {
    return DumpFolder() + L"Crash.dmp";
}

bool FileExists (const std::wstring & path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

u64 FileSize (const std::wstring & path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return ((u64)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

// The scratch folder goes when the run ends (a death test's child ends
// without running this).
struct ScratchCleanup {
    ~ScratchCleanup () {
        if (!::testing::internal::InDeathTestChild())
            TestRemoveTree(ScratchFolder().substr(0, ScratchFolder().size() - 1));
    }
} s_scratchCleanup;

// The data folder can be set only once: every test that reaches it sets it
// first, in the parent and in each death test's child alike.
void SetFolders () {
    static bool s_set = (OsSetDataDirectory(ScratchFolder().c_str()), EdSetDumpDirectory(DumpFolder().c_str()), true);
    (void)s_set;
}

// Each test starts from no report. A death test's child runs the set-up
// again, and must not remove what the parent expects to find.
class ErrDumpReport : public ::testing::Test {
protected:
    void TearDown () override { EdSetReportModeForTest(ED_REPORT_STDERR); }

    void SetUp () override {
        SetFolders();
        EdSetReportModeForTest(ED_REPORT_FULL);
        if (::testing::internal::InDeathTestChild())
            return;
        DeleteFileW(LogPath().c_str());
        DeleteFileW(DumpPath().c_str());
        RemoveDirectoryW(DumpPath().c_str());
    }

    // Writing a minidump takes seconds under some systems; tests that do not
    // look at it block it with a folder of its name, which shows as well that
    // a dump that cannot be written costs nothing of the text report.
    static void BlockDump () { CreateDirectoryW(DumpPath().c_str(), nullptr); }
};

int * volatile s_null;
volatile int   s_value = 2;

// A frame of its own, so that the trace has a known caller to pass through.
const int FAIL_LINE = __LINE__ + 2;
__attribute__((noinline)) void FailAssertion () {
    ASSERT(s_value == 3);
}

void LogAndFail () {
    LogQueueCreate(0);  // start-up's own reader: keeps the lines for the report
    LogPrint(LOG_ERROR, "logged before the crash %d", 7);
    for (int i = 0; i < 5; ++i)
        LogPrint(LOG_PERF, "said five times");
    LogPrint(LOG_ERROR, "after the repeats");
    EdPrintText("Game Context", "MapId: 42");
    FailAssertion();
}

} // namespace

//============================================================================
// Report text buffer
//============================================================================
class EdReportText : public ::testing::Test {
protected:
    EdReport * m_report = nullptr;
    void SetUp () override {
        SetFolders();
        m_report = EdReportAlloc();
        ASSERT_TRUE(m_report);
    }
    void TearDown () override { EdReportFree(m_report); }
    std::string Text () const { return std::string(m_report->text, m_report->length); }
};

TEST_F(EdReportText, BareLineFeedBecomesSpace) {
    EdPrintf(m_report, "a\nb\r\nc%s", "\n");
    EXPECT_EQ(Text(), "a b\r\nc ");
    // A carriage return at the end of earlier text still pairs with a line
    // feed that starts the next piece.
    EdPrintf(m_report, "d\r");
    EdPrintf(m_report, "\ne");
    EXPECT_EQ(Text(), "a b\r\nc d\r\ne");
    EXPECT_EQ(m_report->text[m_report->length], 0);
}

TEST_F(EdReportText, HeadingFormat) {
    EdPrintHeading(m_report, "Stack");
    EXPECT_EQ(Text(), "*--> Stack <--*\r\n");
}

TEST_F(EdReportText, EndsAt512KiB) {
    std::string line(1000, 'x');
    std::string expected;
    for (int i = 0; i < 600; ++i) {
        EdPrintf(m_report, "%s\r\n", line.c_str());
        expected += line + "\r\n";
    }
    EXPECT_EQ(m_report->length, (u32)ED_TEXT_BYTES);
    EXPECT_TRUE(Text() == expected.substr(0, ED_TEXT_BYTES));
    EXPECT_EQ(m_report->terminator, 0);
    // Nothing more fits: formatted or raw.
    EdPrintf(m_report, "more");
    EdAppend(m_report, "raw", 3);
    EXPECT_EQ(m_report->length, (u32)ED_TEXT_BYTES);
    EXPECT_EQ(m_report->terminator, 0);
}

TEST_F(EdReportText, RawAppendIsCutToTheSpaceLeft) {
    std::string fill(ED_TEXT_BYTES - 2, 'y');
    EdAppend(m_report, fill.c_str(), (unsigned)fill.size());
    EdAppend(m_report, "abcd", 4);
    EXPECT_EQ(m_report->length, (u32)ED_TEXT_BYTES);
    EXPECT_EQ(std::string(m_report->text + ED_TEXT_BYTES - 3, 3), "yab");
    EXPECT_EQ(m_report->terminator, 0);
}

//============================================================================
// Assertion report
//============================================================================
TEST_F(ErrDumpReport, AssertionWritesTheWholeReport) {
    EXPECT_ASSERTION_DEATH(LogAndFail(), "s_value == 3");

    std::string report = TestReadFile(LogPath());
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.find("*--> Crash <--*\r\nAssertion: s_value == 3\r\n"), 0u);
    EXPECT_NE(report.find("ErrDumpTest.cpp(" + std::to_string(FAIL_LINE) + ")\r\nApp: "), std::string::npos);
    EXPECT_NE(report.find("App: Vd.exe\r\nBaseAddr: "), std::string::npos);
    EXPECT_NE(report.find("\r\nProgramId: 1\r\nBuild: 37969\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nDumpFile: Crash.dmp\r\n"), std::string::npos);

    std::string system = Block(report, "*--> System <--*");
    EXPECT_NE(system.find("Name: "), std::string::npos);
    EXPECT_NE(system.find("\r\nIpAddr: "), std::string::npos);
    EXPECT_NE(system.find("\r\nProcessors: "), std::string::npos);
    EXPECT_NE(system.find("\r\nOSVersion: "), std::string::npos);
    EXPECT_NE(system.find(" (64 bit)\r\n"), std::string::npos);

    std::string modules = Block(report, "*--> DllList <--*");
    EXPECT_NE(modules.find("ErrDumpTests.exe\r\n"), std::string::npos);
    EXPECT_NE(modules.find("ntdll.dll\r\n"), std::string::npos);

    // The failing thread: registers, code, trace and raw stack.
    std::string thread = Block(report, "*--> Thread 0x");
    for (const char * label : { "rax=", " rbx=", " rcx=", " rdx=", " rsi=", " rdi=", "r8=", " r9=", " r10=", " r11=",
                                "r12=", " r13=", " r14=", " r15=", "rip=", " rsp=", " rbp=", "cs=", " ss=", " ds=",
                                " es=", " fs=", " gs=", " efl=" })
        EXPECT_NE(thread.find(label), std::string::npos) << label;
    EXPECT_TRUE(HasRegisterRows(thread)) << thread;
    EXPECT_NE(Block(report, "*--> Code <--*").find("\r\n0"), std::string::npos);
    // At least EdAssertFailed, FailAssertion, LogAndFail and the test.
    std::string trace = Block(report, "*--> Trace <--*");
    EXPECT_GE(CountOf(trace, "\r\nPc:"), 4u) << trace;
    EXPECT_NE(trace.find(" Rt:"), std::string::npos);
    std::string stack = Block(report, "*--> Stack <--*");
    EXPECT_EQ(CountOf(stack, "\r\n0"), 1024u / 16);

    std::string logs = Block(report, "*--> Error Logs <--*");
    EXPECT_NE(logs.find("\r\n(2) logged before the crash 7\r\n"), std::string::npos) << logs;
    EXPECT_EQ(CountOf(logs, "said five times"), 1u) << logs;
    EXPECT_NE(logs.find("(1) said five times\r\n(2) after the repeats\r\n"), std::string::npos) << logs;

    EXPECT_NE(report.find("*--> Game Context <--*\r\nMapId: 42\r\n"), std::string::npos);
    EXPECT_GT(FileSize(DumpPath()), 0u);
}

TEST_F(ErrDumpReport, NoSourceFileNamesTheReporter) {
    BlockDump();
    EXPECT_ASSERTION_DEATH(EdAssertFailed("raised without a file", nullptr, 0), "raised without a file");
    std::string report = TestReadFile(LogPath());
    EXPECT_EQ(report.find("*--> Crash <--*\r\nAssertion: raised without a file\r\n"), 0u);
    EXPECT_NE(report.find("ErrDump.cpp(0)\r\n"), std::string::npos) << report.substr(0, 200);
}

// Each report is appended: a second crash leaves the first in the log.
TEST_F(ErrDumpReport, ReportsAreAppended) {
    BlockDump();
    EXPECT_ASSERTION_DEATH(FATAL("first"), "first");
    EXPECT_ASSERTION_DEATH(FATAL("second"), "second");
    std::string report = TestReadFile(LogPath());
    size_t first  = report.find("Assertion: first\r\n");
    size_t second = report.find("Assertion: second\r\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_EQ(CountOf(report, "*--> Error Logs <--*"), 2u);
}

namespace {
int ReenterOutOfMemory (const char *, const char *, const char *, int, unsigned, char *) {
    MemOutOfMemory(__FILE__, __LINE__);
}

int ReenterAssertion (const char *, const char *, const char *, int, unsigned, char *) {
    FATAL("inside the report");
}
}

// The heap failing again while the report is being shown, or an assertion
// inside the report path, ends the process at once instead of reporting
// without end; the report written so far is kept.
TEST_F(ErrDumpReport, ReenteredReportEndsTheProcess) {
    BlockDump();
    EXPECT_ASSERTION_DEATH({
        EdSetCrashDialog(ReenterOutOfMemory);
        MemOutOfMemory(__FILE__, __LINE__);
    }, "Out of memory");
    EXPECT_EQ(CountOf(TestReadFile(LogPath()), "*--> Crash <--*"), 1u);

    EXPECT_ASSERTION_DEATH({
        EdSetCrashDialog(ReenterAssertion);
        FATAL("outer");
    }, "inside the report");
    EXPECT_EQ(CountOf(TestReadFile(LogPath()), "*--> Crash <--*"), 2u);
}

namespace {
int DialogProbe (const char * caption, const char * kind, const char * file, int line, unsigned textSize, char * text) {
    fprintf(stderr, "dialog %s/%s/%d/%u/%.15s\n", caption, kind, line, textSize, text);
    fflush(stderr);
    return 0;
}
}

TEST_F(ErrDumpReport, CrashDialogHookGetsTheReport) {
    BlockDump();
    EXPECT_EXIT({
        EdSetCrashDialog(DialogProbe);
        FATAL("for the dialog");
    }, ::testing::ExitedWithCode(1),
       TestRegexEscape("dialog ErrDumpTests.exe/Assertion/") + "\\d+" + TestRegexEscape("/524288/*--> Crash <--*"));
}

// What test executables use: the first lines, nothing saved.
TEST(ErrDumpQuick, StandardErrorModeSavesNothing) {
    SetFolders();
    if (!::testing::internal::InDeathTestChild())
        DeleteFileW(LogPath().c_str());
    EXPECT_EXIT(FATAL("quick"), ::testing::ExitedWithCode(1), TestRegexEscape("*--> Crash <--*"));
    EXPECT_ASSERTION_DEATH(FATAL("quick"), "quick");
    EXPECT_FALSE(FileExists(LogPath()));
}

//============================================================================
// Exception report
//============================================================================
namespace {
bool IsAccessViolationExit (int code) {
    return (DWORD)code == EXCEPTION_ACCESS_VIOLATION;
}

void ReadNull () {
    volatile int value = *s_null;
    (void)value;
}
}

TEST_F(ErrDumpReport, AccessViolationIsReported) {
    EXPECT_EXIT(ReadNull(), IsAccessViolationExit, "Exception: c0000005");
    std::string report = TestReadFile(LogPath());
    EXPECT_EQ(report.find("*--> Crash <--*\r\nException: c0000005 \r\n"
                          "Memory at address 0000000000000000 could not be read\r\n"), 0u)
        << report.substr(0, 200);
    EXPECT_NE(report.find("*--> Thread 0x"), std::string::npos);
    EXPECT_GE(CountOf(Block(report, "*--> Trace <--*"), "\r\nPc:"), 2u);
    EXPECT_NE(report.find("*--> Error Logs <--*"), std::string::npos);
    EXPECT_GT(FileSize(DumpPath()), 0u);
}

namespace {
bool GuardSectionText (char * text, unsigned chars) {
    StrCopyA(text, "MapId: 9", chars);
    return true;
}

// A reported guard, as the event engine runs each turn under one.
void ReadNullThroughGuard () {
    static const EdSection s_section = { "Game Context", GuardSectionText };
    EdGuardCallReported([](void *) { ReadNull(); }, nullptr, &s_section);
}
}

TEST_F(ErrDumpReport, ExceptionPassedOnIsReportedOnceWithTheGuardsSection) {
    BlockDump();
    EXPECT_EXIT(ReadNullThroughGuard(), IsAccessViolationExit, "Exception: c0000005");
    std::string report = TestReadFile(LogPath());
    EXPECT_EQ(CountOf(report, "Exception: c0000005"), 1u);
    EXPECT_NE(report.find("*--> Game Context <--*\r\nMapId: 9\r\n"), std::string::npos);
}

TEST_F(ErrDumpReport, WriteFaultSaysWritten) {
    BlockDump();
    EXPECT_EXIT(*s_null = 1, IsAccessViolationExit, "Exception: c0000005");
    EXPECT_NE(TestReadFile(LogPath()).find("could not be written\r\n"), std::string::npos);
}

namespace {
__attribute__((noinline)) int Recurse (int depth) {
    volatile char frame[4096];
    frame[0] = (char)depth;
    return s_value ? Recurse(depth + 1) + frame[0] : 0;
}

// The overflow on a thread of its own: the frames below it are the thread's
// start alone, not the test framework's, whose handlers the exception's
// dispatch would visit on the stack that has run out.
void OverflowOnThread () {
    HANDLE thread = CreateThread(nullptr, 0, [] (void *) -> DWORD { return (DWORD)Recurse(0); }, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
}

bool IsStackOverflowExit (int code) {
    return (DWORD)code == EXCEPTION_STACK_OVERFLOW;
}
}

// The overflowed stack has no room for a report: it is written on another.
TEST_F(ErrDumpReport, StackOverflowIsReported) {
    BlockDump();
    EXPECT_EXIT(OverflowOnThread(), IsStackOverflowExit, "Exception: c00000fd");
    std::string report = TestReadFile(LogPath());
    EXPECT_EQ(report.find("*--> Crash <--*\r\nException: c00000fd \r\n"), 0u) << report.substr(0, 200);
    std::string thread = Block(report, "*--> Thread 0x");
    EXPECT_NE(thread.find("rip="), std::string::npos);
    EXPECT_FALSE(HasRegisterRows(thread));
    EXPECT_GE(CountOf(Block(report, "*--> Trace <--*"), "\r\nPc:"), 1u);
    EXPECT_NE(report.find("*--> Error Logs <--*"), std::string::npos);
}

TEST_F(ErrDumpReport, BreakpointIsSteppedOverWithoutReport) {
    EXPECT_EXIT({
        __asm__ volatile ("int3");
        _exit(7);
    }, ::testing::ExitedWithCode(7), "");
    EXPECT_FALSE(FileExists(LogPath()));
}

//============================================================================
// Thread report
//============================================================================
namespace {
struct Blocked {
    HANDLE entered;
    HANDLE release;
};

// Signals and blocks in one call, so that the report never catches the thread
// between the two (as it could on a loaded machine, with SetEvent and a wait
// apart). The frame is deeper than the report's kilobyte of stack, so that
// kilobyte is all stack wherever in the wait the report finds the thread.
__attribute__((noinline)) void BlockedWait (Blocked * blocked) {
    volatile char depth[2048];
    depth[0] = 0;
    SignalObjectAndWait(blocked->entered, blocked->release, INFINITE, FALSE);
    depth[sizeof(depth) - 1] = depth[0];
}

unsigned BlockedThread (ExeThreadRec * rec) {
    BlockedWait((Blocked *)rec->param);
    return 0;
}

unsigned ReporterThread (ExeThreadRec *) {
    ExeThreadRegistryLock();
    EdReportThreads();
    ExeThreadRegistryUnlock();
    return 0;
}
}

TEST_F(ErrDumpReport, ThreadReportShowsBlockedThreadsAndGoesOn) {
    BlockDump();
    Blocked blocked = { CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    void *  thread  = ExeThreadCreate(BlockedThread, &blocked, L"EdBlocked");
    ASSERT_EQ(WaitForSingleObject(blocked.entered, 5000), WAIT_OBJECT_0);

    // Reported from a registered thread, which leaves itself out.
    ExeThreadJoin(ExeThreadCreate(ReporterThread, nullptr, L"EdReporter"));

    std::string report = TestReadFile(LogPath());
    EXPECT_EQ(report.find("*--> Crash <--*\r\nCheck Deadlock\r\nApp: "), 0u) << report.substr(0, 200);
    EXPECT_NE(report.find("*--> DllList <--*"), std::string::npos);
    EXPECT_EQ(report.find("EdReporterThread"), std::string::npos);
    char heading[64];
    snprintf(heading, sizeof(heading), "*--> EdBlockedThread %#x <--*\r\nrax=", (unsigned)GetThreadId((HANDLE)thread));
    size_t at = report.find(heading);
    ASSERT_NE(at, std::string::npos) << report;
    std::string block = report.substr(at);
    EXPECT_TRUE(HasRegisterRows(block));
    // The thread waits inside the system: its trace passes through the wait
    // and back to the thread procedure.
    EXPECT_GE(CountOf(Block(block, "*--> Trace <--*"), "\r\nPc:"), 3u) << Block(block, "*--> Trace <--*");
    EXPECT_EQ(CountOf(Block(block, "*--> Stack <--*"), "\r\n0"), 1024u / 16);

    // The thread runs on.
    SetEvent(blocked.release);
    EXPECT_EQ(WaitForSingleObject((HANDLE)thread, 5000), WAIT_OBJECT_0);
    ExeThreadJoin(thread);
    CloseHandle(blocked.entered);
    CloseHandle(blocked.release);
}

namespace {
struct HeapHolder {
    HANDLE grab;
    HANDLE holding;
    HANDLE ready;
    HANDLE go;
    HANDLE reported;
};

// Takes the process heap's lock, as a thread busy allocating does, and holds
// it until it notices that it has been suspended and resumed (a gap of a
// millisecond in the clock while it spins), or for two seconds of its own
// running: a thread left suspended never lets go. A loaded machine can take
// the processor from it before the report suspends it, which looks the
// same: it then lets go early, but stays alive, holding nothing, until the
// report is written, so that the report always finds it.
unsigned HeapHolderThread (ExeThreadRec * rec) {
    HeapHolder * holder = (HeapHolder *)rec->param;
    HANDLE       heap   = GetProcessHeap();
    WaitForSingleObject(holder->grab, INFINITE);
    HeapLock(heap);
    SetEvent(holder->holding);
    LARGE_INTEGER frequency, start, last, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    last = start;
    for (;;) {
        QueryPerformanceCounter(&now);
        bool resumed = now.QuadPart - last.QuadPart > frequency.QuadPart / 1000;
        if (resumed || now.QuadPart - start.QuadPart > frequency.QuadPart * 2)
            break;
        last = now;
        YieldProcessor();
    }
    HeapUnlock(heap);
    WaitForSingleObject(holder->reported, INFINITE);
    return 0;
}

unsigned ReportWhenToldThread (ExeThreadRec * rec) {
    SetEvent(((HeapHolder *)rec->param)->ready);
    WaitForSingleObject(((HeapHolder *)rec->param)->go, INFINITE);
    return ReporterThread(rec);
}
}

// A reported thread that holds the heap's lock when it is suspended: the
// report must not need the heap until it has resumed the thread.
TEST_F(ErrDumpReport, ThreadReportWithTheHeapHeld) {
    BlockDump();
    HeapHolder holder = { CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr),
                          CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr),
                          CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    void * thread   = ExeThreadCreate(HeapHolderThread, &holder, L"EdHeapHolder");
    void * reporter = ExeThreadCreate(ReportWhenToldThread, &holder, L"EdReporter");
    // A starting thread allocates: the reporter must be past its start.
    WaitForSingleObject(holder.ready, INFINITE);

    // From here until the holder lets go, this thread touches no heap.
    SetEvent(holder.grab);
    WaitForSingleObject(holder.holding, INFINITE);
    SetEvent(holder.go);
    DWORD waited = WaitForSingleObject((HANDLE)reporter, 30000);
    if (waited != WAIT_OBJECT_0)
        ResumeThread((HANDLE)thread);   // the report left it suspended: let it go
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the report waited for the heap held by a thread it had suspended";

    ExeThreadJoin(reporter);
    SetEvent(holder.reported);
    ExeThreadJoin(thread);
    CloseHandle(holder.grab);
    CloseHandle(holder.holding);
    CloseHandle(holder.ready);
    CloseHandle(holder.go);
    CloseHandle(holder.reported);

    std::string report = TestReadFile(LogPath());
    size_t      at     = report.find("*--> EdHeapHolderThread 0x");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GE(CountOf(Block(report.substr(at), "*--> Trace <--*"), "\r\nPc:"), 2u);
}

//============================================================================
// Folders
//============================================================================
TEST_F(ErrDumpReport, DataFolderIsSetOnce) {
    wchar_t folder[MAX_PATH];
    OsGetDataDirectory(arrsize(folder), folder);
    EXPECT_EQ(std::wstring(folder), ScratchFolder());
    OsSetDataDirectory(L"C:\\elsewhere");
    OsGetDataDirectory(arrsize(folder), folder);
    EXPECT_EQ(std::wstring(folder), ScratchFolder());
    EXPECT_NE(GetFileAttributesW(DumpFolder().c_str()), INVALID_FILE_ATTRIBUTES);
}

// Without the fixture: each child sets its folders first.
TEST(ErrDumpFolders, UnsetDataFolderIsTheProgramFolder) {
    EXPECT_EXIT({
        wchar_t data[MAX_PATH];
        wchar_t program[MAX_PATH];
        OsGetDataDirectory(arrsize(data), data);
        PathGetProgramDirectory(program, arrsize(program));
        _exit(data[0] && !wcscmp(data, program) ? 0 : 2);
    }, ::testing::ExitedWithCode(0), "");
}

TEST(ErrDumpFolders, RelativeDumpFolderIsUnderTheProgram) {
    wchar_t program[MAX_PATH];
    PathGetProgramDirectory(program, arrsize(program));
    std::wstring folder = std::wstring(program) + L"EdRelativeDumps";
    TestRemoveTree(folder);
    EXPECT_EXIT({
        EdSetDumpDirectory(L"EdRelativeDumps");
        wchar_t path[MAX_PATH];
        EdGetDumpPath(path, arrsize(path));
        _exit(std::wstring(path) == folder + L"\\Crash.dmp" ? 0 : 2);
    }, ::testing::ExitedWithCode(0), "");
    EXPECT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    TestRemoveTree(folder);
}

//============================================================================
// Exception guard
//============================================================================
namespace {
__attribute__((noinline)) void Fault () {
    *s_null = 1;
}

struct Probe {
    int * counter;
    ~Probe () { ++*counter; }
};

void FaultBelowFrames (void * param) {
    Probe probe = { (int *)param };
    Fault();
    ++*(int *)param;
}

void Clean (void * param) {
    ++*(int *)param;
}

long Execute (_EXCEPTION_POINTERS * pointers, void * param) {
    if (param)
        *(DWORD *)param = pointers->ExceptionRecord->ExceptionCode;
    return EXCEPTION_EXECUTE_HANDLER;
}

long Search (_EXCEPTION_POINTERS *, void * param) {
    ++*(int *)param;
    return EXCEPTION_CONTINUE_SEARCH;
}

long StepOverBreakpoint (_EXCEPTION_POINTERS * pointers, void *) {
    if (pointers->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT)
        return EXCEPTION_CONTINUE_SEARCH;
    pointers->ContextRecord->Rip += 1;
    return EXCEPTION_CONTINUE_EXECUTION;
}

void Breakpoint (void * param) {
    __asm__ volatile ("int3");
    *(int *)param = 5;
}

struct Nested {
    EdGuardFilter filter;
    int           filterCalls;
    bool          innerResult;
    int           unused;
};

void GuardInside (void * param) {
    Nested * nested = (Nested *)param;
    nested->innerResult = EdGuardCall(FaultBelowFrames, &nested->unused, nested->filter, &nested->filterCalls);
}
}

TEST(EdGuard, CleanCallReturnsTrue) {
    int calls = 0;
    EXPECT_TRUE(EdGuardCall(Clean, &calls, Execute, nullptr));
    EXPECT_EQ(calls, 1);
}

TEST(EdGuard, AccessViolationIsCaught) {
    DWORD code    = 0;
    int   counter = 0;
    EXPECT_FALSE(EdGuardCall(FaultBelowFrames, &counter, Execute, &code));
    EXPECT_EQ(code, (DWORD)EXCEPTION_ACCESS_VIOLATION);
    // Like an SEH handler in C++ built without asynchronous exceptions, the
    // frames in between are left without running their code or destructors.
    EXPECT_EQ(counter, 0);
    // The guard is usable again afterwards.
    EXPECT_FALSE(EdGuardCall(FaultBelowFrames, &counter, Execute, nullptr));
    EXPECT_TRUE(EdGuardCall(Clean, &counter, Execute, nullptr));
}

TEST(EdGuard, NestedGuards) {
    // The inner filter passes the exception on: the outer guard takes it.
    Nested nested = { Search, 0, true, 0 };
    DWORD  code   = 0;
    EXPECT_FALSE(EdGuardCall(GuardInside, &nested, Execute, &code));
    EXPECT_EQ(nested.filterCalls, 1);
    EXPECT_EQ(code, (DWORD)EXCEPTION_ACCESS_VIOLATION);

    // The inner guard takes it: the outer call ends normally, its filter unasked.
    nested = { Execute, 0, true, 0 };
    code   = 0;
    EXPECT_TRUE(EdGuardCall(GuardInside, &nested, Execute, &code));
    EXPECT_FALSE(nested.innerResult);
    EXPECT_EQ(code, 0u);
}

TEST(EdGuard, ContinueExecutionResumesAtTheFault) {
    int after = 0;
    EXPECT_TRUE(EdGuardCall(Breakpoint, &after, StepOverBreakpoint, nullptr));
    EXPECT_EQ(after, 5);
}

TEST(EdGuard, ReportFilterStepsOverBreakpointsUnlessTheyEndCode) {
    struct Case {
        u8   code[2];
        bool readable;
        long result;
    };
    const Case cases[] = {
        { { 0xCC, 0x90 }, true, EXCEPTION_CONTINUE_EXECUTION },
        { { 0xCD, 0x03 }, true, EXCEPTION_CONTINUE_EXECUTION },
        { { 0x00, 0x00 }, false, EXCEPTION_CONTINUE_EXECUTION },
        // int3 before a return, and int3 padding: real faults, passed on.
        { { 0xCC, 0xC3 }, true, EXCEPTION_CONTINUE_SEARCH },
        { { 0xCC, 0xCC }, true, EXCEPTION_CONTINUE_SEARCH },
    };
    for (const Case & c : cases) {
        u8               code[2] = { c.code[0], c.code[1] };
        EXCEPTION_RECORD record  = {};
        record.ExceptionCode     = EXCEPTION_BREAKPOINT;
        record.ExceptionAddress  = c.readable ? (void *)code : (void *)8;
        CONTEXT context          = {};
        context.Rip              = (DWORD64)record.ExceptionAddress;
        EXCEPTION_POINTERS pointers = { &record, &context };
        EXPECT_EQ(EdGuardReportFilter(&pointers, nullptr), c.result) << (int)c.code[0] << " " << (int)c.code[1];
        if (c.result == EXCEPTION_CONTINUE_EXECUTION) {
            EXPECT_EQ(context.Rip, (DWORD64)record.ExceptionAddress + 1);
        }
    }
}

namespace {
bool s_sectionAsked;

bool AskedSectionText (char * text, unsigned chars) {
    StrCopyA(text, "MapId: 9", chars);
    s_sectionAsked = true;
    return true;
}

const EdSection s_askedSection = { "Game Context", AskedSectionText };
}

TEST(EdGuard, ReportFilterAddsTheSectionAndPassesOtherExceptionsOn) {
    EXPECT_EXIT(
        {
            EXCEPTION_RECORD record = {};
            record.ExceptionCode    = EXCEPTION_ACCESS_VIOLATION;
            CONTEXT context         = {};
            EXCEPTION_POINTERS pointers;
            pointers.ExceptionRecord = &record;
            pointers.ContextRecord   = &context;
            long result = EdGuardReportFilter(&pointers, (void *)&s_askedSection);
            _exit(result == EXCEPTION_CONTINUE_SEARCH && s_sectionAsked ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "Exception: c0000005");
}

