// GcAuthCmd: the authentication-server connection's session and the client's messages on it.
// Turns a connected socket into a session on the authentication channel, keeps the current one alive, and makes the client GUID.
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthInt.h"

#include "Base/Os/Win32/OsGuid.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"
#include "Engine/Event/Event.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthMsg.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Net/Cli/GcSrv.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Net/Msg/Msg.h"

#include <new>
#include <stddef.h>
#include <string.h>

// The archive file holding the chat filter list last received; its CRC tells
// the server whether to send the list again.
#define GC_AUTH_FILTER_FILE_ID 10
// The client GUID record: archive file 2, stream 1, {GUID, count made, computer name hash}.
#define GC_AUTH_GUID_FILE_ID   2
#define GC_AUTH_GUID_STREAM    1
// A record made on another computer is replaced (a copied install gets its
// own GUID) only while fewer than this many were made: past that the
// computer's name evidently keeps changing and the GUID stays.
#define GC_AUTH_GUID_KEEP_COUNT 3
// The keep-alive interval: the float 0x42F00001, a hair over 120 seconds.
#define GC_AUTH_KEEPALIVE_BITS 0x42F00001u

// Kinds posted to the main context.
#define GC_KIND_HELLO 10 // u32 server status

enum {
    SESSION_CONNECTING = 0x1, // counted in s_connecting until the hello is accepted
    SESSION_LOGGED_IN  = 0x4,
};

struct GcAuthSession {
    u32        connectionId;
    u32        serverSalt;
    TLink      link;
    NtSocket * socket;
    MsgConn *  conn;
    u32        flags;
    TArray<u8> filterBuffer;
};

struct GcAuthGuidRecord {
    u8  guid[16];
    u32 count;
    u32 nameHash;
};
static_assert(sizeof(GcAuthGuidRecord) == 24, "the client GUID record is 24 bytes");

static TListBase       s_sessions(offsetof(GcAuthSession, link));
static GcAuthSession * s_current;
static unsigned        s_connecting;
static u32             s_language;     // last set: 0 none, else 1..10
static u32             s_filterCheck;
static HFile           s_filterFile;
static bool            s_helloSeen;
static u32             s_serverStatus;
static bool            s_guidMade;
static u8              s_guid[16];

static void KeepAliveTimer (const EventInfo * info, const void * data);

//============================================================================
// Registration
//============================================================================
void GcAuthCmdRegister () {
    GcAuthMsgRegister();
    // Absent before the first list arrives (or without an archive): the check
    // value then stays what memory holds.
    ASSERT(!s_filterFile);
    s_filterFile = FileOpenId(GC_AUTH_FILTER_FILE_ID, FILE_OPEN_READ, nullptr);
}

void GcAuthCmdUnregister () {
    GcAuthMsgUnregister();
    if (s_filterFile) {
        HandleClose(s_filterFile);
        s_filterFile = nullptr;
    }
}

//============================================================================
// Sessions
//============================================================================
static void Post (u32 kind, u32 value) {
    if (EventContext * context = EventContextGetMain())
        EventPost(context, 0, kind, &value, sizeof(value));
}

static void Uncount (GcAuthSession * session) {
    if (!(session->flags & SESSION_CONNECTING))
        return;
    session->flags &= ~SESSION_CONNECTING;
    ASSERT(s_connecting);
    --s_connecting;
}

static void DropCurrent (GcAuthSession * session) {
    if (session != s_current)
        return;
    s_current = nullptr;
    EventClearTimer(KeepAliveTimer, session->connectionId);
}

void GcAuthCmdDropSession () {
    if (s_current)
        DropCurrent(s_current);
}

static void SessionLost (GcAuthSession * session) {
    Uncount(session);
    DropCurrent(session);
    if (session->flags & SESSION_LOGGED_IN) {
        session->flags &= ~SESSION_LOGGED_IN;
        LogPrint(LOG_DEBUG, "Login server connection lost");
        Post(GC_KIND_AUTH_READY, NetGameClientIsAuthReady() ? 1 : 0);
    }
}

static void SessionClose (GcAuthSession * session) {
    Uncount(session);
    DropCurrent(session);
    session->flags &= ~SESSION_LOGGED_IN;
    // The socket belongs to the socket record, which releases it.
    if (session->conn)
        MsgConnDestroy(session->conn, false, 0);
    session->filterBuffer.Free();
    s_sessions.Unlink(session);
    session->~GcAuthSession();
    MemFree(session);
}

static bool SessionConnected (const GcConnUp * up, void ** state) {
    if (s_current)
        return false;
    unsigned     paramBytes = 0;
    const void * params     = MsgGetKeyParams(&paramBytes);
    GcAuthSession * session = new (MemAlloc(sizeof(GcAuthSession), MEM_ZERO, __FILE__, __LINE__)) GcAuthSession;
    session->connectionId   = up->connectionId;
    session->socket         = up->socket;
    session->conn = MsgConnCreate(up->socket, GC_AUTH_CHANNEL, GcAuthKeyDone, paramBytes, params, sizeof(up->seed),
                                  up->seed);
    if (!session->conn) {
        // Only without the channel's tables, i.e. outside GcApiInit's life.
        LogPrint(LOG_ERROR, "Gc: no authentication channel for connection %u", up->connectionId);
        session->~GcAuthSession();
        MemFree(session);
        return false;
    }
    s_sessions.LinkTail(session);
    session->flags |= SESSION_CONNECTING;
    ++s_connecting;
    *state = session;
    GcConnSetCachedAddress(&up->peer);
    return true;
}

bool GcAuthCmd (unsigned code, NtSocket * sock, unsigned bytes, const void * data, void ** state) {
    switch (code) {
        case GC_SRV_CONNECT_FAILED: {
            // The server that did not answer is no longer the one to try first.
            static const ExeAddr zero = {};
            GcConnSetCachedAddress(&zero);
            return false;
        }
        case GC_SRV_CONNECTED: {
            ASSERT(bytes == sizeof(GcConnUp));
            GcConnUp up;
            MemCopy(&up, data, sizeof(up));
            return SessionConnected(&up, state);
        }
        case GC_SRV_DISCONNECTED:
            if (*state)
                SessionLost((GcAuthSession *)*state);
            return false;
        case GC_SRV_CLOSED:
            if (*state) {
                SessionClose((GcAuthSession *)*state);
                *state = nullptr;
            }
            return false;
        case GC_SRV_DATA: {
            GcAuthSession * session = (GcAuthSession *)*state;
            if (!session)
                return false;
            if (MsgConnRecv(session->conn, data, bytes, session))
                return true;
            SessionLost(session);
            return false;
        }
        DEFAULT_FATAL(code);
    }
}

bool GcAuthKeyDone (void * userContext, bool refused, u32 code) {
    GcAuthSession * session = (GcAuthSession *)userContext;
    if (refused || code)
        return false;

    GcAuthSendMsg1 hello = {};
    hello.id             = 1;
    OsGetUserName(arrsize(hello.userName) - 1, hello.userName);
    OsGetComputerName(arrsize(hello.computerName) - 1, hello.computerName);
    MsgConnSend(session->conn, sizeof(hello), &hello);

    u8 guid[16];
    NetGameClientGetClientGuid(guid);
    const uintptr_t build[] = { 2, ProgramGetBuild(), (uintptr_t)guid };
    MsgConnSendWords(session->conn, build, arrsize(build));
    if (s_language) {
        const uintptr_t language[] = { 22, s_language };
        MsgConnSendWords(session->conn, language, arrsize(language));
    }
    MsgConnFlushPending(session->conn);
    // From here on requests leave at once rather than waiting for more.
    MsgConnSetDelay(session->conn, false);
    MsgConnSetQueue(session->conn, GcConnGetFlushQueue());
    return true;
}

static void SendKeepAlive (GcAuthSession * session) {
    const uintptr_t words[] = { 0, ExeTimeGetMs() | 1 };
    MsgConnSendWords(session->conn, words, arrsize(words));
    u32   bits = GC_AUTH_KEEPALIVE_BITS;
    float seconds;
    memcpy(&seconds, &bits, sizeof(seconds));
    EventSetTimer(seconds, KeepAliveTimer, session->connectionId);
}

static void KeepAliveTimer (const EventInfo * info, const void * data) {
    EventTimerData timer;
    MemCopy(&timer, data, sizeof(timer));
    // The timer goes with the session; one left from a session since replaced does nothing.
    if (s_current && s_current->connectionId == timer.param)
        SendKeepAlive(s_current);
}

void GcAuthCmdAcceptHello (GcAuthSession * session, u32 serverSalt, u32 serverStatus) {
    // A message decoded outside a connection (the channel's own checks) has no session to change.
    if (!session)
        return;
    session->serverSalt = serverSalt;
    if (!s_current) {
        s_current = session;
        SendKeepAlive(session);
        if (s_filterFile) {
            unsigned     bytes = 0;
            const void * list  = FileRead(s_filterFile, &bytes);
            s_filterCheck      = CrcUpdate(0, list, bytes);
            FileReadRelease(s_filterFile, list);
            HandleClose(s_filterFile);
            s_filterFile = nullptr;
        }
        const uintptr_t check[] = { 35, s_filterCheck };
        MsgConnSendWords(session->conn, check, arrsize(check));
        Uncount(session);
    }
    s_helloSeen    = true;
    s_serverStatus = serverStatus;
    Post(GC_KIND_HELLO, serverStatus);
}

void GcAuthCmdSetLoggedIn (GcAuthSession * session) {
    if (session)
        session->flags |= SESSION_LOGGED_IN;
}

bool GcAuthCmdIsLoggedIn () {
    return s_current && (s_current->flags & SESSION_LOGGED_IN);
}

TArray<u8> * GcAuthCmdFilterBuffer (GcAuthSession * session) {
    ASSERT(session);
    return &session->filterBuffer;
}

void GcAuthCmdSetFilterCheckValue (u32 value) {
    s_filterCheck = value;
}

u32 GcAuthCmdGetFilterCheckValue () {
    return s_filterCheck;
}

GcAuthSession * GcAuthCurrent () {
    return s_current;
}

MsgConn * GcAuthSessionConn (GcAuthSession * session) {
    return session->conn;
}

u32 GcAuthSessionSalt (GcAuthSession * session) {
    return session->serverSalt;
}

u32 GcAuthLanguage () {
    return s_language;
}

void GcAuthSetLanguageWord (u32 language) {
    s_language = language;
}

//============================================================================
// Status
//============================================================================
int GcAuthCmdQueryServerError (u32 * connectionId) {
    if (s_current) {
        *connectionId = s_current->connectionId;
        return 0;
    }
    *connectionId = 0;
    if (s_connecting)
        return GC_STATUS_PENDING;
    int status = GcConnAuthStatus();
    ASSERT_TEXT(status, "error");
    if (status != GC_STATUS_PENDING)
        LogPrint(LOG_DEBUG, "%S returned %u", L"Gc::GcAuthCmdQueryServerError", (unsigned)status);
    return status;
}

int GcAuthCheckNoop () {
    u32 connectionId;
    return GcAuthCmdQueryServerError(&connectionId);
}

int NetGameClientGetLoginError (int * value) {
    int status = GcAuthCheckNoop();
    if (status) {
        *value = -1;
        return status;
    }
    *value = s_helloSeen ? (int)s_serverStatus : -1;
    return s_helloSeen ? 0 : -1;
}

//============================================================================
// Client GUID
//============================================================================
static void MakeClientGuid () {
    wchar_t computer[256];
    OsGetComputerName(arrsize(computer) - 1, computer);
    u32 nameHash = StrHashI(computer);

    // The record comes from the archive: any size but its own is no record.
    GcAuthGuidRecord record = {};
    bool             found  = false;
    if (HFile file = FileOpenArchive(nullptr, GC_AUTH_GUID_FILE_ID, GC_AUTH_GUID_STREAM, FILE_OPEN_READ, nullptr)) {
        unsigned     bytes = 0;
        const void * data  = FileRead(file, &bytes);
        if (data && bytes == sizeof(record)) {
            MemCopy(&record, data, sizeof(record));
            found = true;
        }
        FileReadRelease(file, data);
        HandleClose(file);
    }
    if (found && (record.nameHash == nameHash || record.count >= GC_AUTH_GUID_KEEP_COUNT)) {
        MemCopy(s_guid, record.guid, sizeof(s_guid));
        return;
    }

    Guid guid;
    if (!OsCreateGuid(&guid)) {
        LogPrint(LOG_ERROR, "Gc: no client GUID could be made");
        MemZero(s_guid, sizeof(s_guid));
        return;
    }
    GcAuthGuidRecord made = {};
    MemCopy(made.guid, &guid, sizeof(made.guid));
    made.count    = found ? record.count + 1 : 1;
    made.nameHash = nameHash;
    MemCopy(s_guid, made.guid, sizeof(s_guid));
    if (HFile file = FileOpenArchive(nullptr, GC_AUTH_GUID_FILE_ID, GC_AUTH_GUID_STREAM, FILE_OPEN_WRITE, nullptr)) {
        if (!FileWrite(file, &made, sizeof(made)))
            LogPrint(LOG_ERROR, "Gc: the client GUID record could not be stored");
        HandleClose(file);
    }
}

void NetGameClientGetClientGuid (u8 guid[16]) {
    ASSERT_TEXT(guid, "guid");
    if (!s_guidMade) {
        s_guidMade = true;
        MakeClientGuid();
    }
    MemCopy(guid, s_guid, sizeof(s_guid));
}

void GcAuthCmdResetGuidForTest () {
    s_guidMade = false;
    MemZero(s_guid, sizeof(s_guid));
}

void GcAuthCmdResetForTest () {
    s_language     = 0;
    s_filterCheck  = 0;
    s_helloSeen    = false;
    s_serverStatus = 0;
}
