// OsInstanceTest: tests of the single-instance rule between real processes.
// This test executable is started again as the first and the second copy.
#include "Base/Os/Win32/OsInstanceInt.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/Win32ForTest.h"
#include "Base/Rtl/Log.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>
#include <wchar.h>

namespace {

// The environment of a started copy: its role and the title it uses.
#define ROLE_VARIABLE  "OS_INSTANCE_TEST_ROLE"
#define TITLE_VARIABLE "OS_INSTANCE_TEST_TITLE"

// Exit codes of the second copy: base + 2 * result + error.
#define SECOND_EXIT_BASE 40

std::string ReadyEventName (const std::string & title) {
    return "OsInstanceTest-Ready-" + title;
}

std::string EndEventName (const std::string & title) {
    return "OsInstanceTest-End-" + title;
}

std::string UniqueTitle (const char * what) {
    static unsigned s_serial;
    char            title[128];
    snprintf(title, sizeof(title), "Valdren Test %s %lu-%u", what, GetCurrentProcessId(), ++s_serial);
    return title;
}

class HiddenWindow : public OsWindow {
public:
    void OnIdle () override {}
    void OnInput (const OsInputRecord &) override {}
    void OnPaint (u8 *, int, int) override {}
};

// A first copy: takes the mutex, optionally shows itself through a window
// of this system, tells the test it is ready and stays until told to end
// (or killed).
[[noreturn]] void RunFirst (const std::string & title, bool withWindow) {
    unsigned error  = 0;
    unsigned result = OsInstanceAcquire(title.c_str(), &error);
    if (result || error)
        ExitProcess(2);
    HANDLE       ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ReadyEventName(title).c_str());
    HANDLE       end   = OpenEventA(SYNCHRONIZE, FALSE, EndEventName(title).c_str());
    HiddenWindow window;
    if (!ready || !end)
        ExitProcess(3);
    if (withWindow) {
        OsWindowSetHiddenForTest(true);
        if (!OsWindowCreate(&window, title.c_str(), 100, 50, false))
            ExitProcess(4);
    }
    SetEvent(ready);
    for (int step = 0; step < 400; ++step) {
        if (MsgWaitForMultipleObjects(1, &end, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0)
            break;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    // Ends without releasing: the system marks the mutex abandoned.
    ExitProcess(0);
}

[[noreturn]] void RunSecond (const std::string & title) {
    unsigned error  = 0;
    unsigned result = OsInstanceAcquire(title.c_str(), &error);
    ExitProcess(SECOND_EXIT_BASE + 2 * result + error);
}

// The entry of a started copy; skipped in a normal run.
TEST(OsInstanceTest, StartedCopy) {
    const char * role  = getenv(ROLE_VARIABLE);
    const char * title = getenv(TITLE_VARIABLE);
    if (!role || !title || !*role)
        GTEST_SKIP() << "only runs as a started copy";
    if (!strcmp(role, "first-window"))
        RunFirst(title, true);
    if (!strcmp(role, "first-bare"))
        RunFirst(title, false);
    if (!strcmp(role, "second"))
        RunSecond(title);
    ExitProcess(5);
}

class Copy {
public:
    Copy (const char * role, const std::string & title) {
        wchar_t program[MAX_PATH];
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=OsInstanceTest.StartedCopy";

        SECURITY_ATTRIBUTES inherit = { sizeof(inherit), nullptr, TRUE };
        m_null = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
        STARTUPINFOW startup = {};
        startup.cb           = sizeof(startup);
        startup.dwFlags      = STARTF_USESTDHANDLES;
        startup.hStdInput    = nullptr;
        startup.hStdOutput   = m_null;
        startup.hStdError    = m_null;

        SetEnvironmentVariableA(ROLE_VARIABLE, role);
        SetEnvironmentVariableA(TITLE_VARIABLE, title.c_str());
        PROCESS_INFORMATION info = {};
        m_started = CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                   &info) != 0;
        SetEnvironmentVariableA(ROLE_VARIABLE, nullptr);
        SetEnvironmentVariableA(TITLE_VARIABLE, nullptr);
        if (m_started) {
            CloseHandle(info.hThread);
            m_process = info.hProcess;
        }
    }
    ~Copy () {
        if (m_process) {
            if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_process, 99);
            CloseHandle(m_process);
        }
        if (m_null && m_null != INVALID_HANDLE_VALUE)
            CloseHandle(m_null);
    }

    bool Started () const { return m_started; }
    HANDLE Process () const { return m_process; }

    // The exit code, or -1 when it did not end in time.
    int Wait (unsigned ms) {
        if (WaitForSingleObject(m_process, ms) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        return (int)code;
    }

private:
    bool   m_started = false;
    HANDLE m_process = nullptr;
    HANDLE m_null    = nullptr;
};

// Events a first copy signals and waits on.
class FirstEvents {
public:
    explicit FirstEvents (const std::string & title)
        : m_ready(CreateEventA(nullptr, TRUE, FALSE, ReadyEventName(title).c_str())),
          m_end(CreateEventA(nullptr, TRUE, FALSE, EndEventName(title).c_str())) {}
    ~FirstEvents () {
        CloseHandle(m_ready);
        CloseHandle(m_end);
    }
    bool WaitReady (const Copy & first) {
        HANDLE handles[2] = { m_ready, first.Process() };
        return WaitForMultipleObjects(2, handles, FALSE, 20000) == WAIT_OBJECT_0;
    }
    void End () { SetEvent(m_end); }

private:
    HANDLE m_ready;
    HANDLE m_end;
};

TEST(OsInstanceTest, SecondCopyFindsTheFirstWindowAndEnds) {
    std::string title = UniqueTitle("Window");
    FirstEvents events(title);
    Copy        first("first-window", title);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(events.WaitReady(first));

    // Found at once: result 1, error clear.
    Copy second("second", title);
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(SECOND_EXIT_BASE + 2, second.Wait(20000));

    // This process is another copy too.
    unsigned error = 7;
    EXPECT_EQ(1u, OsInstanceAcquire(title.c_str(), &error));
    EXPECT_EQ(0u, error);

    events.End();
    EXPECT_EQ(0, first.Wait(20000));
}

TEST(OsInstanceTest, WaitingSecondCopyProceedsWhenTheFirstIsKilled) {
    std::string title = UniqueTitle("Killed");
    FirstEvents events(title);
    Copy        first("first-bare", title);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(events.WaitReady(first));

    Copy second("second", title);
    ASSERT_TRUE(second.Started());
    // Still waiting in its steps: the first copy shows no window.
    EXPECT_EQ(-1, second.Wait(1000));
    ASSERT_TRUE(TerminateProcess(first.Process(), 1));
    // The abandoned mutex is the second copy's now: result 0, error clear.
    EXPECT_EQ(SECOND_EXIT_BASE + 0, second.Wait(20000));
}

TEST(OsInstanceTest, GivesUpWithAnErrorWhenTheFirstNeitherShowsNorEnds) {
    std::string title = UniqueTitle("Silent");
    FirstEvents events(title);
    Copy        first("first-bare", title);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(events.WaitReady(first));

    OsInstanceSetTimeoutForTest(500);
    unsigned error = 0;
    EXPECT_EQ(1u, OsInstanceAcquire(title.c_str(), &error));
    EXPECT_EQ(1u, error);
    OsInstanceSetTimeoutForTest(0);

    events.End();
    EXPECT_EQ(0, first.Wait(20000));
}

TEST(OsInstanceTest, OnlyCopyTakesTheMutex) {
    // A title longer than the mutex name holds is cut, not overrun.
    std::string title = UniqueTitle("Only") + std::string(400, 'x');
    unsigned    error = 7;
    EXPECT_EQ(0u, OsInstanceAcquire(title.c_str(), &error));
    EXPECT_EQ(0u, error);

    std::string name  = ("QX-Mutex-Window-" + title).substr(0, 255);
    HANDLE      mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_TRUE(mutex);
    if (mutex)
        CloseHandle(mutex);
    OsInstanceReleaseForTest();
}

TEST(OsInstanceTest, NameTakenByAnotherKindOfObjectIsAnErrorAndLogged) {
    // An event of the mutex's name: the mutex can be neither created nor opened.
    std::string title = UniqueTitle("Taken");
    HANDLE      event = CreateEventA(nullptr, TRUE, FALSE, ("QX-Mutex-Window-" + title).c_str());
    ASSERT_TRUE(event);

    LogQueue * queue  = LogQueueCreate(0);
    unsigned   error  = 0;
    EXPECT_EQ(1u, OsInstanceAcquire(title.c_str(), &error));
    EXPECT_EQ(1u, error);

    std::vector<std::wstring> errors;
    int                       severity;
    while (const wchar_t * line = LogQueueRead(queue, &severity)) {
        if (severity == LOG_ERROR)
            errors.push_back(line);
    }
    LogQueueDestroy(queue);
    CloseHandle(event);

    ASSERT_EQ(2u, errors.size());
    EXPECT_TRUE(wcsstr(errors[0].c_str(), L"CreateMutexA() failed with GetLastError() ")) << errors[0];
    EXPECT_TRUE(wcsstr(errors[1].c_str(), L"OpenMutexA() failed with GetLastError() ")) << errors[1];
}

LRESULT CALLBACK PlainWndProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreatePlainWindow (const char * className, const char * title) {
    WNDCLASSA wc     = {};
    wc.lpfnWndProc   = PlainWndProc;
    wc.hInstance     = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    return CreateWindowExA(0, className, title, WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST(OsInstanceTest, WindowTestNeedsTheMakerClassAndTheExactTitle) {
    std::string long255(255, 't');
    struct Case {
        const char * className;
        std::string  windowTitle;
        std::string  searched;
        bool         found;
    };
    const Case cases[] = {
        { "Orvane_Dx_Window_Class", "Valdren Ascendant", "Valdren Ascendant", true },
        { "Orvane_Dx_Window_Class", "Valdren Other", "Valdren Ascendant", false },   // another product
        { "Orvane_Dx_Window_Class", "valdren ascendant", "Valdren Ascendant", false },
        { "OrvaneX", "Valdren Ascendant", "Valdren Ascendant", true },
        { "orvane_lower_case", "Valdren Ascendant", "Valdren Ascendant", false },
        { "Orvan", "Valdren Ascendant", "Valdren Ascendant", false },
        { "OsInstanceTestPlain", "Valdren Ascendant", "Valdren Ascendant", false },
        // Compared over 255 characters only.
        { "Orvane_Dx_Window_Class", long255, long255 + "extra", true },
    };
    for (const Case & c : cases) {
        HWND window = CreatePlainWindow(c.className, c.windowTitle.c_str());
        ASSERT_TRUE(window) << c.className;
        BOOL goOn = OsInstanceWndEnumProc(window, (LPARAM)c.searched.c_str());
        EXPECT_EQ(c.found ? FALSE : TRUE, goOn) << c.className << " / " << c.windowTitle;
        DestroyWindow(window);
        // Class names are the process's: leave none behind for the real windows.
        UnregisterClassA(c.className, GetModuleHandleA(nullptr));
    }
}

}  // namespace
