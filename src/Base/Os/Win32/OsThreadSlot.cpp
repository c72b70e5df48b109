// OsThreadSlot: per-thread pointer slots kept in the system's thread-local storage.
#include "Base/Os/Win32/OsThreadSlot.h"
#include "Base/Rtl/Assert.h"

#include <windows.h>

unsigned OsThreadSlotAlloc () {
    DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES)
        FATAL("TlsAlloc");
    return slot;
}

void * OsThreadSlotGet (unsigned slot) {
    return TlsGetValue(slot);
}

void OsThreadSlotSet (unsigned slot, void * value) {
    if (!TlsSetValue(slot, value))
        FATAL("TlsSetValue");
}
