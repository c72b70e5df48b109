// FcSrv: the file client's server layer: finds the file servers, chooses one, and carries the file-server protocol.
// The servers are grouped by data centre; several are connected at once and the one that answers
// fastest becomes current. Calls into the request logic are made only after the server lock is left.
#include "Net/FileCli/FcForTest.h"
#include "Net/FileCli/FcInt.h"
#include "Net/FileCli/FcSrvWire.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Random.h"
#include "Base/Services/Dns.h"
#include "Base/Services/Profile.h"

//============================================================================
// Settings
//============================================================================
#define FC_DEFAULT_PORT          6112
#define FC_OTHER_PORT            80
#define FC_DATA_CENTRES          3
#define FC_DNS_DECIDED           3       // an entry whose look-up delivered addresses
#define FC_TICK_MS               300
#define FC_LOOKUP_EVERY_MS       30000
#define FC_MAX_ATTEMPTS          4       // more running than this stops new ones
#define FC_DC_MAX_SOCKETS        2
#define FC_DC_ATTEMPT_GAP_MS     5000
#define FC_RETRY_AFTER_MS        9999
#define FC_NEW_SERVER_AGE_MS     10001
#define FC_DECIDED_MIN_MS        3001
#define FC_DECIDED_MAX_MS        9999
#define FC_QUICK_ANSWER_MS       200
#define FC_SWITCH_MARGIN_MS      50
#define FC_PORT_SAVE_TICKS       17
#define FC_KEEP_ALIVE_MS         300000
#define FC_SILENT_ACTIVE_MS      30000
#define FC_SILENT_IDLE_MS        360000
#define FC_WINDOW_START          0x4000
#define FC_WINDOW_PROFILE1_START 512
#define FC_WINDOW_MIN            512
#define FC_WINDOW_MAX            32768
#define FC_ADAPT_COUNT           4
#define FC_SOCK_BUFFER_BYTES     65535
#define FC_CONNECT_TIMEOUT_MS    0       // the executive's default
#define FC_PROFILE_FILE_ID       1
// Without a current server for this long, the connection counts as failed
// (the servers refuse, or accept and never answer) while the attempts go on;
// so it does when files are asked for and no server sends any of them for
// this long (a server that greets and then says nothing). The profile's
// [File] "ConnectLimit" (milliseconds) replaces it.
#define FC_CONNECT_LIMIT_MS      30000
#define FC_SHUTDOWN_POLL_MS      10

enum {
    FC_SRV_READY      = 1 << 0,  // its information message arrived
    FC_SRV_OTHER_PORT = 1 << 2,  // switch between 6112 and 80 at the next attempt
};

static const unsigned s_dns2dc[] = { 0, 1, 2, 0, 0, 0, 2, 2, 2, 1, 1, 1 };
static const u32      s_answerLimitMs[2] = { 10000, 500 };

struct FcServer {
    ExeAddr      addr;
    unsigned     dc;
    u32          flags;
    bool         connecting;
    bool         heldForTest;
    ExeAddr      heldAddr;
    u32          cancelId;
    u32          answerMs;
    u32          lastAttempt;
    NtSocket *   sock;
    u32          unacked;
    u32          lastRecv;
    u32          lastSend;
    u32          build;
    u32          tableFileId;
    u32          spare;
    u8           sendSeq;
    FcWireReader reader;
    u32          fastCount;
    u32          slowCount;
    u32          seqStart;
    u32          window;
    u32          windowProfile[2];
};

// Calls for the request logic, queued under the lock and made after it.
struct FcNotice {
    unsigned kind;
    u32      a, b, c;
};
enum { FC_NOTICE_SERVER_INFO, FC_NOTICE_CANCEL_ACK };


static OsCritSect          s_lock;
static bool                s_lockReady;
static TArray<FcServer *>  s_servers;
static TArray<FcServer *>  s_dcList[FC_DATA_CENTRES];
static FcServer *          s_currSrv;
static bool                s_shutdown;
static unsigned            s_profile;
static bool                s_transfersActive;
static bool                s_fqdn;
static unsigned            s_clientPort = FC_DEFAULT_PORT;
static u32                 s_connectLimitMs = FC_CONNECT_LIMIT_MS;
static u32                 s_savedConnectLimit;    // the profile's value, 0 when it names none
static u32                 s_noServerSince;
// Files are owed: asked for and not all come. The wait survives the loss of
// the server it was asked of (the files are asked again of the next), and
// only file data moves its start.
static bool                s_owed;
static u32                 s_owedSince;
static u32                 s_currentSince;
static unsigned            s_portCountdown;
static u32                 s_lastLookupPass;
static u32                 s_lookupsPending;
static unsigned            s_dnsState[arrsize(s_dns2dc)];
static unsigned            s_attempts;
static unsigned            s_dcSockets[FC_DATA_CENTRES];
static FcWireFile          s_file;
static u32                 s_totalBytes;
static ExeTimer *          s_timer;
static TArray<FcNotice>    s_notices;

static const FcSrvSinkForTest * s_sinkForTest;
static FcSrvClockProc           s_clockForTest;
static FcSrvConnectHook         s_connectHookForTest;
static bool                     s_manualTickForTest;

static bool FcSrvNotify (NtSocket * sock, unsigned code, void * record, void ** ownerValue);

//============================================================================
// Lock, clock and calls out
//============================================================================
static void Lock () {
    if (!s_lockReady) {
        OsCritSectInit(&s_lock);
        s_lockReady = true;
    }
    OsCritSectEnter(&s_lock);
}

// Leaves the lock, first delivering what was queued for the request logic.
static void Unlock () {
    for (;;) {
        if (!s_notices.Count()) {
            OsCritSectLeave(&s_lock);
            return;
        }
        TArray<FcNotice> notices(std::move(s_notices));
        s_notices.Clear();
        OsCritSectLeave(&s_lock);
        for (const FcNotice & notice : notices) {
            if (notice.kind == FC_NOTICE_SERVER_INFO) {
                if (s_sinkForTest)
                    s_sinkForTest->serverInfo(notice.a, notice.b, notice.c);
                else
                    FcOnServerInfo(notice.a, notice.b, notice.c);
            }
            else if (s_sinkForTest) {
                s_sinkForTest->cancelAck(notice.a);
            }
            else {
                FcOnCancelAck(notice.a);
            }
        }
        OsCritSectEnter(&s_lock);
    }
}

static void Notice (unsigned kind, u32 a, u32 b, u32 c) {
    s_notices.Add({ kind, a, b, c });
}

static u32 Now () {
    return s_clockForTest ? s_clockForTest() : ExeTimeGetMs();
}

// Times are compared by signed difference: the clock may wrap.
static int Since (u32 then) {
    return (int)(Now() - then);
}

//============================================================================
// Sending
//============================================================================
static void Send (FcServer * srv, const u8 * data, unsigned bytes) {
    if (srv->sock)
        ExeSockSend(srv->sock, data, bytes);
}

static void SendWindow (FcServer * srv, u32 window) {
    u8 msg[12];
    srv->window = window;
    Send(srv, msg, FcWireWindow(msg, srv->sendSeq, window));
}

static unsigned PutAck (FcServer * srv, u8 * out) {
    unsigned bytes = FcWireAck(out, srv->sendSeq, srv->unacked);
    srv->unacked   = 0;
    return bytes;
}

// The server has seen the last sequence: the next message starts a new one,
// whose answer time adapts the window.
static void RaiseSequence (FcServer * srv) {
    if (srv->sendSeq == srv->reader.recvSeq) {
        ++srv->sendSeq;
        srv->seqStart = Now();
    }
}

static void AdaptWindow (FcServer * srv) {
    int  t     = Since(srv->seqStart);
    int  limit = (int)s_answerLimitMs[s_profile];
    u32 & w    = srv->windowProfile[s_profile];
    if (t < 2 * limit && t <= limit && !srv->slowCount) {
        if (++srv->fastCount == FC_ADAPT_COUNT) {
            w = w * 2 > FC_WINDOW_MAX ? FC_WINDOW_MAX : w * 2;
            if (w != srv->window)
                SendWindow(srv, w);
            srv->fastCount = srv->slowCount = 0;
        }
    }
    else if (t < 2 * limit) {
        srv->fastCount = srv->slowCount = 0;
    }
    else if (srv->fastCount) {
        srv->fastCount = srv->slowCount = 0;
    }
    else if (++srv->slowCount == FC_ADAPT_COUNT) {
        w = w / 2 < FC_WINDOW_MIN ? FC_WINDOW_MIN : w / 2;
        if (w != srv->window)
            SendWindow(srv, w);
        srv->fastCount = srv->slowCount = 0;
    }
}

//============================================================================
// Servers
//============================================================================
static FcServer * FindByIp (const ExeAddr * addr) {
    for (FcServer * srv : s_servers) {
        if (ExeAddrIpEqual(&srv->addr, addr))
            return srv;
    }
    return nullptr;
}

static void DiscardIncoming () {
    FcWireFileDiscard(&s_file);
}

static void DropServer (FcServer * srv) {
    srv->flags &= ~FC_SRV_READY;
    srv->lastAttempt = Now();
    if (s_currSrv != srv)
        return;
    s_currSrv       = nullptr;
    s_noServerSince = Now();
    DiscardIncoming();
    Notice(FC_NOTICE_SERVER_INFO, 0, 0, 0);
}

static void StartConnect (FcServer * srv) {
    u8 opening[FC_WIRE_OPENING_BYTES];
    FcWireOpening(opening, ProgramGetId());
    ExeAddr remote   = srv->addr;
    srv->connecting  = true;
    if (s_connectHookForTest && s_connectHookForTest(&remote)) {
        srv->heldForTest = true;
        srv->heldAddr    = remote;
        return;
    }
    ExeSockConnect(&srv->cancelId, &remote, FcSrvNotify, 0, srv, opening, sizeof(opening), FC_CONNECT_TIMEOUT_MS, 0,
                   FC_SOCK_BUFFER_BYTES, FC_SOCK_BUFFER_BYTES);
}

static void SwitchPort (FcServer * srv) {
    unsigned port = ExeAddrGetPort(&srv->addr);
    ExeAddrSetPort(&srv->addr, port == FC_DEFAULT_PORT ? FC_OTHER_PORT
                               : port == FC_OTHER_PORT ? FC_DEFAULT_PORT
                                                       : FC_OTHER_PORT);
}

// One attempt at most per data centre; all of them when dc is FC_DATA_CENTRES.
static void Connect (unsigned only) {
    if (s_currSrv || s_shutdown)
        return;
    for (unsigned dc = 0; dc < FC_DATA_CENTRES; ++dc) {
        if (only != FC_DATA_CENTRES && dc != only)
            continue;
        if (s_attempts > FC_MAX_ATTEMPTS)
            break;
        if (s_dcSockets[dc] >= FC_DC_MAX_SOCKETS)
            continue;
        TArray<FcServer *> & list   = s_dcList[dc];
        bool                 recent = false;
        for (FcServer * srv : list)
            recent |= Since(srv->lastAttempt) < FC_DC_ATTEMPT_GAP_MS;
        if (recent)
            continue;
        for (unsigned i = 0; i < list.Count(); ++i) {
            FcServer * srv = list[i];
            if (srv->connecting || srv->sock || Since(srv->lastAttempt) <= FC_RETRY_AFTER_MS)
                continue;
            list.DeleteOrdered(i);
            list.Add(srv);
            srv->lastAttempt = Now();
            if (srv->flags & FC_SRV_OTHER_PORT) {
                srv->flags &= ~FC_SRV_OTHER_PORT;
                SwitchPort(srv);
            }
            ++s_attempts;
            ++s_dcSockets[dc];
            StartConnect(srv);
            break;
        }
    }
}

static void MakeCurrent (FcServer * best) {
    s_currSrv      = best;
    s_currentSince = Now();
    for (FcServer * srv : s_servers) {
        if (srv != best && srv->sock)
            ExeSockDisconnect(srv->sock);
    }
    best->lastRecv = best->lastSend = Now();
    if (best->windowProfile[s_profile] != best->window)
        SendWindow(best, best->windowProfile[s_profile]);
    unsigned port = ExeAddrGetPort(&best->addr);
    if (port != s_clientPort) {
        s_clientPort = port;
        if (!s_portCountdown)
            s_portCountdown = FC_PORT_SAVE_TICKS;
    }
    Notice(FC_NOTICE_SERVER_INFO, best->build, best->tableFileId, best->spare);
}

static void Choose () {
    if (s_shutdown)
        return;
    FcServer * best       = nullptr;
    bool       allDecided = true;
    for (unsigned dc = 0; dc < FC_DATA_CENTRES; ++dc) {
        FcServer * dcBest    = nullptr;
        unsigned   count     = 0;
        unsigned   qualified = 0;
        for (FcServer * srv : s_dcList[dc]) {
            ++count;
            if (srv->flags & FC_SRV_READY) {
                ++qualified;
                if (!dcBest || srv->answerMs < dcBest->answerMs)
                    dcBest = srv;
                continue;
            }
            int age = Since(srv->lastAttempt);
            if (age >= FC_DECIDED_MIN_MS && age <= FC_DECIDED_MAX_MS)
                ++qualified;
        }
        bool decided = dcBest || !count || qualified >= (count < 2 ? count : 2);
        allDecided &= decided;
        if (dcBest && (!best || dcBest->answerMs < best->answerMs))
            best = dcBest;
    }
    if (!best || best == s_currSrv)
        return;
    if (best->answerMs >= FC_QUICK_ANSWER_MS && !allDecided)
        return;
    if (s_currSrv) {
        if (s_currSrv->answerMs < best->answerMs + FC_SWITCH_MARGIN_MS)
            return;
        DropServer(s_currSrv);
    }
    MakeCurrent(best);
}

//============================================================================
// Look-ups
//============================================================================
static void LookupDone (void * param, const wchar_t * name, unsigned count, const ExeAddr addrs[]) {
    unsigned dnsIndex = (unsigned)(uintptr_t)param;
    ASSERT_TEXT(dnsIndex < arrsize(s_dns2dc), "dnsIndex < arrsize(s_dns2dc)");
    Lock();
    unsigned dc = s_dns2dc[dnsIndex];
    for (unsigned i = 0; i < count; ++i) {
        if (addrs[i].family != EXE_ADDR_FAMILY_INET || FindByIp(&addrs[i]))
            continue;
        FcServer * srv = (FcServer *)MemAlloc(sizeof(FcServer), MEM_ZERO, __FILE__, __LINE__);
        srv->addr        = addrs[i];
        srv->dc          = dc;
        srv->lastAttempt = Now() - FC_NEW_SERVER_AGE_MS;
        s_servers.Add(srv);
        s_dcList[dc].Add(srv);
    }
    s_lookupsPending &= ~(1u << dnsIndex);
    if (count) {
        s_dnsState[dnsIndex] = FC_DNS_DECIDED;
        Connect(dc);
    }
    Unlock();
}

static void LookupPass (bool forced) {
    if (!forced && Since(s_lastLookupPass) < FC_LOOKUP_EVERY_MS)
        return;
    s_lastLookupPass = Now();
    unsigned entries[arrsize(s_dns2dc)];
    unsigned count = 0;
    for (unsigned i = 0; i < arrsize(s_dns2dc); ++i) {
        if (s_dnsState[i] != FC_DNS_DECIDED)
            entries[count++] = i;
    }
    if (!count)
        return;
    // The order spreads the first connections over the servers of a data centre.
    RandomGen random;
    RandomSeed(&random, Now());
    for (unsigned i = 0; i < 2 * count; ++i) {
        unsigned a = RandomNext(&random) % count;
        unsigned b = RandomNext(&random) % count;
        unsigned t = entries[a];
        entries[a] = entries[b];
        entries[b] = t;
    }
    for (unsigned i = 0; i < count; ++i) {
        unsigned n = entries[i];
        if (s_lookupsPending & (1u << n))
            continue;
        s_lookupsPending |= 1u << n;
        wchar_t name[128];
        DnsNameBuild(0, L"File", n + 1, ProgramGetId(), arrsize(name), name, s_fqdn ? DNS_NAME_FQDN : 0);
        ExeAddrLookup(nullptr, LookupDone, name, s_clientPort, (void *)(uintptr_t)n);
    }
}

//============================================================================
// Received messages
//============================================================================
static u8 * AllocLong (void * param) {
    return (u8 *)MemAlloc(FC_WIRE_LONG_MAX, 0, __FILE__, __LINE__);
}

static void NewSequence (void * param) {
    AdaptWindow((FcServer *)param);
}

static bool OnFileData (FcServer * srv, const u8 * msg, unsigned length) {
    unsigned bytes = length - FC_WIRE_HEADER_BYTES;
    if (!FcWireFileData(&s_file, msg, length))
        return false;
    srv->unacked += bytes;
    s_totalBytes += bytes;
    s_owedSince = Now();
    if (s_file.have == s_file.compressedBytes) {
        FcWireFile file = s_file;
        s_file          = {};
        Unlock();
        bool taken = s_sinkForTest ? s_sinkForTest->fileReceived(file.fileId, file.checksum, file.outputBytes,
                                                                 file.compressedBytes, file.data)
                                   : FcOnFileReceived(file.fileId, file.checksum, file.outputBytes,
                                                      file.compressedBytes, file.data);
        Lock();
        if (!taken)
            return false;
    }
    if (s_transfersActive || s_file.active) {
        if (srv->unacked >= srv->windowProfile[s_profile]) {
            RaiseSequence(srv);
            u8 ack[8];
            Send(srv, ack, PutAck(srv, ack));
        }
    }
    else {
        u8 ack[8];
        Send(srv, ack, PutAck(srv, ack));
    }
    return true;
}

static bool OnMessage (void * param, unsigned type, const u8 * msg, unsigned length) {
    FcServer * srv     = (FcServer *)param;
    bool       current = srv == s_currSrv;
    switch (type) {
        case FC_MSG_ACCEPT:
            return true;

        case FC_MSG_ACCEPT_CURR:
            return current;

        case FC_MSG_INFO: {
            u32 override     = FcWireGet32(msg + 28);
            srv->spare       = FcWireGet32(msg + 4);
            srv->tableFileId = FcWireGet32(msg + 8);
            srv->build       = override ? override : FcWireGet32(msg + 12);
            srv->flags |= FC_SRV_READY;
            srv->answerMs = (u32)Since(srv->lastAttempt);
            Choose();
            return true;
        }

        case FC_MSG_FILE_HEADER: {
            if (!current)
                return false;
            u32 fileId = s_file.fileId;
            switch (FcWireFileHeader(&s_file, msg)) {
                case FC_WIRE_FILE_BAD_SIZES:
                    LogPrint(LOG_ERROR, "File server sent file %#x with sizes %u/%u", FcWireGet32(msg + 4),
                             FcWireGet32(msg + 8), FcWireGet32(msg + 12));
                    return false;
                case FC_WIRE_FILE_INSIDE:
                    LogPrint(LOG_ERROR, "File server started file %#x inside file %#x", FcWireGet32(msg + 4), fileId);
                    return false;
            }
            return true;
        }

        case FC_MSG_FILE_DATA:
            return current && OnFileData(srv, msg, length);

        case FC_MSG_CANCEL_ACK:
            if (!current)
                return false;
            Notice(FC_NOTICE_CANCEL_ACK, FcWireGet32(msg + 4), 0, 0);
            return true;
    }
    return false;
}

//============================================================================
// Socket events
//============================================================================
static bool FcSrvNotify (NtSocket * sock, unsigned code, void * record, void ** ownerValue) {
    bool result = true;
    Lock();
    switch (code) {
        case IO_SOCK_NOTIFY_CONNECT_FAILED: {
            FcServer * srv = (FcServer *)((ExeSockConnectResult *)record)->ownerValue;
            --s_attempts;
            srv->flags |= FC_SRV_OTHER_PORT;
            srv->connecting = false;
            srv->cancelId   = 0;
            --s_dcSockets[srv->dc];
            Connect(srv->dc);
            Choose();
            result = false;
            break;
        }

        case IO_SOCK_NOTIFY_CONNECTED: {
            FcServer * srv = (FcServer *)((ExeSockConnectResult *)record)->ownerValue;
            --s_attempts;
            srv->connecting    = false;
            srv->cancelId      = 0;
            srv->unacked       = 0;
            srv->fastCount     = 0;
            srv->slowCount     = 0;
            srv->sock          = sock;
            *ownerValue        = srv;
            srv->lastRecv      = srv->lastSend = Now();
            srv->sendSeq       = FC_WIRE_FIRST_SEQUENCE;
            srv->reader.recvSeq = FC_WIRE_FIRST_SEQUENCE;
            srv->reader.longEnd = srv->reader.longHave = 0;
            srv->window           = FC_WINDOW_START;
            srv->windowProfile[0] = FC_WINDOW_START;
            srv->windowProfile[1] = FC_WINDOW_PROFILE1_START;
            result                = !s_shutdown;
            break;
        }

        case IO_SOCK_NOTIFY_CLOSED: {
            FcServer * srv = (FcServer *)*ownerValue;
            if (!srv)
                break;
            *ownerValue = nullptr;
            ExeSockDelete(srv->sock);
            srv->sock = nullptr;
            if (!(srv->flags & FC_SRV_READY))
                srv->flags |= FC_SRV_OTHER_PORT;
            --s_dcSockets[srv->dc];
            if (srv->reader.longBuf)
                MemFree(srv->reader.longBuf);
            srv->reader = {};
            DropServer(srv);
            Connect(srv->dc);
            Choose();
            result = false;
            break;
        }

        case IO_SOCK_NOTIFY_DATA: {
            FcServer *          srv  = (FcServer *)*ownerValue;
            ExeSockReadRecord * read = (ExeSockReadRecord *)record;
            if (!srv) {
                read->consumed = read->bytes;
                break;
            }
            srv->lastRecv = srv->lastSend = Now();
            FcWireSink sink = { srv, NewSequence, OnMessage, AllocLong };
            unsigned   used = 0;
            if (!FcWireParse(&srv->reader, read->data, read->bytes, &sink, &used)) {
                LogPrint(LOG_ERROR, "File server protocol error: connection dropped");
                read->consumed = read->bytes;
                if (srv->sock)
                    ExeSockDisconnect(srv->sock);
                DropServer(srv);
                Choose();
                result = false;
                break;
            }
            read->consumed = used;
            break;
        }
    }
    Unlock();
    return result;
}

//============================================================================
// Timer
//============================================================================
static void SavePort () {
    wchar_t path[3];
    if (!MakeArchiveFilePath(FC_PROFILE_FILE_ID, path))
        return;
    HProfile profile = ProfileCreate();
    ProfileSetUnsigned(profile, L"File", L"ClientPort", s_clientPort, 0);
    if (s_savedConnectLimit)
        ProfileSetUnsigned(profile, L"File", L"ConnectLimit", s_savedConnectLimit, 0);
    if (!ProfileSave(profile, path))
        LogPrint(LOG_ERROR, "File client port %u not saved", s_clientPort);
    HandleClose(profile);
}

static void Tick () {
    Lock();
    if (s_portCountdown && !--s_portCountdown)
        SavePort();
    // A server current for a tick with nothing asked of it: what was owed
    // when the last one went is no longer wanted (the files in flight are
    // asked again as soon as a server becomes current).
    if (s_owed && s_currSrv && !s_transfersActive && Since(s_currentSince) >= FC_TICK_MS)
        s_owed = false;
    if (FcServer * srv = s_currSrv) {
        if (Since(srv->lastSend) >= FC_KEEP_ALIVE_MS) {
            u8 msg[4];
            Send(srv, msg, FcWireEmpty(msg, srv->sendSeq, FC_MSG_KEEP_ALIVE));
            srv->lastSend = Now();
        }
        if (Since(srv->lastRecv) >= (s_transfersActive ? FC_SILENT_ACTIVE_MS : FC_SILENT_IDLE_MS)) {
            LogPrint(LOG_ERROR, "File server fell silent: connection dropped");
            if (srv->sock)
                ExeSockDisconnect(srv->sock);
            DropServer(srv);
            Choose();
        }
    }
    else {
        LookupPass(false);
        Connect(FC_DATA_CENTRES);
        Choose();
    }
    Unlock();
}

static int TimerProc (void * param) {
    if (!s_manualTickForTest)
        Tick();
    return FC_TICK_MS;
}

//============================================================================
// Calls of the request logic
//============================================================================
// The client port and the connect limit the profile in the archive gives.
static unsigned LoadProfile (u32 * connectLimit) {
    unsigned port = FC_DEFAULT_PORT;
    *connectLimit = 0;
    wchar_t  path[3];
    if (!MakeArchiveFilePath(FC_PROFILE_FILE_ID, path))
        return port;
    HProfile profile = ProfileCreate();
    if (ProfileLoad(profile, path)) {
        unsigned saved = ProfileGetUnsigned(profile, L"File", L"ClientPort", FC_DEFAULT_PORT, 0);
        if (saved && saved <= 0xFFFF)
            port = saved;
        else
            LogPrint(LOG_ERROR, "File client port %u refused", saved);
        unsigned limit = ProfileGetUnsigned(profile, L"File", L"ConnectLimit", 0, 0);
        // A limit the signed clock differences cannot reach would never fail.
        if (limit <= 0x7FFFFFFF)
            *connectLimit = limit;
        else
            LogPrint(LOG_ERROR, "File client connect limit %u refused", limit);
    }
    HandleClose(profile);
    return port;
}

void FcSrvInitialize (bool fqdn) {
    u32      limit = 0;
    unsigned port  = LoadProfile(&limit);
    Lock();
    s_shutdown          = false;
    s_fqdn              = fqdn;
    s_clientPort        = port;
    s_savedConnectLimit = limit;
    s_connectLimitMs    = limit ? limit : FC_CONNECT_LIMIT_MS;
    s_noServerSince     = Now();
    s_owed              = false;
    s_portCountdown     = 0;
    s_lookupsPending    = 0;
    s_attempts          = 0;
    s_totalBytes        = 0;
    for (unsigned i = 0; i < arrsize(s_dns2dc); ++i)
        s_dnsState[i] = s_dns2dc[i];
    for (unsigned & sockets : s_dcSockets)
        sockets = 0;
    LookupPass(true);
    Unlock();
    ExeTimerCreate(&s_timer, TimerProc, FC_TICK_MS, nullptr, FcGetPropContext());
}

void FcSrvShutdown () {
    if (s_timer)
        ExeTimerDelete(s_timer, EXE_TIMER_DELETE_WAIT);
    s_timer = nullptr;
    Lock();
    s_shutdown = true;
    for (FcServer * srv : s_servers) {
        if (srv->sock)
            ExeSockDisconnect(srv->sock);
        if (srv->heldForTest) {
            srv->heldForTest = false;
            srv->connecting  = false;
            --s_attempts;
            --s_dcSockets[srv->dc];
        }
        else if (srv->connecting) {
            ExeSockConnectCancel(FcSrvNotify, srv->cancelId);
        }
    }
    Unlock();
    ExeAddrLookupCancel(LookupDone, 0);
    for (;;) {
        Lock();
        for (unsigned i = 0; i < s_servers.Count();) {
            FcServer * srv = s_servers[i];
            if (srv->connecting || srv->sock) {
                ++i;
                continue;
            }
            ASSERT_TEXT(s_currSrv != srv, "s_currSrv != this");
            ASSERT_TEXT(!srv->sock, "!sock");
            ASSERT_TEXT(!srv->reader.longBuf, "!msgAlloc");
            TArray<FcServer *> & list = s_dcList[srv->dc];
            for (unsigned j = 0; j < list.Count(); ++j) {
                if (list[j] == srv) {
                    list.DeleteOrdered(j);
                    break;
                }
            }
            s_servers.DeleteOrdered(i);
            MemFree(srv);
        }
        bool done = !s_servers.Count() && !s_lookupsPending;
        if (done)
            DiscardIncoming();
        Unlock();
        if (done)
            break;
        ExeSleep(FC_SHUTDOWN_POLL_MS);
    }
}

unsigned FcSrvGetState () {
    Lock();
    // Servers that refuse, or accept and never answer, keep being tried; past
    // the limit their callers are told the connection failed all the same,
    // as they are when no file asked for has come for as long.
    bool     late    = Since(s_noServerSince) >= (int)s_connectLimitMs;
    bool     stalled = s_owed && (s_transfersActive || !s_currSrv) && Since(s_owedSince) >= (int)s_connectLimitMs;
    unsigned state = s_currSrv && !stalled        ? FILECLI_STATE_CONNECTED
                     : late || stalled            ? FILECLI_STATE_CONNECT_FAILURE
                     : s_servers.Count()          ? FILECLI_STATE_KNOWN
                     : s_lookupsPending           ? FILECLI_STATE_LOOKUP
                                                  : FILECLI_STATE_CONNECT_FAILURE;
    Unlock();
    return state;
}

void FcSrvGetProgress (u32 * fileBytes, u32 * fileSize, u32 * totalBytes) {
    Lock();
    *fileBytes  = s_file.active ? s_file.have : 0;
    *fileSize   = s_file.active ? s_file.compressedBytes : 0;
    *totalBytes = s_totalBytes;
    Unlock();
}

void FcSrvSetTransfersActive (bool active) {
    Lock();
    if (active && !s_transfersActive && !s_owed) {
        s_owed      = true;
        s_owedSince = Now();
    }
    // Done with while a server is current: what was asked came (or was
    // cancelled). Done with because the server went: still owed.
    if (!active && s_currSrv)
        s_owed = false;
    s_transfersActive = active;
    Unlock();
}

void FcSrvSendRequest (const FcFilePair * pairs, unsigned count) {
    Lock();
    if (FcServer * srv = s_currSrv) {
        TArray<u8> out;
        RaiseSequence(srv);
        if (srv->unacked) {
            u8 ack[8];
            out.Append(ack, PutAck(srv, ack));
        }
        for (unsigned done = 0; done < count;) {
            unsigned n = count - done < FC_WIRE_REQUEST_PAIRS_MAX ? count - done : FC_WIRE_REQUEST_PAIRS_MAX;
            u32      words[2 * FC_WIRE_REQUEST_PAIRS_MAX];
            for (unsigned i = 0; i < n; ++i) {
                words[2 * i]     = pairs[done + i].fileId;
                words[2 * i + 1] = pairs[done + i].deltaBase;
            }
            RaiseSequence(srv);
            u8 msg[FC_WIRE_REQUEST_MAX_BYTES];
            out.Append(msg, FcWireRequest(msg, srv->sendSeq, words, n));
            done += n;
        }
        if (out.Count())
            Send(srv, out.Data(), out.Count());
    }
    Unlock();
}

void FcSrvSendCancelAll () {
    Lock();
    if (FcServer * srv = s_currSrv) {
        u8 msg[4];
        Send(srv, msg, FcWireEmpty(msg, srv->sendSeq, FC_MSG_CANCEL_ALL));
    }
    Unlock();
}

void FcSrvSetProfile (unsigned profile) {
    ASSERT(profile < 2);
    Lock();
    s_profile = profile;
    if (FcServer * srv = s_currSrv) {
        if (srv->windowProfile[profile] != srv->window)
            SendWindow(srv, srv->windowProfile[profile]);
    }
    Unlock();
}

void FcSrvDropCurrent () {
    Lock();
    if (FcServer * srv = s_currSrv) {
        if (srv->sock)
            ExeSockDisconnect(srv->sock);
        DropServer(srv);
        Choose();
    }
    Unlock();
}

unsigned FcSrvGetClientPort () {
    Lock();
    unsigned port = s_clientPort;
    Unlock();
    return port;
}

//============================================================================
// Test seams
//============================================================================
void FcSrvSetSinkForTest (const FcSrvSinkForTest * sink) {
    s_sinkForTest = sink;
}

void FcSrvSetClockForTest (FcSrvClockProc clock) {
    s_clockForTest = clock;
}

void FcSrvSetConnectHookForTest (FcSrvConnectHook hook) {
    s_connectHookForTest = hook;
}

void FcSrvSetManualTickForTest (bool manual) {
    s_manualTickForTest = manual;
}

void FcSrvTickForTest () {
    Tick();
}

bool FcSrvReleaseHeldForTest (const ExeAddr * addr) {
    Lock();
    FcServer * srv = FindByIp(addr);
    bool       ok  = srv && srv->heldForTest;
    if (ok) {
        u8 opening[FC_WIRE_OPENING_BYTES];
        FcWireOpening(opening, ProgramGetId());
        srv->heldForTest = false;
        ExeSockConnect(&srv->cancelId, &srv->heldAddr, FcSrvNotify, 0, srv, opening, sizeof(opening),
                       FC_CONNECT_TIMEOUT_MS, 0, FC_SOCK_BUFFER_BYTES, FC_SOCK_BUFFER_BYTES);
    }
    Unlock();
    return ok;
}

bool FcSrvGetServerForTest (const ExeAddr * addr, FcSrvServerForTest * out) {
    Lock();
    FcServer * srv = FindByIp(addr);
    if (srv) {
        out->port       = ExeAddrGetPort(&srv->addr);
        out->dc         = srv->dc;
        out->flags      = srv->flags;
        out->answerMs   = srv->answerMs;
        out->current    = srv == s_currSrv;
        out->connected  = srv->sock != nullptr;
        out->connecting = srv->connecting;
        out->window     = srv->window;
        out->longBuffer = srv->reader.longBuf != nullptr;
    }
    Unlock();
    return srv != nullptr;
}
