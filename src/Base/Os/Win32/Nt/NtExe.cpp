// NtExe: the worker pool on one I/O completion port.
// Start-up, run and quit, shutdown, sleeping, posted callbacks, pages, op dispatch and the worker loop.
#include "Base/Os/Win32/Nt/Nt.h"
#include "Base/Os/Win32/Nt/NtFile.h"
#include "Base/Os/Win32/Nt/NtSocket.h"
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <atomic>

#define NT_MAX_WORKERS 32

static std::atomic<bool> s_running;     // workers loop while it is set
static HANDLE            s_quitEvent;   // manual-reset: once quit, ExeRun returns at once
static HANDLE            s_port;
static unsigned          s_workerCount;
static volatile long     s_idleGate;
static HANDLE            s_workers[NT_MAX_WORKERS];
static size_t            s_pageSizeMask;

// A posted procedure; travels through the port with key 0.
struct NtOpCallback {
    NtOp            op;
    ExeCallbackProc proc;
    void *          param;
};

//============================================================================
// Worker count and idle gate
//============================================================================
unsigned NtCalcWorkerCount (unsigned processors, long * gateInit) {
    ASSERT(gateInit);
    // 64-bit, so that no processor count can wrap the product below the cap.
    u64 workers = 2 * (u64)processors;
    if (workers > 33)
        workers = NT_MAX_WORKERS;
    *gateInit = -(long)(workers / 2);
    return (unsigned)workers;
}

bool NtIdleGateEnter (volatile long * gate) {
    long before = InterlockedIncrement(gate) - 1;
    if (before < 0)
        return true;
    InterlockedDecrement(gate);
    return false;
}

void NtIdleGateLeave (volatile long * gate) {
    InterlockedDecrement(gate);
}

//============================================================================
// Dispatch
//============================================================================
static bool LayerComplete (unsigned ioType, NtConn * conn, NtOp * op, u32 bytes) {
    const NtIoLayer * layer = NtIoLayerGet(ioType);
    ASSERT(layer);
    return layer->complete(conn, op, bytes);
}

void NtOpDispatch (NtConn * conn, NtOp * op, u32 bytes) {
    while (op) {
        unsigned opType  = op->opType;
        bool     ordered = false;
        switch (opType) {
            case OP_SOCK_CONNECT:
            case OP_SOCK_QUEUED_WRITE:
                LayerComplete(NT_SOCKET, conn, op, bytes);
                break;

            case OP_SOCK_READ:
                ASSERT_TEXT(bytes != NT_BYTES_HANDED_OVER, "bytes != (dword) -1");
                LayerComplete(NT_SOCKET, conn, op, bytes);
                break;

            case OP_SOCK_WRITE:
                ASSERT_TEXT(bytes != NT_BYTES_HANDED_OVER, "bytes != (dword) -1");
                LayerComplete(NT_SOCKET, conn, op, bytes);
                ordered = true;
                break;

            case OP_FILE_READ:
            case OP_FILE_WRITE:
                ASSERT_TEXT(bytes != NT_BYTES_HANDED_OVER, "bytes != (dword) -1");
                // A piece of a split transfer is not finished until its last sibling is.
                ordered = LayerComplete(NT_FILE, conn, op, bytes);
                break;

            case OP_FILE_NOTIFY:
            case OP_FILE_FLUSH:
                LayerComplete(NT_FILE, conn, op, bytes);
                ordered = true;
                break;

            case OP_QUEUED_FILE_WRITE:
            case OP_QUEUED_FILE_READ:
                LayerComplete(NT_FILE, conn, op, bytes);
                break;

            case OP_CALLBACK: {
                NtOpCallback * callback = (NtOpCallback *)op;
                callback->proc(callback->param);
                NtOpFree(op);
                break;
            }

            DEFAULT_FATAL(opType);
        }
        op    = ordered ? NtConnCompleteOp(conn, op) : nullptr;
        bytes = NT_BYTES_HANDED_OVER;
    }
}

//============================================================================
// Workers
//============================================================================
static unsigned NtWorkerThreadProc (ExeThreadRec * rec) {
    // Completion handlers must never block; idle procedures lift this.
    ExeSetFailWaitCall(true);
    ExeTimePrecise clock;
    ExeTimeInitPrecise(&clock);
    unsigned workerNumber = (unsigned)(uintptr_t)rec->param + 1;
    DWORD    waitMs       = INFINITE;
    bool     inGate       = false;
    if (!s_running)
        return 0;

    do {
        DWORD        bytes      = 0;
        ULONG_PTR    key        = 0;
        OVERLAPPED * overlapped = nullptr;
        // A failed operation still arrives with its OVERLAPPED; its layer reads the status.
        GetQueuedCompletionStatus(s_port, &bytes, &key, &overlapped, waitMs);
        if (overlapped) {
            NtOpDispatch((NtConn *)key, CONTAINING_RECORD(overlapped, NtOp, overlapped), bytes);
            // Poll once more before idling: completions come in bursts.
            waitMs = 0;
            continue;
        }

        // A time-out or an empty wake-up packet: time for idle work, if the
        // gate lets this worker in.
        if (!inGate) {
            if (!NtIdleGateEnter(&s_idleGate)) {
                waitMs = INFINITE;
                continue;
            }
            inGate = true;
        }
        waitMs = ExeRunIdleProcs(ExeTimeGetPreciseMs(&clock), workerNumber);
        // 0 means more idle work at once: keep the place and only poll the port in between.
        if (waitMs) {
            NtIdleGateLeave(&s_idleGate);
            inGate = false;
        }
    } while (s_running);

    if (inGate)
        NtIdleGateLeave(&s_idleGate);
    return 0;
}

static void PostEmptyPackets () {
    for (unsigned i = 0; i < s_workerCount; ++i)
        PostQueuedCompletionStatus(s_port, 0, 0, nullptr);
}

//============================================================================
// Operation table slots
//============================================================================
void NtInitialize () {
    if (s_running)
        return;

    s_quitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!s_quitEvent)
        ExeFatal("CreateEvent %#x", GetLastError());
    s_port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0);
    if (!s_port)
        ExeFatal("CreateIoCompletionPort %#x", GetLastError());

    SYSTEM_INFO info;
    GetSystemInfo(&info);
    s_pageSizeMask = info.dwPageSize - 1;
    long gateInit;
    s_workerCount = NtCalcWorkerCount(info.dwNumberOfProcessors, &gateInit);
    s_idleGate    = gateInit;

    s_running = true;
    for (unsigned i = 0; i < s_workerCount; ++i)
        s_workers[i] = ExeThreadCreate(NtWorkerThreadProc, (void *)(uintptr_t)i, L"NtWorker");

    for (unsigned ioType = 0; ioType < NUM_NT_LAYERS; ++ioType) {
        const NtIoLayer * layer = NtIoLayerGet(ioType);
        if (layer && layer->initialize)
            layer->initialize();
    }
}

void NtRun () {
    PostEmptyPackets();
    WaitForSingleObject(s_quitEvent, INFINITE);
}

void NtQuit () {
    SetEvent(s_quitEvent);
}

void NtShutdown (unsigned timeoutMs) {
    if (!s_port)
        return;

    for (unsigned ioType = 0; ioType < NUM_NT_LAYERS; ++ioType) {
        const NtIoLayer * layer = NtIoLayerGet(ioType);
        if (layer && layer->shutdown)
            layer->shutdown(timeoutMs);
    }

    s_running = false;
    PostEmptyPackets();
    for (unsigned i = 0; i < s_workerCount; ++i) {
        // A worker still busy when the time-out runs out is left to itself.
        WaitForSingleObject(s_workers[i], timeoutMs);
        CloseHandle(s_workers[i]);
        s_workers[i] = nullptr;
    }
    CloseHandle(s_port);
    s_port = nullptr;
    CloseHandle(s_quitEvent);
    s_quitEvent = nullptr;

    for (unsigned ioType = 0; ioType < NUM_NT_LAYERS; ++ioType) {
        const NtIoLayer * layer = NtIoLayerGet(ioType);
        if (layer && layer->cleanup)
            layer->cleanup();
    }
}

void NtSleep (unsigned ms) {
    ExeAssertCanWait();
    Sleep(ms);
}

void NtOpPost (NtConn * conn, NtOp * op, u32 bytes) {
    if (!PostQueuedCompletionStatus(s_port, bytes, (ULONG_PTR)conn, &op->overlapped))
        ExeFatal("PostQueuedCompletionStatus %#x", GetLastError());
}

bool NtPortJoin (HANDLE handle, NtConn * conn) {
    return CreateIoCompletionPort(handle, s_port, (ULONG_PTR)conn, 0) == s_port;
}

void NtPostCallback (ExeCallbackProc proc, void * param) {
    NtOpCallback * callback = (NtOpCallback *)NtOpAlloc(sizeof(NtOpCallback), OP_CALLBACK);
    callback->proc          = proc;
    callback->param         = param;
    NtOpPost(nullptr, &callback->op, 0);
}

void * NtPageAlloc (size_t bytes) {
    ASSERT(s_pageSizeMask);
    ASSERT_TEXT(bytes < MEM_MAX_ALLOC, "bytes < MAX_ALLOC");
    size_t rounded = ((bytes ? bytes : 1) + s_pageSizeMask) & ~s_pageSizeMask;
    void * pages   = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages)
        MemOutOfMemory(__FILE__, __LINE__);
    return pages;
}

void NtPageFree (void * pages) {
    if (pages)
        VirtualFree(pages, 0, MEM_RELEASE);
}

void NtApiInit (ExeApi * api) {
    api->quit         = NtQuit;
    api->run          = NtRun;
    api->initialize   = NtInitialize;
    api->shutdown     = NtShutdown;
    api->sleep        = NtSleep;
    api->postCallback = NtPostCallback;
    api->pageAlloc    = NtPageAlloc;
    api->pageFree     = NtPageFree;
    // The file and socket layers fill their own slots (fileOpen to
    // fileSetTime, sockConnect to sockListenSetBuffers) and register
    // themselves with NtIoLayerRegister at the same time.
    NtFileApiInit(api);
    NtSocketApiInit(api);
}
