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
