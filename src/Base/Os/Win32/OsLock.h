// OsLock: the critical-section wrappers behind every lock of the system.
#pragma once

#include "Base/Rtl/Types.h"

// Storage for a system critical section; opaque so that callers need not see Win32.
struct OsCritSect {
    alignas(8) u8 opaque[40];
};

void OsCritSectInit (OsCritSect * cs);
void OsCritSectDelete (OsCritSect * cs);
void OsCritSectEnter (OsCritSect * cs);
void OsCritSectLeave (OsCritSect * cs);

// Scoped hold of a critical section.
class COsCritSectLock {
public:
    explicit COsCritSectLock (OsCritSect * cs) : m_cs(cs) { OsCritSectEnter(m_cs); }
    ~COsCritSectLock () { OsCritSectLeave(m_cs); }
    COsCritSectLock (const COsCritSectLock &) = delete;
    COsCritSectLock & operator= (const COsCritSectLock &) = delete;
private:
    OsCritSect * m_cs;
};

//============================================================================
// Events
//============================================================================
// A system event; auto-reset events wake one waiter and clear themselves.
struct OsEvent {
    void * handle;
};

void OsEventInit (OsEvent * ev, bool autoReset);
void OsEventDelete (OsEvent * ev);
void OsEventSignal (OsEvent * ev);
// Waits up to ms (OS_WAIT_INFINITE: without limit); true when the event was signalled.
#define OS_WAIT_INFINITE 0xFFFFFFFFu
bool OsEventWait (OsEvent * ev, u32 ms);

//============================================================================
// Worker threads that drive a device
//============================================================================
// Readies the calling thread for device work: COM in its default apartment
// and a priority above normal. True when COM must be left at the end.
bool OsThreadBeginDeviceWork ();
void OsThreadEndDeviceWork (bool leaveCom);
