// OsLock: the critical-section wrappers, one to one over the system calls.
#include "Base/Os/Win32/OsLock.h"

#include <windows.h>
#include <objbase.h>

static_assert(sizeof(CRITICAL_SECTION) <= sizeof(OsCritSect), "OsCritSect storage too small");
static_assert(alignof(CRITICAL_SECTION) <= alignof(OsCritSect), "OsCritSect storage misaligned");

void OsCritSectInit (OsCritSect * cs) {
    InitializeCriticalSection((CRITICAL_SECTION *)cs->opaque);
}

void OsCritSectDelete (OsCritSect * cs) {
    DeleteCriticalSection((CRITICAL_SECTION *)cs->opaque);
}

void OsCritSectEnter (OsCritSect * cs) {
    EnterCriticalSection((CRITICAL_SECTION *)cs->opaque);
}

void OsCritSectLeave (OsCritSect * cs) {
    LeaveCriticalSection((CRITICAL_SECTION *)cs->opaque);
}

void OsEventInit (OsEvent * ev, bool autoReset) {
    ev->handle = CreateEventW(nullptr, autoReset ? FALSE : TRUE, FALSE, nullptr);
}

void OsEventDelete (OsEvent * ev) {
    if (ev->handle)
        CloseHandle((HANDLE)ev->handle);
    ev->handle = nullptr;
}

void OsEventSignal (OsEvent * ev) {
    SetEvent((HANDLE)ev->handle);
}

bool OsEventWait (OsEvent * ev, u32 ms) {
    return WaitForSingleObject((HANDLE)ev->handle, ms == OS_WAIT_INFINITE ? INFINITE : ms) == WAIT_OBJECT_0;
}

bool OsThreadBeginDeviceWork () {
    // Devices such as DirectSound are COM objects: the thread that drives
    // them needs COM; the raised priority keeps their rings from running dry.
    bool leaveCom = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    return leaveCom;
}

void OsThreadEndDeviceWork (bool leaveCom) {
    if (leaveCom)
        CoUninitialize();
}
