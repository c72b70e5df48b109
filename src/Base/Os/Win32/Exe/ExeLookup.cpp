// ExeLookup: asynchronous host-name look-up on the "ExeLookup" thread through its hidden window.
// Names of the host table are answered here; all others go to the system's window-message resolver.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <new>
#include <winsock2.h>
#include <windows.h>

#define WM_LOOKUP_QUIT     (WM_APP)
#define WM_LOOKUP_COMPLETE (WM_APP + 1)
#define LOOKUP_NAME_CHARS  128

static const wchar_t s_windowName[] = L"IoLookupWnd";

namespace {
struct LookupRec {
    TLink             link;
    u32               cancelId;
    HANDLE            request;          // the system's; 0 once completed or cancelled, or never started
    bool              system;           // the answer comes from the system, in hostEntry
    u32               localAddress;     // otherwise the answer (network order; 0 = failed)
    ExeAddrLookupProc proc;
    unsigned          port;
    void *            param;
    wchar_t           name[LOOKUP_NAME_CHARS];
    alignas(8) char   hostEntry[MAXGETHOSTSTRUCT];
};

struct LookupState {
    OsCritSect                    lock;
    LIST_DECL(LookupRec, link)    pending;
    HANDLE                        thread;
    HWND                          window;
    u32                           nextCancelId;
    bool                          hostTableSet;
    wchar_t                       hostTable[EXE_HOST_TABLE_CHARS];

    LookupState () : thread(nullptr), window(nullptr), nextCancelId(1), hostTableSet(false) {
        OsCritSectInit(&lock);
        hostTable[0] = 0;
    }
};
}

// Built on first use and never destroyed: look-ups may still complete while
// the run-time destroys statics.
static LookupState * State () {
    alignas(LookupState) static u8 s_storage[sizeof(LookupState)];
    static LookupState *           s_state = new (s_storage) LookupState;
    return s_state;
}

//============================================================================
// The host table
//============================================================================
// Under the lock.
static void SetHostTable (LookupState * state, const wchar_t * table) {
    state->hostTableSet = true;
    state->hostTable[0] = 0;
    if (!table)
        return;
    if (StrLen(table) >= EXE_HOST_TABLE_CHARS) {
        LogPrint(LOG_ERROR, "ExeAddr: host table refused: longer than %u characters", EXE_HOST_TABLE_CHARS - 1);
        return;
    }
    ExeAddrHostTableCheck(table);
    StrCopy(state->hostTable, table, arrsize(state->hostTable));
}

void ExeAddrSetHostTable (const wchar_t * table) {
    LookupState * state = State();
    COsCritSectLock lock(&state->lock);
    SetHostTable(state, table);
}

// Under the lock: the environment gives the setting unless a caller did.
static void LoadHostTable (LookupState * state) {
    if (state->hostTableSet)
        return;
    wchar_t table[EXE_HOST_TABLE_CHARS];
    DWORD   chars = GetEnvironmentVariableW(EXE_HOST_TABLE_ENV, table, arrsize(table));
    if (chars >= arrsize(table)) {
        LogPrint(LOG_ERROR, "ExeAddr: host table refused: longer than %u characters", EXE_HOST_TABLE_CHARS - 1);
        chars = 0;
    }
    table[chars] = 0;
    SetHostTable(state, table);
}

//============================================================================
// Completion
//============================================================================
// The system wrote the entry, but its pointers are still checked to stay
// inside the buffer before anything is read through them.
static unsigned ReadHostEntry (const LookupRec * rec, ExeAddr * addrs, unsigned maxAddrs) {
    const char * begin = rec->hostEntry;
    const char * end   = rec->hostEntry + sizeof(rec->hostEntry);
    auto inside = [&](const void * p, size_t bytes) {
        return (const char *)p >= begin && (size_t)(end - (const char *)p) >= bytes;
    };
    const hostent * entry = (const hostent *)begin;
    if (entry->h_addrtype != AF_INET || entry->h_length != 4 || !entry->h_addr_list ||
        !inside(entry->h_addr_list, sizeof(char *)))
        return 0;
    unsigned count = 0;
    for (char * const * item = entry->h_addr_list; count < maxAddrs && inside(item, sizeof(char *)) && *item;
         ++item) {
        if (!inside(*item, 4))
            break;
        ExeAddr * addr = &addrs[count++];
        MemZero(addr, sizeof(*addr));
        addr->family = EXE_ADDR_FAMILY_INET;
        MemCopy(&addr->address, *item, 4);
        ExeAddrSetPort(addr, rec->port);
    }
    return count;
}

// The record is out of the list; calls its procedure without the lock held.
static void Complete (LookupRec * rec, unsigned error) {
    // Each address takes at least a pointer and four bytes of the entry.
    enum { MAX_ADDRS = MAXGETHOSTSTRUCT / (sizeof(char *) + 4) };
    ExeAddr  addrs[MAX_ADDRS];
    unsigned count = 0;
    if (rec->system) {
        if (!error)
            count = ReadHostEntry(rec, addrs, MAX_ADDRS);
    }
    else if (rec->localAddress) {
        MemZero(&addrs[0], sizeof(addrs[0]));
        addrs[0].family  = EXE_ADDR_FAMILY_INET;
        addrs[0].address = rec->localAddress;
        ExeAddrSetPort(&addrs[0], rec->port);
        count = 1;
    }
    // No longer pending once its procedure runs: a caller that counts what
    // is pending from inside or after that call sees the look-up done.
    ExeIoPerfAdd(IOPERF_LOOKUPS_PENDING, -1);
    rec->proc(rec->param, rec->name, count, count ? addrs : nullptr);

    ASSERT_TEXT(!rec->link.IsLinked(), "!lookup->link.IsLinked()");
    rec->~LookupRec();
    MemFree(rec);
}

// Under the lock: the record's answer becomes "failed". A system request is
// withdrawn and given a message of its own; any other record has its
// message queued already.
static void CancelRecord (LookupState * state, LookupRec * rec) {
    if (rec->system) {
        WSACancelAsyncRequest(rec->request);
        rec->request = nullptr;
        rec->system  = false;
        PostMessageW(state->window, WM_LOOKUP_COMPLETE, 0, WSAMAKEASYNCREPLY(0, WSAECANCELLED));
    }
    rec->localAddress = 0;
}

//============================================================================
// The look-up thread
//============================================================================
static unsigned ExeLookupThreadProc (ExeThreadRec * threadRec) {
    LookupState * state      = State();
    HANDLE        startEvent = (HANDLE)threadRec->param;
    HINSTANCE     instance   = GetModuleHandleW(nullptr);

    WNDCLASSW windowClass     = {};
    windowClass.lpfnWndProc   = DefWindowProcW;
    windowClass.hInstance     = instance;
    windowClass.lpszClassName = s_windowName;
    // A look-up thread started again after a shutdown finds the class there.
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        ExeFatal("RegisterClass %#x", (unsigned)GetLastError());
    // A message-only window: never shown, never among the desktop's windows.
    HWND window = CreateWindowW(s_windowName, s_windowName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window)
        ExeFatal("CreateWindow %#x", (unsigned)GetLastError());
    state->window = window;
    SetEvent(startEvent);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == window && msg.message == WM_LOOKUP_QUIT)
            break;
        if (msg.hwnd == window && msg.message == WM_LOOKUP_COMPLETE) {
            // Handle 0 names a record with its own answer (a host-table
            // name, a request that could not start, a cancelled one): any
            // one of them will do, as each posted exactly one message.
            HANDLE     request = (HANDLE)msg.wParam;
            LookupRec * found  = nullptr;
            OsCritSectEnter(&state->lock);
            for (LookupRec * rec = state->pending.Head(); rec; rec = state->pending.Next(rec)) {
                if (rec->request == request) {
                    found = rec;
                    break;
                }
            }
            if (found) {
                found->request = nullptr;
                found->link.Unlink();
            }
            OsCritSectLeave(&state->lock);
            // A system answer that crossed its own cancellation finds nothing.
            if (found)
                Complete(found, WSAGETASYNCERROR(msg.lParam));
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    LIST_DECL(LookupRec, link) failed;
    OsCritSectEnter(&state->lock);
    while (LookupRec * rec = state->pending.Head()) {
        if (rec->system)
            WSACancelAsyncRequest(rec->request);
        rec->request      = nullptr;
        rec->system       = false;
        rec->localAddress = 0;
        failed.LinkTail(rec);
    }
    OsCritSectLeave(&state->lock);
    while (LookupRec * rec = failed.Head()) {
        rec->link.Unlink();
        Complete(rec, WSAECANCELLED);
    }

    DestroyWindow(window);
    OsCritSectEnter(&state->lock);
    state->window = nullptr;
    OsCritSectLeave(&state->lock);
    return 0;
}

// Under the lock.
static void StartThread (LookupState * state) {
    HANDLE startEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!startEvent)
        ExeFatal("CreateEvent %#x", (unsigned)GetLastError());
    state->thread = (HANDLE)ExeThreadCreate(ExeLookupThreadProc, startEvent, L"ExeLookup");
    WaitForSingleObject(startEvent, INFINITE);
    CloseHandle(startEvent);
    ASSERT_TEXT(state->window, "s_lookupWindow");
}

//============================================================================
// Look-ups
//============================================================================
void ExeAddrLookup (u32 * cancelId, ExeAddrLookupProc lookupProc, const wchar_t * name, unsigned defaultPort,
                    void * param) {
    ASSERT_TEXT(lookupProc, "lookupProc");
    ASSERT_TEXT(name, "name");
    ExeInitOnce();
    ExeIoPerfAdd(IOPERF_LOOKUPS_PENDING, 1);
    ExeIoPerfAdd(IOPERF_LOOKUPS_STARTED, 1);

    // Host names are ASCII; anything else cannot name a host and fails at the resolver.
    char     host[LOOKUP_NAME_CHARS];
    unsigned chars = 0;
    for (; name[chars] && chars < arrsize(host) - 1; ++chars)
        host[chars] = name[chars] < 0x80 ? (char)name[chars] : '?';
    host[chars] = 0;

    unsigned port = defaultPort;
    bool     valid = true;
    if (char * colon = StrChrA(host, ':')) {
        *colon = 0;
        char *        end;
        unsigned long number = StrToUnsignedLongA(colon + 1, &end, 10);
        if (number > 0xFFFF) {
            LogPrint(LOG_ERROR, "ExeAddrLookup: port out of range in '%s'", colon + 1);
            valid = false;
        }
        else if (number) {
            port = (unsigned)number;
        }
    }

    LookupRec * rec = new (MEM_ALLOCZ(sizeof(LookupRec))) LookupRec;
    rec->proc  = lookupProc;
    rec->port  = port;
    rec->param = param;
    StrCopy(rec->name, name, arrsize(rec->name));

    LookupState * state = State();
    COsCritSectLock lock(&state->lock);
    if (!state->thread)
        StartThread(state);
    LoadHostTable(state);
    state->pending.LinkTail(rec);
    ASSERT_TEXT(state->nextCancelId & 1, "s_nextLookupCancelId & 1");
    rec->cancelId = state->nextCancelId;
    state->nextCancelId += 2;
    if (cancelId)
        *cancelId = rec->cancelId;

    unsigned error = WSAHOST_NOT_FOUND;
    if (valid && host[0]) {
        if (u32 address = ExeAddrHostTableFind(state->hostTable, host)) {
            rec->localAddress = address;
            error             = 0;
        }
        else {
            rec->request = WSAAsyncGetHostByName(state->window, WM_LOOKUP_COMPLETE, host, rec->hostEntry,
                                                 sizeof(rec->hostEntry));
            rec->system  = rec->request != nullptr;
            if (!rec->request)
                error = (unsigned)WSAGetLastError();
        }
    }
    if (!rec->system)
        PostMessageW(state->window, WM_LOOKUP_COMPLETE, 0, WSAMAKEASYNCREPLY(0, error));
}

void ExeAddrLookupCancel (ExeAddrLookupProc lookupProc, u32 cancelId) {
    LookupState * state = State();
    COsCritSectLock lock(&state->lock);
    for (LookupRec * rec = state->pending.Head(); rec; rec = state->pending.Next(rec)) {
        if (rec->proc == lookupProc && (!cancelId || rec->cancelId == cancelId))
            CancelRecord(state, rec);
    }
}

void ExeAddrLookupShutdown (unsigned timeoutMs) {
    LookupState * state = State();
    OsCritSectEnter(&state->lock);
    HANDLE thread = state->thread;
    HWND   window = state->window;
    OsCritSectLeave(&state->lock);
    if (!thread)
        return;

    PostMessageW(window, WM_LOOKUP_QUIT, 0, 0);
    WaitForSingleObject(thread, timeoutMs);
    CloseHandle(thread);

    COsCritSectLock lock(&state->lock);
    state->thread = nullptr;
    ASSERT_TEXT(!state->window, "!s_lookupWindow");
}
