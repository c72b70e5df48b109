// NtConn: connection headers, op records, completion signals and ordered completion.
// Ordered completion finishes a connection's operations in issue order.
#include "Base/Os/Win32/Nt/Nt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <new>

//============================================================================
// Completion signals
//============================================================================
NtSignal * NtSignalCreate () {
    NtSignal * signal = (NtSignal *)MEM_ALLOC(sizeof(NtSignal));
    signal->refCount  = 1;
    signal->event     = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!signal->event)
        ExeFatal("CreateEvent %#x", GetLastError());
    return signal;
}

void NtSignalAddRef (NtSignal * signal) {
    InterlockedIncrement(&signal->refCount);
}

void NtSignalRelease (NtSignal * signal) {
    if (InterlockedDecrement(&signal->refCount))
        return;
    CloseHandle(signal->event);
    MemFree(signal);
}

//============================================================================
// Op records
//============================================================================
void * NtOpAlloc (size_t bytes, unsigned opType) {
    ASSERT(bytes >= sizeof(NtOp));
    NtOp * op   = (NtOp *)MEM_ALLOCZ(bytes);
    ListInitLink(&op->link);
    op->opType  = opType;
    op->active  = 1;
    return op;
}

void NtOpFree (NtOp * op) {
    ASSERT_TEXT(!op->signalComplete, "!signalComplete");
    op->link.Unlink();
    MemFree(op);
}

//============================================================================
// Connections
//============================================================================
NtConn::NtConn (unsigned ioType)
    : ioType(ioType), fileHandle(INVALID_HANDLE_VALUE), nextIoId(0), lastCompletedIoId(0), refCount(1),
      fileNotify(nullptr), ownerValue(nullptr) {
    OsCritSectInit(&critsect);
}

NtConn::~NtConn () {
    OsCritSectDelete(&critsect);
}

u32 NtConnTakeIoId (NtConn * conn) {
    conn->nextIoId = NtIoIdNext(conn->nextIoId);
    return conn->nextIoId;
}

static const NtIoLayer * s_layers[NUM_NT_LAYERS];

const NtIoLayer * NtIoLayerRegister (unsigned ioType, const NtIoLayer * layer) {
    ASSERT(ioType < NUM_NT_LAYERS);
    const NtIoLayer * previous = s_layers[ioType];
    s_layers[ioType]           = layer;
    return previous;
}

// Read by the worker pool for start-up, shutdown and dispatch.
const NtIoLayer * NtIoLayerGet (unsigned ioType) {
    ASSERT(ioType < NUM_NT_LAYERS);
    return s_layers[ioType];
}

void NtConnAddRef (NtConn * conn) {
    InterlockedIncrement(&conn->refCount);
}

void NtConnRelease (NtConn * conn) {
    if (InterlockedDecrement(&conn->refCount))
        return;
    unsigned ioType = conn->ioType;
    if (ioType == NT_FILE || ioType == NT_SOCKET) {
        const NtIoLayer * layer = s_layers[ioType];
        ASSERT(layer);
        layer->destroy(conn);
        return;
    }
    // A deleted socket has no owner left to free it: keep the leak visible.
    LogPrint(LOG_ERROR, "NtConnCompleteOp %p %u", (void *)conn, ioType);
}

NtOp * NtConnCompleteOp (NtConn * conn, NtOp * op) {
    NtOp * handOver = nullptr;
    OsCritSectEnter(&conn->critsect);
    if (op != conn->opList.Head()) {
        // Finished ahead of its turn: it stays in the list, keeping its
        // reference on the connection, until the ops before it finish.
        op->active = 0;
        OsCritSectLeave(&conn->critsect);
        return nullptr;
    }
    for (;;) {
        NtSignal * signal  = op->signalComplete;
        op->signalComplete = nullptr;
        if (op->ioId)
            conn->lastCompletedIoId = NtIoIdNext(conn->lastCompletedIoId);
        NtOp * next = conn->opList.Next(op);
        NtOpFree(op);
        if (signal) {
            SetEvent(signal->event);
            NtSignalRelease(signal);
        }
        if (!next)
            break;
        if (next->active) {
            if (next->opType > OP_CALLBACK)
                handOver = next;
            break;
        }
        // next finished earlier; the reference it kept is not the last one,
        // since the op that started this call still holds its own.
        InterlockedDecrement(&conn->refCount);
        op = next;
    }
    OsCritSectLeave(&conn->critsect);
    NtConnRelease(conn);
    return handOver;
}
