// ExeWait: the per-thread no-wait flag that keeps blocking calls off the worker threads.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"

#include <windows.h>

// One TLS slot for the process, taken before main by the executive's
// start-up so that every thread sees it.
static DWORD s_tlsFailWaitCall = (DWORD)-1;

void ExeFailWaitStartup () {
    if (s_tlsFailWaitCall != (DWORD)-1)
        FATAL("s_tlsFailWaitCall == (DWORD) -1");
    s_tlsFailWaitCall = TlsAlloc();
    if (s_tlsFailWaitCall == TLS_OUT_OF_INDEXES) {
        s_tlsFailWaitCall = (DWORD)-1;
        FATAL("s_tlsFailWaitCall != (DWORD) -1");
    }
}

void ExeFailWaitCleanup () {
    if (s_tlsFailWaitCall == (DWORD)-1)
        return;
    TlsFree(s_tlsFailWaitCall);
    s_tlsFailWaitCall = (DWORD)-1;
}

void ExeSetFailWaitCall (bool failWait) {
    // A program that links no executive start-up still gets a slot, on first use.
    if (s_tlsFailWaitCall == (DWORD)-1)
        ExeFailWaitStartup();
    TlsSetValue(s_tlsFailWaitCall, (void *)(uintptr_t)(failWait ? 1 : 0));
}

bool ExeGetFailWaitCall () {
    if (s_tlsFailWaitCall == (DWORD)-1)
        return false;
    return TlsGetValue(s_tlsFailWaitCall) != nullptr;
}

void ExeAssertCanWait () {
    if (ExeGetFailWaitCall())
        FATAL("AssertCanWait");
}
