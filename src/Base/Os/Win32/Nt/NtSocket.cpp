// NtSocket: overlapped TCP sockets with connect deadlines, a send queue of copied data and a fixed receive buffer.
// Connects, sends, receives, disconnects and closing; the "NtListen" thread, listening ports and incoming identification.
#include "Base/Os/Win32/Nt/NtSocket.h"
#include "Base/Os/Win32/Nt/NtForTest.h"
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <mswsock.h>
#include <atomic>
#include <new>
#include <string.h>

// A socket object; the connection header comes first, so the worker pool's
// NtConn * and the owner's NtSocket * name the same object.
struct NtSocket {
    NtSocket () : conn(NT_SOCKET), connType(0), held(0), minSendBuffer(0), created(0), listen(nullptr) {
        memset(&readOp.overlapped, 0, sizeof(readOp.overlapped));
        readOp.opType         = OP_SOCK_READ;
        readOp.ioId           = 0;
        readOp.notify         = 0;
        readOp.active         = 1;
        readOp.signalComplete = nullptr;
        memset(&readRecord, 0, sizeof(readRecord));
        memset(&peerAddr, 0, sizeof(peerAddr));
    }

    NtConn            conn;             // conn.sock: INVALID_SOCKET once disconnected
    TLink             acceptLink;       // in the accept list until identified; under the accept lock
    unsigned          connType;
    NtOp              readOp;           // the one receive in flight; never in the op list
    ExeSockReadRecord readRecord;
    unsigned          held;             // bytes at the front of recvBuffer; only the read path touches it
    unsigned          minSendBuffer;
    u32               created;          // layer clock
    NtListen *        listen;           // the port that accepted it, for the accept record
    ExeAddr           peerAddr;
    u8                recvBuffer[NT_SOCK_RECV_BYTES];
};

namespace {

// A send operation. Queued data is copied behind the header; a notified send
// points at the caller's buffer instead.
struct NtSockSend {
    NtOp                    op;
    u32                     queuedMs;       // layer clock
    unsigned                capacity;       // 0 for the caller's buffer: nothing may be appended
    unsigned                used;
    unsigned                sentDirect;     // taken by a direct send when issued
    const u8 *              buffer;
    ExeSockSendNotifyRecord record;
    u8                      data[1];
};

// A connect on its way; on the connect list (through op.link, sorted by
// deadline) until its completion or until it is cancelled or expires.
struct NtSockConnect {
    NtOp              op;
    u32               cancelId;
    ExeAddr           remote;
    ExeSockNotifyProc notifyProc;
    void *            ownerValue;
    u32               deadline;             // layer clock
    u32               bytesSent;
    NtSocket *        sock;
};

} // namespace

struct NtListen {
    TLink             link;                 // in the listen list; under the connect/listen lock
    u32               localAddr;
    unsigned          port;
    SOCKET            sock;
    ExeSockNotifyProc notifyProc;
    unsigned          sendBufferBytes;
    unsigned          recvBufferBytes;
    bool              closing;
};

namespace {

struct SockLayerState {
    // The connect/listen lock: the connect list, the listen list and its
    // version, the thread's start. A socket's lock may be taken under it,
    // never the other way round.
    CRITICAL_SECTION                  lock;
    LIST_DECL(NtOp, link)             connectList;
    LIST_DECL(NtListen, link)         listenList;
    unsigned                          listenVersion;
    // The accept list has a lock of its own; a socket's lock may be taken under it.
    CRITICAL_SECTION                  acceptLock;
    LIST_DECL(NtSocket, acceptLink)   acceptList;
    ExeTimer *                        acceptTimer;
    void *                            thread;
    HANDLE                            event;        // wakes the "NtListen" thread
    std::atomic<bool>                 running;

    SockLayerState () : listenVersion(0), acceptTimer(nullptr), thread(nullptr), event(nullptr), running(false) {
        InitializeCriticalSection(&lock);
        InitializeCriticalSection(&acceptLock);
    }
};

} // namespace

// Built on first use, before main, and never destroyed: a process that ends
// without the executive's exit routine may still have workers touching it.
static SockLayerState * State () {
    alignas(SockLayerState) static u8 s_storage[sizeof(SockLayerState)];
    static SockLayerState *           s_state = new (s_storage) SockLayerState;
    return s_state;
}

static volatile long                s_nextConnectCancelId = 1;
static std::atomic<NtSockClockProc> s_clock;
static LPFN_CONNECTEX               s_connectEx;

static u32 Now () {
    NtSockClockProc clock = s_clock.load();
    return clock ? clock() : ExeTimeGetMs();
}

NtSockClockProc NtSockSetClockForTest (NtSockClockProc clock) {
    return s_clock.exchange(clock);
}

static NtSocket * SockOf (NtConn * conn) {
    return reinterpret_cast<NtSocket *>(conn);
}

static std::atomic<NtSockCloseHook> s_closeHook;

NtSockCloseHook NtSockSetCloseHookForTest (NtSockCloseHook hook) {
    return s_closeHook.exchange(hook);
}

// Linger on with a zero time-out: the peer sees a reset, and nothing waits.
static void AbortiveClose (SOCKET sock) {
    linger lingerOpt = { 1, 0 };
    setsockopt(sock, SOL_SOCKET, SO_LINGER, (const char *)&lingerOpt, sizeof(lingerOpt));
    if (NtSockCloseHook hook = s_closeHook.load())
        hook(sock);
    closesocket(sock);
}

// Under the socket's lock.
static void DisconnectLocked (NtSocket * s) {
    SOCKET sock = s->conn.sock;
    if (sock == INVALID_SOCKET)
        return;
    s->conn.sock = INVALID_SOCKET;
    AbortiveClose(sock);
}

static void Disconnect (NtSocket * s) {
    COsCritSectLock lock(&s->conn.critsect);
    DisconnectLocked(s);
}

static void SetBuffers (SOCKET sock, unsigned sendBufferBytes, unsigned recvBufferBytes) {
    if (sendBufferBytes) {
        int size = (int)sendBufferBytes;
        setsockopt(sock, SOL_SOCKET, SO_SNDBUF, (const char *)&size, sizeof(size));
    }
    if (recvBufferBytes) {
        int size = (int)recvBufferBytes;
        setsockopt(sock, SOL_SOCKET, SO_RCVBUF, (const char *)&size, sizeof(size));
    }
}

static bool SetNonBlocking (SOCKET sock) {
    u_long on = 1;
    return ioctlsocket(sock, FIONBIO, &on) == 0;
}

static NtSocket * SocketCreate (SOCKET sock, unsigned connType) {
    NtSocket * s          = new (MEM_ALLOC(sizeof(NtSocket))) NtSocket;
    s->conn.sock          = sock;
    s->connType           = connType;
    s->created            = Now();
    ExeIoPerfAdd(IOPERF_SOCKETS, 1);
    return s;
}

static void SocketFree (NtSocket * s) {
    SockLayerState * state = State();
    EnterCriticalSection(&state->acceptLock);
    s->acceptLink.Unlink();
    LeaveCriticalSection(&state->acceptLock);
    ASSERT_TEXT(!s->readOp.signalComplete, "!signalComplete");
    ExeIoPerfAdd(IOPERF_SOCKETS, -1);
    s->conn.ioType = NT_SOCKET_DELETED;
    s->~NtSocket();
    MemFree(s);
}

//============================================================================
// Receiving
//============================================================================
// Takes the read's reference; a read that cannot start completes with no
// bytes, which drops it again.
static void IssueRead (NtSocket * s) {
    NtConnAddRef(&s->conn);
    OsCritSectEnter(&s->conn.critsect);
    bool failed = true;
    if (s->conn.sock != INVALID_SOCKET) {
        memset(&s->readOp.overlapped, 0, sizeof(s->readOp.overlapped));
        WSABUF buffer = { NT_SOCK_RECV_BYTES - s->held, (char *)s->recvBuffer + s->held };
        DWORD  flags  = 0;
        if (!WSARecv(s->conn.sock, &buffer, 1, nullptr, &flags, &s->readOp.overlapped, nullptr)
            || WSAGetLastError() == WSA_IO_PENDING)
            failed = false;
        else
            DisconnectLocked(s);
    }
    OsCritSectLeave(&s->conn.critsect);
    if (failed)
        NtOpPost(&s->conn, &s->readOp, 0);
}

// An incoming socket without a notify procedure names its owner through its
// first bytes. Returns false to stop receiving.
static bool Identify (NtSocket * s) {
    unsigned          headerSize, connType;
    u32               key, value;
    ExeSockNotifyProc notifyProc = ExeIoFindConnType(s->recvBuffer, s->held, &headerSize, &connType, &key, &value);
    if (!notifyProc)
        return false;

    SockLayerState * state = State();
    EnterCriticalSection(&state->acceptLock);
    s->acceptLink.Unlink();
    LeaveCriticalSection(&state->acceptLock);

    s->connType      = connType;
    s->conn.sockNotify = notifyProc;
    ExeSockAcceptRecord record = {};
    record.listen    = s->listen;
    record.peerAddr = s->peerAddr;
    record.connType  = connType;
    record.key       = key;
    record.value     = value;
    record.data      = s->recvBuffer + headerSize;
    record.bytes     = s->held - headerSize;
    if (!notifyProc(s, IO_SOCK_NOTIFY_IDENTIFIED, &record, &s->conn.ownerValue))
        return false;
    s->held -= headerSize;
    memmove(s->recvBuffer, s->recvBuffer + headerSize, s->held);
    return true;
}

// Returns true to issue the next read.
static bool DispatchRead (NtSocket * s, u32 bytes) {
    s->held += bytes;
    if (!s->conn.sockNotify) {
        if (!Identify(s))
            return false;
        if (!s->held)
            return true;
    }

    ExeSockNotifyProc notifyProc = s->conn.sockNotify;
    if (!notifyProc)
        return false;
    ExeSockReadRecord * record = &s->readRecord;
    record->data     = s->recvBuffer;
    record->bytes    = s->held;
    record->consumed = 0;
    if (!notifyProc(s, IO_SOCK_NOTIFY_DATA, record, &s->conn.ownerValue))
        return false;

    unsigned consumed = record->consumed;
    if (consumed == s->held) {
        s->held = 0;
        return true;
    }
    int rest = (int)s->held - (int)consumed;
    if (rest < 0 || s->held > NT_SOCK_RECV_BYTES) {
        LogPrint(LOG_ERROR, "SocketDispatchRead error for %p: %d %d %d\r\n", (void *)notifyProc, rest, (int)bytes,
                 (int)consumed);
        return false;
    }
    memmove(s->recvBuffer, s->recvBuffer + consumed, (size_t)rest);
    s->held = (unsigned)rest;
    // A full buffer that the owner does not drain ends receiving.
    return s->held < NT_SOCK_RECV_BYTES;
}

// Takes what the system holds already without another overlapped read.
// Returns the bytes read, 0 when the stream ended or failed, and -1 when
// nothing is there yet.
static int ReadDirect (NtSocket * s) {
    COsCritSectLock lock(&s->conn.critsect);
    if (s->conn.sock == INVALID_SOCKET)
        return 0;
    int got = recv(s->conn.sock, (char *)s->recvBuffer + s->held, (int)(NT_SOCK_RECV_BYTES - s->held), 0);
    if (got > 0)
        return got;
    if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
        return -1;
    return 0;
}

static void ReadComplete (NtSocket * s, u32 bytes) {
    // No bytes: the peer closed, or the socket was disconnected.
    if (bytes && DispatchRead(s, bytes)) {
        // A completion costs far more than a direct call: drain what has
        // arrived meanwhile, within a bound, so that other sockets get
        // their turn on this worker.
        bool more = true;
        for (unsigned turn = 0; more && turn < NT_SOCK_DIRECT_READS; ++turn) {
            int got = ReadDirect(s);
            if (got < 0)
                break;
            more = got > 0 && DispatchRead(s, (u32)got);
        }
        if (more)
            IssueRead(s);
    }
    NtConnRelease(&s->conn);
}

//============================================================================
// Sending
//============================================================================
// Under the socket's lock, with op at the head of the op list. tryDirect:
// the system may take some of it at once, which costs far less than an
// overlapped send.
static void IssueSendLocked (NtSocket * s, NtSockSend * op, bool tryDirect) {
    ExeIoPerfAdd(IOPERF_SOCK_BYTES_QUEUED, -(int)op->used);
    ExeIoPerfAdd(IOPERF_SOCK_BYTES_WRITING, (int)op->used);
    op->op.opType = OP_SOCK_WRITE;
    ASSERT_TEXT(!op->op.overlapped.hEvent, "!op->overlapped.hEvent");
    if (s->conn.sock != INVALID_SOCKET) {
        bool failed = false;
        if (tryDirect) {
            int sent = send(s->conn.sock, (const char *)op->buffer, (int)op->used, 0);
            if (sent == (int)op->used) {
                // Done already: only its completion is left, in order.
                op->sentDirect = op->used;
                NtOpPost(&s->conn, &op->op, 0);
                return;
            }
            if (sent > 0)
                op->sentDirect = (unsigned)sent;
            else
                failed = sent == 0 || WSAGetLastError() != WSAEWOULDBLOCK;
        }
        if (!failed) {
            WSABUF buffer = { op->used - op->sentDirect, (char *)op->buffer + op->sentDirect };
            if (!WSASend(s->conn.sock, &buffer, 1, nullptr, 0, &op->op.overlapped, nullptr)
                || WSAGetLastError() == WSA_IO_PENDING)
                return;
        }
        DisconnectLocked(s);
    }
    op->sentDirect = 0;
    NtOpPost(&s->conn, &op->op, 0);
}

static unsigned RoundUpSendCapacity (unsigned bytes, unsigned minSendBuffer) {
    // Whole units, so that the next small send finds room behind this one.
    u64 capacity = ((u64)bytes + NT_SOCK_MIN_SEND_OP_BYTES - 1) / NT_SOCK_MIN_SEND_OP_BYTES * NT_SOCK_MIN_SEND_OP_BYTES;
    if (capacity < minSendBuffer)
        capacity = minSendBuffer;
    return (unsigned)capacity;
}

// A reference for a new operation, unless the last one is gone already and
// the object is closing: an idle socket whose reading stopped has none left.
static bool TryAddRef (NtConn * conn) {
    long count = conn->refCount;
    while (count > 0) {
        long before = InterlockedCompareExchange(&conn->refCount, count + 1, count);
        if (before == count)
            return true;
        count = before;
    }
    return false;
}

// Under the socket's lock; null when the object is closing.
static NtSockSend * NewSendOp (NtSocket * s, unsigned capacity) {
    if (!TryAddRef(&s->conn))
        return nullptr;
    NtSockSend * op = (NtSockSend *)NtOpAlloc(offsetof(NtSockSend, data) + (capacity ? capacity : 1),
                                              OP_SOCK_QUEUED_WRITE);
    op->queuedMs    = Now();
    op->capacity    = capacity;
    op->buffer      = op->data;
    op->op.ioId     = NtConnTakeIoId(&s->conn);
    op->record.ioId = op->op.ioId;
    s->conn.opList.LinkTail(&op->op);
    return op;
}

// Under the socket's lock, with the op list not empty: a send that has waited
// too long on a connection that has lived long enough is a peer that no
// longer reads.
static bool IsBacklogged (NtSocket * s) {
    NtOp * head = s->conn.opList.Head();
    if (!head)
        return false;
    u32 now      = Now();
    u32 queueAge = now - ((NtSockSend *)head)->queuedMs;
    u32 connAge  = now - s->created;
    if ((i32)queueAge < (i32)NT_SOCK_BACKLOG_QUEUE_MS || (i32)connAge < (i32)NT_SOCK_BACKLOG_CONN_MS)
        return false;
    ExeIoPerfAdd(IOPERF_DROPPED_BACKLOG, 1);
    if (s->connType)
        LogPrint(LOG_PERF, "Backlog, c:%u q:%u, i:%u", s->connType, queueAge, connAge);
    return true;
}

static bool NtSocketSend (NtSocket * s, const void * data, unsigned bytes) {
    ASSERT_TEXT(s, "sock");
    ASSERT_TEXT(data, "data");
    ASSERT_TEXT(bytes, "bytes");
    ASSERT_TEXT(s->conn.ioType == NT_SOCKET, "sock->ioType == NT_SOCKET");

    const u8 *      from = (const u8 *)data;
    unsigned        rest = bytes;
    COsCritSectLock lock(&s->conn.critsect);
    if (s->conn.sock == INVALID_SOCKET)
        return false;

    bool wasEmpty = s->conn.opList.Empty();
    if (wasEmpty) {
        // Most sends go straight out and copy nothing.
        int sent = send(s->conn.sock, (const char *)from, (int)rest, 0);
        if (sent == (int)rest)
            return true;
        if (sent > 0) {
            from += sent;
            rest -= (unsigned)sent;
        }
        else if (sent == 0 || WSAGetLastError() != WSAEWOULDBLOCK) {
            DisconnectLocked(s);
            return false;
        }
    }
    else if (IsBacklogged(s)) {
        // Dropped: the data was not accepted.
        DisconnectLocked(s);
        return false;
    }

    NtSockSend * tail = (NtSockSend *)s->conn.opList.Tail();
    if (tail && tail->op.opType == OP_SOCK_QUEUED_WRITE && tail->capacity > tail->used) {
        unsigned part = tail->capacity - tail->used;
        if (part > rest)
            part = rest;
        memcpy(tail->data + tail->used, from, part);
        tail->used += part;
        from += part;
        rest -= part;
        ExeIoPerfAdd(IOPERF_SOCK_BYTES_QUEUED, (int)part);
    }
    if (rest) {
        NtSockSend * op = NewSendOp(s, RoundUpSendCapacity(rest, s->minSendBuffer));
        if (!op)
            return false;
        memcpy(op->data, from, rest);
        op->used = rest;
        ExeIoPerfAdd(IOPERF_SOCK_BYTES_QUEUED, (int)rest);
    }
    // Otherwise ordered completion hands the queued op over when it reaches the head.
    if (wasEmpty)
        IssueSendLocked(s, (NtSockSend *)s->conn.opList.Head(), false);
    return true;
}

bool NtSocketSendNotify (NtSocket * s, const void * buffer, unsigned bytes, void * ownerValue) {
    ASSERT_TEXT(s, "sock");
    ASSERT_TEXT(buffer, "data");
    ASSERT_TEXT(bytes, "bytes");
    ASSERT_TEXT(s->conn.ioType == NT_SOCKET, "sock->ioType == NT_SOCKET");

    COsCritSectLock lock(&s->conn.critsect);
    if (s->conn.sock == INVALID_SOCKET)
        return false;
    bool wasEmpty = s->conn.opList.Empty();
    if (!wasEmpty && IsBacklogged(s)) {
        DisconnectLocked(s);
        return false;
    }
    NtSockSend * op       = NewSendOp(s, 0);
    if (!op)
        return false;
    op->buffer            = (const u8 *)buffer;
    op->used              = bytes;
    op->op.notify         = 1;
    op->record.ownerValue = ownerValue;
    ExeIoPerfAdd(IOPERF_SOCK_BYTES_QUEUED, (int)bytes);
    if (wasEmpty)
        IssueSendLocked(s, op, true);
    return true;
}

static void SendComplete (NtSocket * s, NtSockSend * op, u32 bytes) {
    ExeIoPerfAdd(IOPERF_SOCK_BYTES_WRITING, -(int)op->used);
    if (bytes + op->sentDirect < op->used) {
        // A failed or cut-short send leaves the stream broken.
        Disconnect(s);
        return;
    }
    if (op->op.notify) {
        ExeSockNotifyProc notifyProc = s->conn.sockNotify;
        if (notifyProc && !notifyProc(s, IO_SOCK_NOTIFY_SEND_WRITTEN, &op->record, &s->conn.ownerValue))
            Disconnect(s);
    }
}

// A queued op has reached the head of the op list.
static void IssueQueued (NtSocket * s, NtSockSend * op) {
    COsCritSectLock lock(&s->conn.critsect);
    IssueSendLocked(s, op, true);
}

//============================================================================
// The "NtListen" thread: connect deadlines and listening ports
//============================================================================
static unsigned NtListenThreadProc (ExeThreadRec *);

// Under the connect/listen lock.
static void EnsureThreadLocked (SockLayerState * state) {
    if (state->thread)
        return;
    state->event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!state->event)
        ExeFatal("CreateEvent %#x", GetLastError());
    state->running = true;
    state->thread  = ExeThreadCreate(NtListenThreadProc, nullptr, L"NtListen");
}

// Under the connect/listen lock: the record leaves the connect list and its
// socket closes, so that its connect completes as failed.
static void AbortConnectLocked (NtSockConnect * rec) {
    rec->op.link.Unlink();
    Disconnect(rec->sock);
}

static void AcceptOne (NtListen * listen, SOCKET sock, const sockaddr_in & peer);

struct ListenWatch {
    NtListen * listen[NT_SOCK_MAX_LISTEN];
    SOCKET     sock[NT_SOCK_MAX_LISTEN];
    bool       readable[NT_SOCK_MAX_LISTEN];
    unsigned   count;
    unsigned   version;
};

// Under the connect/listen lock.
static void RebuildWatch (SockLayerState * state, ListenWatch * watch) {
    watch->count   = 0;
    watch->version = state->listenVersion;
    NtListen * next;
    for (NtListen * listen = state->listenList.Head(); listen; listen = next) {
        next = state->listenList.Next(listen);
        if (listen->closing) {
            listen->link.Unlink();
            AbortiveClose(listen->sock);
            listen->~NtListen();
            MemFree(listen);
            continue;
        }
        bool seen = false;
        for (unsigned i = 0; i < watch->count; ++i)
            seen = seen || watch->sock[i] == listen->sock;
        if (seen || watch->count == NT_SOCK_MAX_LISTEN)
            continue;
        watch->listen[watch->count]   = listen;
        watch->sock[watch->count]     = listen->sock;
        watch->readable[watch->count] = false;
        ++watch->count;
    }
}

static unsigned NtListenThreadProc (ExeThreadRec *) {
    SockLayerState * state = State();
    ListenWatch      watch = {};
    watch.version          = (unsigned)-1;
    while (state->running) {
        // Only this thread frees listen records, so those it watches stay.
        for (unsigned i = 0; i < watch.count; ++i) {
            if (!watch.readable[i] || watch.listen[i]->closing)
                continue;
            watch.readable[i] = false;
            for (;;) {
                sockaddr_in peer   = {};
                int         length = sizeof(peer);
                SOCKET      sock   = accept(watch.sock[i], (sockaddr *)&peer, &length);
                if (sock == INVALID_SOCKET)
                    break;
                AcceptOne(watch.listen[i], sock, peer);
            }
        }

        EnterCriticalSection(&state->lock);
        u32 now = Now();
        while (NtOp * head = state->connectList.Head()) {
            NtSockConnect * rec = (NtSockConnect *)head;
            if ((i32)(rec->deadline - now) > 0)
                break;
            AbortConnectLocked(rec);
        }
        if (watch.version != state->listenVersion)
            RebuildWatch(state, &watch);
        LeaveCriticalSection(&state->lock);

        if (watch.count) {
            fd_set readSet;
            FD_ZERO(&readSet);
            for (unsigned i = 0; i < watch.count; ++i)
                FD_SET(watch.sock[i], &readSet);
            timeval wait = { 1, 0 };
            if (select(0, &readSet, nullptr, nullptr, &wait) > 0) {
                for (unsigned i = 0; i < watch.count; ++i)
                    watch.readable[i] = FD_ISSET(watch.sock[i], &readSet) != 0;
            }
        }
        else {
            WaitForSingleObject(state->event, 250);
        }
    }

    EnterCriticalSection(&state->lock);
    while (NtOp * head = state->connectList.Head())
        AbortConnectLocked((NtSockConnect *)head);
    if (watch.version != state->listenVersion)
        RebuildWatch(state, &watch);
    LeaveCriticalSection(&state->lock);
    return 0;
}

//============================================================================
// Connecting
//============================================================================
static LPFN_CONNECTEX GetConnectEx (SOCKET sock) {
    if (LPFN_CONNECTEX connectEx = s_connectEx)
        return connectEx;
    GUID           guid      = WSAID_CONNECTEX;
    LPFN_CONNECTEX connectEx = nullptr;
    DWORD          bytes     = 0;
    if (WSAIoctl(sock, SIO_GET_EXTENSION_FUNCTION_POINTER, &guid, sizeof(guid), &connectEx, sizeof(connectEx), &bytes,
                 nullptr, nullptr))
        return nullptr;
    s_connectEx = connectEx;
    return connectEx;
}

static unsigned ConnTypeOf (const void * data, unsigned bytes) {
    const u8 * b = (const u8 *)data;
    if (!bytes)
        return 0;
    if (b[0] || bytes < 12)
        return b[0];
    return b[1];
}

static void NtSocketConnect (u32 * cancelId, const ExeAddr * remote, ExeSockNotifyProc notifyProc,
                             void * ownerValue, const void * data, unsigned bytes, unsigned timeoutMs,
                             u32 localAddr, unsigned localPort, unsigned sendBufferBytes,
                             unsigned recvBufferBytes) {
    ASSERT(cancelId);
    ASSERT(remote);
    ASSERT(notifyProc);
    ASSERT(data || !bytes);
    SockLayerState * state = State();

    NtSocket * s       = SocketCreate(INVALID_SOCKET, ConnTypeOf(data, bytes));
    s->conn.sockNotify = notifyProc;
    s->conn.ownerValue = ownerValue;
    u32 id             = (u32)InterlockedExchangeAdd(&s_nextConnectCancelId, 2);
    ASSERT_TEXT(id & 1, "s_nextConnectCancelId & 1");
    *cancelId = id;

    NtSockConnect * rec = (NtSockConnect *)NtOpAlloc(sizeof(NtSockConnect), OP_SOCK_CONNECT);
    rec->cancelId       = id;
    rec->remote = *remote;
    rec->notifyProc     = notifyProc;
    rec->ownerValue     = ownerValue;
    rec->deadline       = s->created + (timeoutMs ? timeoutMs : NT_SOCK_CONNECT_TIMEOUT_MS);
    rec->sock           = s;
    ExeIoPerfAdd(IOPERF_CONNECTS_PENDING, 1);
    ExeIoPerfAdd(IOPERF_CONNECTS_STARTED, 1);

    // Any failure before the connect starts completes the record at once, as failed.
    bool           ready     = false;
    LPFN_CONNECTEX connectEx = nullptr;
    SOCKET         sock      = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (sock != INVALID_SOCKET) {
        s->conn.sock = sock;
        SetBuffers(sock, sendBufferBytes, recvBufferBytes);
        if (SetNonBlocking(sock) && NtPortJoin((HANDLE)sock, &s->conn)) {
            sockaddr_in local     = {};
            local.sin_family      = AF_INET;
            local.sin_addr.s_addr = localAddr;
            local.sin_port        = htons((u_short)localPort);
            if (bind(sock, (const sockaddr *)&local, sizeof(local)))
                LogPrint(LOG_ERROR, "Connect bind(port=%u) failed (err=%u)", localPort, (unsigned)WSAGetLastError());
            else
                ready = (connectEx = GetConnectEx(sock)) != nullptr;
        }
    }

    EnterCriticalSection(&state->lock);
    EnsureThreadLocked(state);
    NtOp * after = state->connectList.Tail();
    while (after && (i32)(((NtSockConnect *)after)->deadline - rec->deadline) > 0)
        after = state->connectList.Prev(after);
    if (after)
        state->connectList.Link(&rec->op, LIST_LINK_AFTER, after);
    else
        state->connectList.LinkHead(&rec->op);
    LeaveCriticalSection(&state->lock);

    if (ready) {
        sockaddr_in to;
        memcpy(&to, remote, sizeof(to));
        DWORD sent = 0;
        // The record may complete and be freed on a worker before this returns.
        OsCritSectEnter(&s->conn.critsect);
        SOCKET now = s->conn.sock;
        BOOL   ok  = now != INVALID_SOCKET
                  && connectEx(now, (const sockaddr *)&to, sizeof(to), const_cast<void *>(data), bytes, &sent,
                               &rec->op.overlapped);
        bool pending = ok || (now != INVALID_SOCKET && WSAGetLastError() == ERROR_IO_PENDING);
        OsCritSectLeave(&s->conn.critsect);
        if (pending)
            return;
    }
    // Nothing will come through the port for it: its completion decides by
    // the state of the socket, which did not connect.
    rec->op.overlapped.Internal = (ULONG_PTR)-1;
    NtOpPost(&s->conn, &rec->op, 0);
}

static void ConnectComplete (NtSocket * s, NtSockConnect * rec, u32 bytes) {
    SockLayerState * state = State();
    EnterCriticalSection(&state->lock);
    rec->op.link.Unlink();
    LeaveCriticalSection(&state->lock);

    bool connected = false;
    OsCritSectEnter(&s->conn.critsect);
    if (s->conn.sock != INVALID_SOCKET && rec->op.overlapped.Internal == 0) {
        DWORD seconds = 0;
        int   length  = sizeof(seconds);
        // SO_CONNECT_TIME is all ones on a socket that never connected.
        if (getsockopt(s->conn.sock, SOL_SOCKET, SO_CONNECT_TIME, (char *)&seconds, &length) || seconds != 0xFFFFFFFF) {
            connected = true;
            setsockopt(s->conn.sock, SOL_SOCKET, SO_UPDATE_CONNECT_CONTEXT, nullptr, 0);
        }
    }
    OsCritSectLeave(&s->conn.critsect);
    rec->bytesSent = bytes;

    ExeSockConnectResult result = {};
    result.ownerValue           = rec->ownerValue;
    result.remoteAddr = rec->remote;
    result.connType             = s->connType;
    if (connected) {
        if (s->conn.sockNotify(s, IO_SOCK_NOTIFY_CONNECTED, &result, &s->conn.ownerValue))
            IssueRead(s);
    }
    else {
        rec->notifyProc(nullptr, IO_SOCK_NOTIFY_CONNECT_FAILED, &result, nullptr);
        // The object has no owner: it frees itself without a word.
        s->conn.sockNotify = nullptr;
    }
    NtConnRelease(&s->conn);
    NtOpFree(&rec->op);
    ExeIoPerfAdd(IOPERF_CONNECTS_PENDING, -1);
}

static void NtSocketConnectCancel (ExeSockNotifyProc notifyProc, u32 cancelId) {
    SockLayerState * state = State();
    EnterCriticalSection(&state->lock);
    NtOp * next;
    for (NtOp * op = state->connectList.Head(); op; op = next) {
        next                = state->connectList.Next(op);
        NtSockConnect * rec = (NtSockConnect *)op;
        if (rec->notifyProc == notifyProc && (!cancelId || rec->cancelId == cancelId))
            AbortConnectLocked(rec);
    }
    LeaveCriticalSection(&state->lock);
}

//============================================================================
// Accepting
//============================================================================
static int AcceptTimerProc (void *) {
    SockLayerState * state = State();
    u32              now   = Now();
    int              wait  = EXE_TIMER_STOP;
    // A socket still listed is not freed yet (freeing unlinks it under this
    // lock first), so it can be disconnected here.
    EnterCriticalSection(&state->acceptLock);
    NtSocket * next;
    for (NtSocket * s = state->acceptList.Head(); s; s = next) {
        next    = state->acceptList.Next(s);
        i32 age = (i32)(now - s->created);
        if (age >= (i32)NT_SOCK_ACCEPT_TIMEOUT_MS) {
            s->acceptLink.Unlink();
            ExeIoPerfAdd(IOPERF_DROPPED_SILENT, 1);
            Disconnect(s);
            continue;
        }
        int left = (int)NT_SOCK_ACCEPT_TIMEOUT_MS - age;
        if (left < (int)NT_SOCK_ACCEPT_RECHECK_MS)
            left = NT_SOCK_ACCEPT_RECHECK_MS;
        if (wait == EXE_TIMER_STOP || left < wait)
            wait = left;
    }
    LeaveCriticalSection(&state->acceptLock);
    return wait;
}

static void AcceptOne (NtListen * listen, SOCKET sock, const sockaddr_in & peer) {
    SockLayerState * state = State();
    ExeIoPerfAdd(IOPERF_ACCEPTED, 1);
    if (!SetNonBlocking(sock)) {
        AbortiveClose(sock);
        return;
    }
    SetBuffers(sock, listen->sendBufferBytes, listen->recvBufferBytes);
    NtSocket * s = SocketCreate(sock, 0);
    s->listen    = listen;
    memcpy(&s->peerAddr, &peer, sizeof(peer));
    if (!NtPortJoin((HANDLE)sock, &s->conn)) {
        NtConnRelease(&s->conn);
        return;
    }

    if (ExeSockNotifyProc notifyProc = listen->notifyProc) {
        s->conn.sockNotify         = notifyProc;
        ExeSockAcceptRecord record = {};
        record.listen              = listen;
        record.peerAddr = s->peerAddr;
        if (notifyProc(s, IO_SOCK_NOTIFY_IDENTIFIED, &record, &s->conn.ownerValue))
            IssueRead(s);
    }
    else {
        EnterCriticalSection(&state->acceptLock);
        bool first = state->acceptList.Empty();
        state->acceptList.LinkTail(s);
        ExeTimer * timer = state->acceptTimer;
        LeaveCriticalSection(&state->acceptLock);
        if (first && timer)
            ExeTimerSet(timer, NT_SOCK_ACCEPT_TIMEOUT_MS, EXE_TIMER_SET_EARLIER);
        IssueRead(s);
    }
    // The creation reference: from here the object lives by its operations.
    NtConnRelease(&s->conn);
}

NtListen * NtSocketListen (unsigned port, ExeSockNotifyProc notifyProc, unsigned sendBufferBytes,
                           unsigned recvBufferBytes, u32 localAddr) {
    ExeInitOnce();
    SOCKET sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (sock == INVALID_SOCKET)
        return nullptr;
    sockaddr_in local     = {};
    local.sin_family      = AF_INET;
    local.sin_addr.s_addr = localAddr;
    local.sin_port        = htons((u_short)port);
    if (bind(sock, (const sockaddr *)&local, sizeof(local))) {
        LogPrint(LOG_ERROR, "Listen bind(port=%u) failed (err=%u)", port, (unsigned)WSAGetLastError());
        closesocket(sock);
        return nullptr;
    }
    if (!port) {
        int length = sizeof(local);
        getsockname(sock, (sockaddr *)&local, &length);
        port = ntohs(local.sin_port);
    }
    if (!SetNonBlocking(sock) || listen(sock, NT_SOCK_LISTEN_BACKLOG)) {
        closesocket(sock);
        return nullptr;
    }

    NtListen * rec        = new (MEM_ALLOCZ(sizeof(NtListen))) NtListen;
    rec->localAddr        = localAddr;
    rec->port             = port;
    rec->sock             = sock;
    rec->notifyProc       = notifyProc;
    rec->sendBufferBytes  = sendBufferBytes;
    rec->recvBufferBytes  = recvBufferBytes;
    SockLayerState * state = State();
    EnterCriticalSection(&state->lock);
    state->listenList.LinkTail(rec);
    ++state->listenVersion;
    EnsureThreadLocked(state);
    LeaveCriticalSection(&state->lock);
    SetEvent(state->event);
    return rec;
}

void NtSocketListenClose (NtListen * listen) {
    ASSERT(listen);
    SockLayerState * state = State();
    EnterCriticalSection(&state->lock);
    listen->closing = true;
    ++state->listenVersion;
    LeaveCriticalSection(&state->lock);
    SetEvent(state->event);
}

void NtSocketListenSetBuffers (NtListen * listen, unsigned sendBufferBytes, unsigned recvBufferBytes) {
    ASSERT(listen);
    SockLayerState * state = State();
    EnterCriticalSection(&state->lock);
    listen->sendBufferBytes = sendBufferBytes;
    listen->recvBufferBytes = recvBufferBytes;
    LeaveCriticalSection(&state->lock);
}

unsigned NtSocketListenGetPort (NtListen * listen) {
    ASSERT(listen);
    return listen->port;
}

//============================================================================
// Disconnecting, deleting and settings
//============================================================================
static void NtSocketDisconnect (NtSocket * s) {
    ASSERT_TEXT(s, "sock");
    Disconnect(s);
}

static void NtSocketDelete (NtSocket * s) {
    ASSERT_TEXT(s, "sock");
    if (s->conn.ioType != NT_SOCKET) {
        LogPrint(LOG_ERROR, "NtSocketDelete %u %p", s->conn.ioType, (void *)s->conn.sockNotify);
        return;
    }
    SocketFree(s);
}

void NtSocketSetNotifyProc (NtSocket * s, ExeSockNotifyProc notifyProc) {
    ASSERT_TEXT(s, "sock");
    s->conn.sockNotify = notifyProc;
}

void NtSocketSetMinSendBuffer (NtSocket * s, unsigned bytes) {
    ASSERT_TEXT(s, "sock");
    COsCritSectLock lock(&s->conn.critsect);
    s->minSendBuffer = bytes;
}

static void NtSocketSetDelay (NtSocket * s, bool delay) {
    ASSERT_TEXT(s, "sock");
    COsCritSectLock lock(&s->conn.critsect);
    if (s->conn.sock == INVALID_SOCKET)
        return;
    BOOL noDelay = delay ? FALSE : TRUE;
    setsockopt(s->conn.sock, IPPROTO_TCP, TCP_NODELAY, (const char *)&noDelay, sizeof(noDelay));
}

unsigned NtSockGetSendOpsForTest (NtSocket * s, NtSockOpInfo * ops, unsigned maxOps) {
    COsCritSectLock lock(&s->conn.critsect);
    unsigned count = 0;
    for (NtOp * op = s->conn.opList.Head(); op; op = s->conn.opList.Next(op), ++count) {
        if (count >= maxOps)
            continue;
        const NtSockSend * send = (const NtSockSend *)op;
        ops[count].opType       = op->opType;
        ops[count].bytes        = send->used;
        ops[count].capacity     = send->capacity;
    }
    return count;
}

//============================================================================
// The layer as the worker pool sees it
//============================================================================
// The last pending operation has ended.
static void SocketDestroy (NtConn * conn) {
    NtSocket * s = SockOf(conn);
    OsCritSectEnter(&conn->critsect);
    ExeSockNotifyProc notifyProc = conn->sockNotify;
    conn->sockNotify             = nullptr;
    DisconnectLocked(s);
    OsCritSectLeave(&conn->critsect);
    if (notifyProc) {
        // The owner frees the object with ExeSockDelete, from here on or later.
        notifyProc(s, IO_SOCK_NOTIFY_CLOSED, nullptr, &conn->ownerValue);
        return;
    }
    SocketFree(s);
}

static bool SocketComplete (NtConn * conn, NtOp * op, u32 bytes) {
    NtSocket * s = SockOf(conn);
    switch (op->opType) {
        case OP_SOCK_CONNECT:
            ConnectComplete(s, (NtSockConnect *)op, bytes);
            break;
        case OP_SOCK_READ:
            ReadComplete(s, bytes);
            break;
        case OP_SOCK_WRITE:
            SendComplete(s, (NtSockSend *)op, bytes);
            break;
        case OP_SOCK_QUEUED_WRITE:
            IssueQueued(s, (NtSockSend *)op);
            break;
        DEFAULT_FATAL(op->opType);
    }
    return true;
}

static void SockLayerInitialize () {
    SockLayerState * state = State();
    EnterCriticalSection(&state->acceptLock);
    if (!state->acceptTimer)
        ExeTimerCreate(&state->acceptTimer, AcceptTimerProc, EXE_TIMER_STOP, nullptr, nullptr);
    LeaveCriticalSection(&state->acceptLock);
}

// Stops the "NtListen" thread, which fails the connects still pending;
// connects or ports left over after that are owners that never ended.
static void SockLayerShutdown (unsigned timeoutMs) {
    SockLayerState * state = State();
    EnterCriticalSection(&state->lock);
    void * thread  = state->thread;
    state->running = false;
    LeaveCriticalSection(&state->lock);
    if (thread) {
        SetEvent(state->event);
        WaitForSingleObject((HANDLE)thread, timeoutMs);
        CloseHandle((HANDLE)thread);
        CloseHandle(state->event);
        state->thread = nullptr;
        state->event  = nullptr;
    }
    EnterCriticalSection(&state->lock);
    ASSERT_TEXT(!state->connectList.Head(), "!s_connectList.Head()");
    ASSERT_TEXT(!state->listenList.Head(), "!s_listenList.Head()");
    LeaveCriticalSection(&state->lock);
}

static void SockLayerCleanup () {
    SockLayerState * state = State();
    EnterCriticalSection(&state->acceptLock);
    ExeTimer * timer   = state->acceptTimer;
    state->acceptTimer = nullptr;
    LeaveCriticalSection(&state->acceptLock);
    if (timer)
        ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
}

static const NtIoLayer s_sockLayer = {
    SockLayerInitialize, SockLayerShutdown, SockLayerCleanup, SocketDestroy, SocketComplete,
};

void NtSocketApiInit (ExeApi * api) {
    State();
    api->sockConnect          = NtSocketConnect;
    api->sockConnectCancel    = NtSocketConnectCancel;
    api->sockSend             = NtSocketSend;
    api->sockSendNotify       = NtSocketSendNotify;
    api->sockDisconnect       = NtSocketDisconnect;
    api->sockDelete           = NtSocketDelete;
    api->sockSetNotifyProc    = NtSocketSetNotifyProc;
    api->sockSetMinSendBuffer = NtSocketSetMinSendBuffer;
    api->sockSetDelay         = NtSocketSetDelay;
    api->sockListen           = NtSocketListen;
    api->sockListenClose      = NtSocketListenClose;
    api->sockListenSetBuffers = NtSocketListenSetBuffers;
    NtIoLayerRegister(NT_SOCKET, &s_sockLayer);
}
