// Nt: the executive on an I/O completion port, which the file and socket layers build on.
// Operation and connection headers, ordered completion and the worker pool.
#pragma once

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Types.h"

#include <winsock2.h>
#include <windows.h>

// Fills the operation table's slots; runs once, before main.
void    NtApiInit (ExeApi * api);

//============================================================================
// Operation table slots of the worker pool
//============================================================================
void    NtInitialize ();
void    NtRun ();
void    NtQuit ();
void    NtShutdown (unsigned timeoutMs);
void    NtSleep (unsigned ms);
void    NtPostCallback (ExeCallbackProc proc, void * param);
void *  NtPageAlloc (size_t bytes);
void    NtPageFree (void * pages);

// Two workers per processor, but 32 once that product exceeds 33 (the
// product being even, that is from 17 processors on). *gateInit receives the
// idle gate's start value -(N / 2), so that at most half the workers poll
// for idle work and the others stay free for completions.
unsigned NtCalcWorkerCount (unsigned processors, long * gateInit);

// The idle gate: a worker enters when the counter was negative before its
// increment; one that finds it full takes its increment back.
bool    NtIdleGateEnter (volatile long * gate);
void    NtIdleGateLeave (volatile long * gate);

//============================================================================
// Operations
//============================================================================
enum ENtOpType {
    OP_SOCK_CONNECT       = 0,
    OP_SOCK_WRITE         = 1,
    OP_SOCK_READ          = 2,
    OP_FILE_READ          = 3,
    OP_FILE_WRITE         = 4,
    OP_CALLBACK           = 5,
    // Types above OP_CALLBACK are deferred: they wait in their connection's
    // op list until the ops before them finish, and ordered completion then
    // hands them over for dispatch.
    OP_FILE_NOTIFY        = 6,
    OP_FILE_FLUSH         = 7,
    OP_SOCK_QUEUED_WRITE  = 8,
    OP_QUEUED_FILE_WRITE  = 9,
    OP_QUEUED_FILE_READ   = 10,
    NUM_OP_TYPES
};

// Byte count of a deferred op handed over by ordered completion rather than
// taken from the port.
#define NT_BYTES_HANDED_OVER ((u32)-1)

// An event that waiters attach to an op and that ordered completion
// signals; freed by whoever drops the last reference.
struct NtSignal {
    volatile long refCount;
    HANDLE        event;        // manual-reset
};
NtSignal * NtSignalCreate ();   // holds one reference
void    NtSignalAddRef (NtSignal * signal);
void    NtSignalRelease (NtSignal * signal);

// The start of every packet posted to the port; the rest of the record is
// the owning layer's.
struct NtOp {
    OVERLAPPED overlapped;
    u32        opType;
    u32        ioId;            // 0: the op has no io id
    u8         notify;
    u8         active;          // 1 while pending; 0 once it finished before the ops ahead of it
    NtSignal * signalComplete;
    TLink      link;            // in the connection's op list, in issue order
};

// A zero-filled record of `bytes` that starts with an NtOp of the given type,
// active and in no list.
void *  NtOpAlloc (size_t bytes, unsigned opType);
// Fatal "!signalComplete" while a completion signal is still attached.
void    NtOpFree (NtOp * op);

//============================================================================
// Connections: the header of every file and socket object
//============================================================================
enum ENtIoType {
    NT_FILE           = 0,
    NT_SOCKET         = 1,
    NT_SOCKET_DELETED = 2,
    NUM_NT_LAYERS     = 2,
};

struct NtConn {
    // One reference, the owner's.
    explicit NtConn (unsigned ioType);
    ~NtConn ();
    NtConn (const NtConn &)             = delete;
    NtConn & operator= (const NtConn &) = delete;

    OsCritSect critsect;            // guards the op list and the io ids
    u32        ioType;
    union {
        HANDLE fileHandle;
        SOCKET sock;
    };
    LIST_DECL(NtOp, link) opList;
    u32        nextIoId;            // last io id handed out
    u32        lastCompletedIoId;
    volatile long refCount;         // 1 for the owner + 1 per pending op
    union {
        ExeFileNotifyProc fileNotify;
        ExeSockNotifyProc sockNotify;
    };
    void *     ownerValue;
};

// The io id after `id`: 1, 2, ... 0xFFFFFFFF, 1; 0 is never an io id.
inline u32 NtIoIdNext (u32 id) {
    return id == 0xFFFFFFFFu ? 1 : id + 1;
}
// The connection's next io id; the caller holds the connection's lock.
u32     NtConnTakeIoId (NtConn * conn);

void    NtConnAddRef (NtConn * conn);
// Dropping the last reference destroys the connection through its layer.
void    NtConnRelease (NtConn * conn);

// Ordered completion of a finished op: operations of one connection are
// freed, counted in lastCompletedIoId and signalled in issue order. An op
// that finishes while ops ahead of it are pending only loses its active flag
// and waits. Returns a deferred op that has now reached the head, for the
// caller to dispatch (NtOpDispatch with NT_BYTES_HANDED_OVER), or null.
NtOp *  NtConnCompleteOp (NtConn * conn, NtOp * op);

// Posts an op to the port as completed with `bytes`; a worker dispatches it
// with conn as the key (null for callbacks).
void    NtOpPost (NtConn * conn, NtOp * op, u32 bytes);
// Joins a file or socket handle to the port with conn as its key.
bool    NtPortJoin (HANDLE handle, NtConn * conn);

// Runs the handler of a completed op, then ordered completion where its type
// asks for it, then any op that hands over. conn is null for callbacks.
void    NtOpDispatch (NtConn * conn, NtOp * op, u32 bytes);

//============================================================================
// The file and socket layers as the worker pool sees them
//============================================================================
struct NtIoLayer {
    void (*initialize) ();                  // from NtInitialize, once the workers run
    void (*shutdown) (unsigned timeoutMs);  // from NtShutdown, while the workers still run
    void (*cleanup) ();                     // from NtShutdown, after the workers have ended
    void (*destroy) (NtConn * conn);        // the connection's last reference is gone
    // Handles one op of the layer's types (bytes NT_BYTES_HANDED_OVER for a
    // handed-over op). For reads and writes of files, true says the op is
    // finished and goes on to ordered completion; otherwise ignored.
    bool (*complete) (NtConn * conn, NtOp * op, u32 bytes);
};

// Each layer registers itself when it fills its slots of the operation
// table. Returns the record replaced; null unregisters.
const NtIoLayer * NtIoLayerRegister (unsigned ioType, const NtIoLayer * layer);
const NtIoLayer * NtIoLayerGet (unsigned ioType);
