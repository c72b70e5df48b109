// ExeThreadTest: tests of registered threads, the watchdog's key chord and the deadlock check.
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Log.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <atomic>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include <wchar.h>
#include <windows.h>

namespace {

// What a test thread saw of itself, and the gate that holds it.
struct Probe {
    HANDLE           entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE           release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> running { 0 };
    std::atomic<int> started { 0 };
    bool             ownHandle = false;
    void *           param     = nullptr;
    wchar_t          name[EXE_THREAD_NAME_CHARS] = {};

    ~Probe () {
        CloseHandle(entered);
        CloseHandle(release);
    }
};

unsigned HeldThread (ExeThreadRec * rec) {
    Probe * probe     = (Probe *)rec->param;
    probe->param      = rec->param;
    probe->ownHandle  = GetThreadId((HANDLE)rec->thread) == GetCurrentThreadId();
    probe->running    = ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING);
    probe->started    = ExeGetIoPerfCounter(IOPERF_THREADS_STARTED);
    wcscpy(probe->name, rec->name);
    SetEvent(probe->entered);
    WaitForSingleObject(probe->release, INFINITE);
    return 77;
}

unsigned QuickThread (ExeThreadRec * rec) {
    return 0;
}

struct Found {
    const wchar_t * name;
    int             count;
};

void CountByName (void * param, ExeThreadRec * rec) {
    Found * found = (Found *)param;
    if (!wcscmp(rec->name, found->name))
        ++found->count;
}

int RegisteredNamed (const wchar_t * name) {
    Found found = { name, 0 };
    ExeThreadRegistryLock();
    ExeThreadForEach(CountByName, &found);
    ExeThreadRegistryUnlock();
    return found.count;
}

void CountAll (void * param, ExeThreadRec *) {
    ++*(int *)param;
}

int RegisteredCount () {
    int count = 0;
    ExeThreadRegistryLock();
    ExeThreadForEach(CountAll, &count);
    ExeThreadRegistryUnlock();
    return count;
}


}

TEST(ExeThread, RegistersWhileRunningAndCountsRunningAndStarted) {
    int runningBefore = ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING);
    int startedBefore = ExeGetIoPerfCounter(IOPERF_THREADS_STARTED);

    Probe  probe;
    void * thread = ExeThreadCreate(HeldThread, &probe, L"TestHeld");
    ASSERT_TRUE(thread);
    ASSERT_EQ(WaitForSingleObject(probe.entered, 5000), WAIT_OBJECT_0);

    EXPECT_EQ(probe.param, &probe);
    EXPECT_TRUE(probe.ownHandle);
    EXPECT_STREQ(probe.name, L"TestHeld");
    EXPECT_EQ(probe.running, runningBefore + 1);
    EXPECT_EQ(probe.started, startedBefore + 1);
    EXPECT_EQ(RegisteredNamed(L"TestHeld"), 1);

    SetEvent(probe.release);
    ASSERT_EQ(WaitForSingleObject((HANDLE)thread, 5000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeThread((HANDLE)thread, &exitCode);
    EXPECT_EQ(exitCode, 77u);
    ExeThreadJoin(thread);

    EXPECT_EQ(RegisteredNamed(L"TestHeld"), 0);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING), runningBefore);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_THREADS_STARTED), startedBefore + 1);
}

TEST(ExeThread, QuickThreadsLeaveTheRegistryAndStartedKeepsGrowing) {
    int runningBefore = ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING);
    int startedBefore = ExeGetIoPerfCounter(IOPERF_THREADS_STARTED);
    for (int i = 0; i < 3; ++i)
        ExeThreadJoin(ExeThreadCreate(QuickThread, nullptr, L"TestQuick"));
    EXPECT_EQ(RegisteredNamed(L"TestQuick"), 0);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING), runningBefore);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_THREADS_STARTED), startedBefore + 3);
}

TEST(ExeThread, NamesKeepFifteenCharacters) {
    static const struct {
        const wchar_t * name;
        const wchar_t * stored;
    } s_cases[] = {
        { L"ABCDEFGHIJKLMNOPQRST", L"ABCDEFGHIJKLMNO" },   // 20 characters
        { L"ABCDEFGHIJKLMNOP",     L"ABCDEFGHIJKLMNO" },   // 16
        { L"ABCDEFGHIJKLMNO",      L"ABCDEFGHIJKLMNO" },   // 15
        { L"",                     L"" },
        { nullptr,                 L"" },
    };
    for (const auto & test : s_cases) {
        Probe  probe;
        void * thread = ExeThreadCreate(HeldThread, &probe, test.name);
        ASSERT_EQ(WaitForSingleObject(probe.entered, 5000), WAIT_OBJECT_0);
        EXPECT_STREQ(probe.name, test.stored) << (test.name ? test.name : L"(null)");
        SetEvent(probe.release);
        ExeThreadJoin(thread);
    }
}

TEST(ExeThread, RecordKeepsItsHandleWhenTheCallerClosesIts) {
    Probe probe;
    CloseHandle((HANDLE)ExeThreadCreate(HeldThread, &probe, L"TestClosed"));
    ASSERT_EQ(WaitForSingleObject(probe.entered, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(probe.ownHandle);

    // The registry's handle still names the thread for a report.
    bool named = false;
    ExeThreadRegistryLock();
    ExeThreadForEach(
        [](void * param, ExeThreadRec * rec) {
            if (!wcscmp(rec->name, L"TestClosed"))
                *(bool *)param = WaitForSingleObject((HANDLE)rec->thread, 0) == WAIT_TIMEOUT;
        },
        &named);
    ExeThreadRegistryUnlock();
    EXPECT_TRUE(named);

    SetEvent(probe.release);
    for (int i = 0; i < 5000 && RegisteredNamed(L"TestClosed"); ++i)
        Sleep(1);
    EXPECT_EQ(RegisteredNamed(L"TestClosed"), 0);
}

TEST(ExeThread, JoinWaitsForTheThread) {
    static std::atomic<bool> s_done;
    s_done = false;
    void * thread = ExeThreadCreate(
        [](ExeThreadRec *) -> unsigned {
            Sleep(20);
            s_done = true;
            return 0;
        },
        nullptr, L"TestJoin");
    ExeThreadJoin(thread);
    EXPECT_TRUE(s_done);
}

//============================================================================
// Watchdog
//============================================================================
namespace {
std::vector<int> s_keysDown;

bool FakeKeyDown (int virtualKey) {
    for (int key : s_keysDown) {
        if (key == virtualKey)
            return true;
    }
    return false;
}
}

TEST(ExeWatchdog, ChordNeedsBothLettersAndAllThreeModifiers) {
    static const struct {
        std::vector<int> keys;
        bool             held;
    } s_cases[] = {
        { { VK_CONTROL, VK_MENU, VK_SHIFT, 'W', 'D' },       true  },
        { { 'D', 'W', VK_SHIFT, VK_MENU, VK_CONTROL, 'X' },  true  },
        { { VK_MENU, VK_SHIFT, 'W', 'D' },                   false },
        { { VK_CONTROL, VK_SHIFT, 'W', 'D' },                false },
        { { VK_CONTROL, VK_MENU, 'W', 'D' },                 false },
        { { VK_CONTROL, VK_MENU, VK_SHIFT, 'D' },            false },
        { { VK_CONTROL, VK_MENU, VK_SHIFT, 'W' },            false },
        { { },                                               false },
    };
    for (size_t i = 0; i < sizeof(s_cases) / sizeof(s_cases[0]); ++i) {
        s_keysDown = s_cases[i].keys;
        EXPECT_EQ(ExeWatchdogChordHeld(FakeKeyDown), s_cases[i].held) << "case " << i;
    }
}

// The deadlock check looks at every registered thread, and the I/O threads
// that ExeInitOnce starts stay registered for the rest of the process: the
// check runs in a child, which reports what is wrong on its standard error and
// exits with 0 when all is right.
static int CheckStopReportsAThreadThatNeverEnds () {
    if (RegisteredCount() != 0) {
        fprintf(stderr, "a registered thread is running before the test\n");
        return 2;
    }
    ExeWatchdogSet(EXE_WATCHDOG_KEY_CHORD, 0);

    Probe  probe;
    void * thread = ExeThreadCreate(HeldThread, &probe, L"TestStuck");
    if (WaitForSingleObject(probe.entered, 5000) != WAIT_OBJECT_0) {
        fprintf(stderr, "the held thread did not start\n");
        return 2;
    }

    int             result = 0;
    CTestLogCapture log;
    ExeWatchdogStop(INFINITE, 30);
    if (int reports = log.Count(L"Deadlock on shutdown"); reports != 1) {
        fprintf(stderr, "%d deadlock reports for the held thread, not 1\n", reports);
        result = 2;
    }

    SetEvent(probe.release);
    ExeThreadJoin(thread);

    // Nothing left running: no report; and a stopped watchdog can be started again.
    ExeWatchdogSet(EXE_WATCHDOG_KEY_CHORD, 0);
    ExeWatchdogStop(INFINITE, 30);
    if (int reports = log.Count(L"Deadlock on shutdown"); reports != 1) {
        fprintf(stderr, "%d deadlock reports after the thread ended, not 1\n", reports);
        result = 2;
    }
    return result;
}

TEST(ExeWatchdog, StopReportsAThreadThatNeverEnds) {
    EXPECT_EXIT(_exit(CheckStopReportsAThreadThatNeverEnds()), ::testing::ExitedWithCode(0), "");
}
