// ExeThread: the registry of named threads that the watchdog and the shutdown check inspect.
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#include <new>
#include <process.h>
#include <stddef.h>
#include <windows.h>

namespace {
struct ThreadRegistry {
    OsCritSect                  lock;
    LIST_DECL(ExeThreadRec, link) threads;

    ThreadRegistry () { OsCritSectInit(&lock); }
};
}

// Built on first use and never destroyed: registered threads may still be
// ending while the run-time destroys statics at process exit.
static ThreadRegistry * Registry () {
    alignas(ThreadRegistry) static u8 s_storage[sizeof(ThreadRegistry)];
    static ThreadRegistry *           s_registry = new (s_storage) ThreadRegistry;
    return s_registry;
}

// Take the registry before main, so that the first creators never race to build it.
namespace {
struct RegistryStart {
    RegistryStart () { Registry(); }
};
}
static RegistryStart s_registryStart;

static unsigned __stdcall ExeThreadProc (void * param) {
    ExeThreadRec * rec = (ExeThreadRec *)param;
    ExeIoPerfAdd(IOPERF_THREADS_STARTED, 1);
    ExeIoPerfAdd(IOPERF_THREADS_RUNNING, 1);

    unsigned result = rec->proc(rec);

    ThreadRegistry * registry = Registry();
    OsCritSectEnter(&registry->lock);
    registry->threads.Unlink(rec);
    OsCritSectLeave(&registry->lock);

    CloseHandle((HANDLE)rec->thread);
    delete rec;
    ExeIoPerfAdd(IOPERF_THREADS_RUNNING, -1);
    return result;
}

void * ExeThreadCreate (ExeThreadMainProc proc, void * param, const wchar_t * name) {
    ExeThreadRec * rec = new ExeThreadRec;
    rec->proc   = proc;
    rec->thread = nullptr;
    rec->param  = param;
    StrCopy(rec->name, name ? name : L"", arrsize(rec->name));

    // Suspended, so that the record is registered before the thread can end
    // and unregister it.
    unsigned  threadId;
    uintptr_t thread = _beginthreadex(nullptr, 0, ExeThreadProc, rec, CREATE_SUSPENDED, &threadId);
    if (!thread) {
        LogPrint(LOG_ERROR, "%s (%u)", __FILE__, (unsigned)GetLastError());
        FATAL("_beginthreadex");
    }

    // The registry keeps a handle of its own: the caller may close the one it
    // is given at once, and a report must never suspend a recycled handle.
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), (HANDLE)thread, GetCurrentProcess(), &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        ExeFatal("DuplicateHandle %#x", (unsigned)GetLastError());
    rec->thread = own;

    ThreadRegistry * registry = Registry();
    OsCritSectEnter(&registry->lock);
    registry->threads.LinkTail(rec);
    OsCritSectLeave(&registry->lock);

    ResumeThread((HANDLE)thread);
    return (void *)thread;
}

void ExeThreadJoin (void * thread) {
    WaitForSingleObject((HANDLE)thread, INFINITE);
    CloseHandle((HANDLE)thread);
}

void ExeThreadRegistryLock () {
    OsCritSectEnter(&Registry()->lock);
}

void ExeThreadRegistryUnlock () {
    OsCritSectLeave(&Registry()->lock);
}

void ExeThreadForEach (ExeThreadVisitProc visit, void * param) {
    ThreadRegistry * registry = Registry();
    for (ExeThreadRec * rec = registry->threads.Head(); rec; rec = registry->threads.Next(rec))
        visit(param, rec);
}
