// GcConn: the network client's connections to the authentication and game servers.
// Finds the authentication server, connects and retries, and posts every socket event to the main context.
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcApiForTest.h"

#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Random.h"
#include "Base/Rtl/Time.h"
#include "Base/Services/Dns.h"
#include "Engine/Event/Event.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Net/Msg/Msg.h"

#include <atomic>
#include <new>
#include <stddef.h>

// The authentication server's connect data: the connection type word, then
// the build, the program id and the protocol version, little-endian.
#define GC_AUTH_CONNECT_TYPE    0x000C0400
#define GC_AUTH_CONNECT_VERSION 4
// Buffers of the connect call: system defaults for the deadline and the
// local port, 64 KiB less one for either direction.
#define GC_CONNECT_TIMEOUT_MS   0
#define GC_CONNECT_BUFFER_BYTES 0xFFFF
// The last authentication server that answered, kept in the local archive
// for half a day less a second: {24-byte address, u32 seconds written}.
#define GC_CACHE_FILE_ID        2
#define GC_CACHE_STREAM         2
#define GC_CACHE_MAX_AGE        43199

struct GcCachedRecord {
    ExeAddr addr;
    u32     seconds;
};
static_assert(sizeof(GcCachedRecord) == 28, "the cached address record is 28 bytes");

struct GcConnRec {
    u32               connectionId;
    TLink             link;
    u32               protocol;
    unsigned          choice;
    u32               cancelId;
    NtSocket *        socket;
    unsigned          retries;
    ExeAddr           addr;
    TArray<u8>        data;
    std::atomic<long> refCount;
};

static OsCritSect        s_lock;
static bool              s_lockReady;
static EventContext *    s_context;
static unsigned          s_serverPort;
static RandomGen         s_random;
static unsigned          s_choice;
static u32               s_pendingLookups; // bit per name choice
static GcConnRec *       s_authRec;
static TArray<ExeAddr>   s_addrs;
static bool              s_explicit;
static ExeAddr           s_cached;
static unsigned          s_nameFlags;
static std::atomic<long> s_pendingOps;
// Few connections live at once (one to each server): a list serves as the
// connection table.
static TListBase        s_recs(offsetof(GcConnRec, link));
static u32              s_lastConnId;
static GcConnLookupProc s_lookupForTest;
static GcConnClockProc  s_clockForTest;
static bool             s_cachedStale; // memory forgot an address the archive still holds

static void Lock () {
    if (!s_lockReady) {
        OsCritSectInit(&s_lock);
        s_lockReady = true;
    }
    OsCritSectEnter(&s_lock);
}

static void Unlock () {
    OsCritSectLeave(&s_lock);
}

static bool AddrIsZero (const ExeAddr * addr) {
    static const ExeAddr zero = {};
    return MemCmp(addr, &zero, sizeof(zero)) == 0;
}

static GcConnRec * FindRec (u32 connectionId) {
    for (GcConnRec * rec = (GcConnRec *)s_recs.Head(); rec; rec = (GcConnRec *)s_recs.Next(rec)) {
        if (rec->connectionId == connectionId)
            return rec;
    }
    return nullptr;
}

//============================================================================
// Connection records
//============================================================================
static GcConnRec * CreateRec (u32 protocol, unsigned choice, unsigned retries, const ExeAddr * addr, const void * data,
                              unsigned bytes) {
    GcConnRec * rec = new (MemAlloc(sizeof(GcConnRec), MEM_ZERO, __FILE__, __LINE__)) GcConnRec;
    do {
        rec->connectionId = s_lastConnId == 0xFFFFFFFF ? 1 : s_lastConnId + 1;
        s_lastConnId      = rec->connectionId;
    } while (FindRec(rec->connectionId));
    rec->protocol = protocol;
    rec->choice   = choice;
    rec->retries  = retries;
    rec->addr     = *addr;
    rec->data.Append((const u8 *)data, bytes);
    rec->refCount = 1;
    s_recs.LinkTail(rec);
    ++s_pendingOps;
    return rec;
}

void GcConnRecRelease (GcConnRec * rec) {
    long prevCount = rec->refCount--;
    ASSERT(prevCount);
    if (prevCount != 1)
        return;
    Lock();
    s_recs.Unlink(rec);
    if (s_authRec == rec)
        s_authRec = nullptr;
    Unlock();
    if (rec->socket)
        ExeSockDelete(rec->socket);
    rec->~GcConnRec();
    MemFree(rec);
    --s_pendingOps;
}

static bool GcConnNotify (NtSocket * sock, unsigned code, void * record, void ** ownerValue);

void GcConnAbandon (GcConnRec * rec) {
    Lock();
    if (rec && rec == s_authRec)
        s_authRec = nullptr;
    Unlock();
}

static void Connect (GcConnRec * rec) {
    ExeSockConnect(&rec->cancelId, &rec->addr, GcConnNotify, 0, rec, rec->data.Data(), rec->data.Count(),
                   GC_CONNECT_TIMEOUT_MS, 0, GC_CONNECT_BUFFER_BYTES, GC_CONNECT_BUFFER_BYTES);
}

//============================================================================
// Socket events (workers)
//============================================================================
static bool Post (u32 target, u32 kind, const void * data, unsigned bytes) {
    return s_context && EventPost(s_context, target, kind, data, bytes);
}

static bool GcConnNotify (NtSocket * sock, unsigned code, void * record, void ** ownerValue) {
    Lock();
    bool result = true;
    switch (code) {
        case IO_SOCK_NOTIFY_CONNECT_FAILED: {
            GcConnRec * rec = (GcConnRec *)((ExeSockConnectResult *)record)->ownerValue;
            if (rec == s_authRec)
                s_authRec = nullptr;
            if (s_context && rec->retries) {
                --rec->retries;
                LogPrint(LOG_DEBUG, "Retrying %s server connection", rec->protocol == 3 ? "auth" : "game");
                if (rec->protocol == 3)
                    s_authRec = rec;
                Connect(rec);
                break;
            }
            u32 protocol = rec->protocol;
            Post(0, GC_CONN_FAILED, &protocol, sizeof(protocol));
            // The archive is not written on a worker: the record still names
            // the server until the main context's handler stores the zero.
            if (!AddrIsZero(&s_cached))
                s_cachedStale = true;
            MemZero(&s_cached, sizeof(s_cached));
            Unlock();
            GcConnRecRelease(rec);
            return false;
        }

        case IO_SOCK_NOTIFY_CONNECTED: {
            const ExeSockConnectResult * connected = (const ExeSockConnectResult *)record;
            GcConnRec *                  rec       = (GcConnRec *)connected->ownerValue;
            rec->socket                            = sock;
            rec->cancelId                          = 0;
            *ownerValue                            = rec;
            GcConnUp up                            = {};
            up.socket                              = sock;
            up.record                              = rec;
            up.peer                                = connected->remoteAddr;
            up.protocol                            = rec->protocol;
            up.connectionId                        = rec->connectionId;
            RandomPoolGetBytes(sizeof(up.seed), up.seed);
            result = Post(0, GC_CONN_UP, &up, sizeof(up));
            if (result)
                ++rec->refCount;
            break;
        }

        case IO_SOCK_NOTIFY_CLOSED: {
            GcConnRec * rec = (GcConnRec *)*ownerValue;
            if (!rec)
                break;
            if (rec == s_authRec)
                s_authRec = nullptr;
            Post(rec->connectionId, GC_CONN_DOWN, nullptr, 0);
            Unlock();
            GcConnRecRelease(rec);
            return false;
        }

        case IO_SOCK_NOTIFY_DATA: {
            GcConnRec *         rec  = (GcConnRec *)*ownerValue;
            ExeSockReadRecord * read = (ExeSockReadRecord *)record;
            read->consumed           = read->bytes;
            result                   = rec && Post(rec->connectionId, GC_CONN_DATA, read->data, read->bytes);
            break;
        }
    }
    Unlock();
    return result;
}

//============================================================================
// The authentication server
//============================================================================
// Inside the lock.
static void AuthStart () {
    if (s_authRec || !s_addrs.Count())
        return;
    u32             data[4] = { GC_AUTH_CONNECT_TYPE, ProgramGetBuild(), ProgramGetId(), GC_AUTH_CONNECT_VERSION };
    const ExeAddr * addr    = nullptr;
    for (unsigned i = 0; i < s_addrs.Count(); ++i) {
        if (!AddrIsZero(&s_cached) && MemCmp(&s_addrs[i], &s_cached, sizeof(ExeAddr)) == 0)
            addr = &s_addrs[i];
    }
    if (!addr)
        addr = &s_addrs[RandomNext(&s_random) % s_addrs.Count()];
    s_authRec = CreateRec(3, s_choice, 1, addr, data, sizeof(data));
    Connect(s_authRec);
}

static void LookupDone (void * param, const wchar_t * name, unsigned count, const ExeAddr addrs[]) {
    GcConnLookupDone((unsigned)(uintptr_t)param, count, addrs);
}

void GcConnLookupDone (unsigned choice, unsigned count, const ExeAddr addrs[]) {
    Lock();
    s_pendingLookups &= ~(1u << choice);
    if (choice == s_choice && s_context) {
        if (!s_explicit) {
            s_addrs.Clear();
            s_addrs.Append(addrs, count);
        }
        AuthStart();
        Post(0, GC_CONN_LOOKUP_DONE, nullptr, 0);
    }
    Unlock();
    --s_pendingOps;
}

bool GcConnAuthConnect (unsigned choice) {
    Lock();
    bool changed = false;
    if (choice != s_choice && choice != 1) {
        changed   = true;
        s_choice  = choice;
        s_authRec = nullptr;
        for (GcConnRec * rec = (GcConnRec *)s_recs.Head(); rec; rec = (GcConnRec *)s_recs.Next(rec)) {
            if (rec->protocol != 3)
                continue;
            if (rec->socket)
                ExeSockDisconnect(rec->socket);
            else if (rec->cancelId)
                ExeSockConnectCancel(GcConnNotify, rec->cancelId);
        }
        if (!s_explicit)
            s_addrs.Clear();
    }
    if (s_addrs.Count()) {
        AuthStart();
    }
    else if (!(s_pendingLookups & (1u << s_choice))) {
        ASSERT_TEXT(s_choice == 0, "No valid case for switch variable 'dns'");
        s_pendingLookups |= 1u << s_choice;
        ++s_pendingOps;
        wchar_t name[128];
        DnsNameBuild(0, L"Auth", 1, ProgramGetId(), 128, name, s_nameFlags);
        if (s_lookupForTest)
            s_lookupForTest(name, s_serverPort, s_choice);
        else
            ExeAddrLookup(nullptr, LookupDone, name, s_serverPort, (void *)(uintptr_t)s_choice);
    }
    Unlock();
    return changed;
}

int GcConnAuthStatus () {
    Lock();
    int status = (s_pendingLookups & (1u << s_choice)) || s_authRec ? GC_STATUS_PENDING
                 : s_addrs.Count()                                  ? GC_ERROR_NO_CONNECTION
                                                                    : GC_ERROR_NO_ADDRESS;
    Unlock();
    return status;
}

//============================================================================
// Game servers and the life of it all
//============================================================================
void GcConnGameConnect (u32 protocol, const ExeAddr * addr, const void * data, unsigned bytes) {
    if (EventIsPlayback())
        return;
    ExeAddr target = *addr;
    ExeAddrSetPort(&target, s_serverPort);
    Lock();
    Connect(CreateRec(protocol, 1, 2, &target, data, bytes));
    Unlock();
}

void GcConnCancel (u32 protocol) {
    Lock();
    for (GcConnRec * rec = (GcConnRec *)s_recs.Head(); rec; rec = (GcConnRec *)s_recs.Next(rec)) {
        if (rec->protocol != protocol)
            continue;
        if (rec->socket)
            ExeSockDisconnect(rec->socket);
        else if (rec->cancelId)
            ExeSockConnectCancel(GcConnNotify, rec->cancelId);
    }
    Unlock();
}

static u32 Now () {
    return s_clockForTest ? s_clockForTest() : TimeGetRealTimeLocal();
}

// The archive's record is outside data: only its own size counts, and an
// old one (or one from the future) is no address.
static void LoadCachedAddress () {
    ExeAddr addr = {};
    if (HFile file = FileOpenArchive(nullptr, GC_CACHE_FILE_ID, GC_CACHE_STREAM, FILE_OPEN_READ, nullptr)) {
        unsigned     bytes = 0;
        const void * data  = FileRead(file, &bytes);
        if (data && bytes == sizeof(GcCachedRecord)) {
            GcCachedRecord record;
            MemCopy(&record, data, sizeof(record));
            if (Now() - record.seconds < GC_CACHE_MAX_AGE)
                addr = record.addr;
        }
        FileReadRelease(file, data);
        HandleClose(file);
    }
    Lock();
    s_cached = addr;
    Unlock();
}

void GcConnInit (EventContext * context, unsigned serverPort) {
    LoadCachedAddress();
    Lock();
    s_context    = context;
    s_serverPort = serverPort;
    u32 seed;
    RandomPoolGet4(&seed);
    RandomSeed(&s_random, seed);
    s_choice = 1;
    Unlock();
}

void GcConnStop () {
    // The context goes first: a connect that fails from being cancelled
    // must not be retried or reported.
    Lock();
    s_context = nullptr;
    Unlock();
    ExeSockConnectCancel(GcConnNotify, 0);
    if (!s_lookupForTest)
        ExeAddrLookupCancel(LookupDone, 0);
    Lock();
    for (GcConnRec * rec = (GcConnRec *)s_recs.Head(); rec; rec = (GcConnRec *)s_recs.Next(rec)) {
        if (rec->socket)
            ExeSockDisconnect(rec->socket);
        else if (rec->cancelId)
            ExeSockConnectCancel(GcConnNotify, rec->cancelId);
    }
    Unlock();
}

void GcConnWait () {
    ASSERT_TEXT(!s_context, "!s_context");
    while (s_pendingOps)
        ExeSleep(10);
}

void GcConnSetExplicitAddress (const ExeAddr * addr) {
    Lock();
    s_explicit = addr != nullptr;
    if (addr) {
        s_addrs.Clear();
        s_addrs.Append(addr, 1);
    }
    Unlock();
}

void GcConnSetNameFlags (unsigned flags) {
    s_nameFlags = flags;
}

void GcConnSetCachedAddress (const ExeAddr * addr) {
    Lock();
    bool changed  = MemCmp(&s_cached, addr, sizeof(s_cached)) != 0 || s_cachedStale;
    s_cached      = *addr;
    s_cachedStale = false;
    Unlock();
    if (!changed)
        return;
    GcCachedRecord record = { *addr, Now() };
    if (HFile file = FileOpenArchive(nullptr, GC_CACHE_FILE_ID, GC_CACHE_STREAM, FILE_OPEN_WRITE, nullptr)) {
        if (!FileWrite(file, &record, sizeof(record)))
            LogPrint(LOG_ERROR, "Gc: the authentication server's address could not be kept");
        HandleClose(file);
    }
}

bool GcConnGetCachedAddress (ExeAddr * addr) {
    Lock();
    *addr = s_cached;
    Unlock();
    return !AddrIsZero(addr);
}

void GcConnSetClockForTest (GcConnClockProc proc) {
    s_clockForTest = proc;
}

void GcConnSetLookupForTest (GcConnLookupProc proc) {
    s_lookupForTest = proc;
}

static MsgQueue * s_flushQueue;

void GcConnSetFlushQueue (MsgQueue * queue) {
    s_flushQueue = queue;
}

MsgQueue * GcConnGetFlushQueue () {
    return s_flushQueue;
}
