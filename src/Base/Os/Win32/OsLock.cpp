// OsLock: the critical-section wrappers, one to one over the system calls.
#include "Base/Os/Win32/OsLock.h"

#include <windows.h>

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
