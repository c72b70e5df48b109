// NtIdle: the registry of idle procedures and the round that runs them on an idle worker.
#include "Base/Os/Win32/Nt/Nt.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Prop.h"

#include <malloc.h>

namespace {
struct IdleLock {
    IdleLock () { OsCritSectInit(&cs); }
    ~IdleLock () { OsCritSectDelete(&cs); }
    OsCritSect cs;
};
}

static IdleLock            s_idleLock;
static TArray<ExeIdleProc> s_idleProcs;

void ExeIdleProcAdd (ExeIdleProc proc) {
    ASSERT(proc);
    ExeInitOnce();
    COsCritSectLock lock(&s_idleLock.cs);
    *s_idleProcs.PushSlot() = proc;
}

void ExeIdleProcRemove (ExeIdleProc proc) {
    COsCritSectLock lock(&s_idleLock.cs);
    unsigned count = s_idleProcs.Count();
    for (unsigned i = 0; i < count; ++i) {
        if (s_idleProcs[i] != proc)
            continue;
        s_idleProcs[i] = s_idleProcs[count - 1];
        s_idleProcs.SetCount(count - 1);
        return;
    }
}

unsigned ExeIdleProcCount () {
    COsCritSectLock lock(&s_idleLock.cs);
    return s_idleProcs.Count();
}

u32 ExeRunIdleProcs (u32 nowMs, unsigned workerNumber) {
    PropContextSet(nullptr);

    // A copy on the stack, so that procedures can be added or removed, also
    // by the procedures themselves, while a round runs.
    OsCritSectEnter(&s_idleLock.cs);
    unsigned      count = s_idleProcs.Count();
    ExeIdleProc * procs = (ExeIdleProc *)alloca((count ? count : 1) * sizeof(ExeIdleProc));
    for (unsigned i = 0; i < count; ++i)
        procs[i] = s_idleProcs[i];
    OsCritSectLeave(&s_idleLock.cs);

    // Idle procedures may block: the event engine paces its frames by waiting.
    bool failWait = ExeGetFailWaitCall();
    ExeSetFailWaitCall(false);
    u32 result = EXE_IDLE_INFINITE;
    for (unsigned i = 0; i < count; ++i) {
        u32 next = procs[i](nowMs, workerNumber);
        if (next < result)
            result = next;
    }
    ExeSetFailWaitCall(failWait);

    PropContextSet(nullptr);
    return result;
}
