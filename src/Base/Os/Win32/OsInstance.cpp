// OsInstance: the single-instance rule, a named mutex per window title held for the process's life.
#include "Base/Os/Win32/OsInstanceInt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Os/Win32/Win32ForTest.h"

#define OS_INSTANCE_TIMEOUT_MS 60000
#define OS_INSTANCE_STEP_MS    250

// The word every window class of this system begins with.
static const char s_makerWord[] = "Orvane";

static unsigned s_timeoutMs = OS_INSTANCE_TIMEOUT_MS;
static HANDLE   s_mutex;

BOOL CALLBACK OsInstanceWndEnumProc (HWND window, LPARAM title) {
    char className[16];
    if (!GetClassNameA(window, className, arrsize(className)))
        return TRUE;
    if (StrCmpA(className, s_makerWord, arrsize(s_makerWord) - 1))
        return TRUE;
    char text[256];
    text[0] = 0;
    GetWindowTextA(window, text, arrsize(text));
    if (StrCmpA(text, (const char *)title, arrsize(text) - 1))
        return TRUE;

    HWND popup = GetLastActivePopup(window);
    HWND front = popup ? popup : window;
    if (IsWindowVisible(front)) {
        SetForegroundWindow(front);
        ShowWindow(front, SW_SHOW);
    }
    return FALSE;
}

// True when the wait made this process the mutex's owner.
static bool WaitStep (HANDLE mutex) {
    switch (WaitForSingleObject(mutex, OS_INSTANCE_STEP_MS)) {
        // The other copy ended without releasing: ours now.
        case WAIT_ABANDONED:
        // No copy releases the mutex; should one ever, it holds no more.
        case WAIT_OBJECT_0:
            return true;
        case WAIT_TIMEOUT:
            return false;
        default:
            // A failed wait returns at once; keep the step's pace so that
            // the bound stays a time and not a count of failures.
            Sleep(OS_INSTANCE_STEP_MS);
            return false;
    }
}

unsigned OsInstanceAcquire (const char * title, unsigned * error) {
    ASSERT(title);
    ASSERT(error);
    *error = 0;

    char name[256];
    StrPrintfA(name, arrsize(name), "QX-Mutex-Window-%s", title);

    // A null access list lets every user open the mutex.
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
    SECURITY_ATTRIBUTES security  = {};
    security.nLength              = sizeof(security);
    security.lpSecurityDescriptor = &descriptor;
    security.bInheritHandle       = FALSE;

    HANDLE mutex = CreateMutexA(&security, TRUE, name);
    DWORD  lastError = GetLastError();
    if (mutex && lastError != ERROR_ALREADY_EXISTS) {
        s_mutex = mutex;
        return 0;
    }
    if (!mutex) {
        LogPrint(LOG_ERROR, "CreateMutexA() failed with GetLastError() %x", (unsigned)lastError);
        mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
        if (!mutex) {
            LogPrint(LOG_ERROR, "OpenMutexA() failed with GetLastError() %x", (unsigned)GetLastError());
            *error = 1;
            return 1;
        }
    }

    for (unsigned waited = 0; waited < s_timeoutMs; waited += OS_INSTANCE_STEP_MS) {
        if (!EnumWindows(OsInstanceWndEnumProc, (LPARAM)title)) {
            CloseHandle(mutex);
            return 1;
        }
        if (WaitStep(mutex)) {
            s_mutex = mutex;
            return 0;
        }
    }
    CloseHandle(mutex);
    *error = 1;
    return 1;
}

bool OsInstanceIsHeld () {
    return s_mutex != nullptr;
}

void OsInstanceSetTimeoutForTest (unsigned ms) {
    s_timeoutMs = ms ? ms : OS_INSTANCE_TIMEOUT_MS;
}

void OsInstanceReleaseForTest () {
    if (!s_mutex)
        return;
    ReleaseMutex(s_mutex);
    CloseHandle(s_mutex);
    s_mutex = nullptr;
}
