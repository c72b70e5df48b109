// GcGameCmd: the game-server hand-over and the one connection to a game server.
// The hand-over record opens the socket, the key exchange completes the transfer, and a
// few channel-0 messages of the connection itself are handled here.
#include "Game/Net/Cli/GcGameCmd.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsGamepad.h"
#include "Base/Os/Win32/OsGuid.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrPerf.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Net/Cli/GcSrv.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Net/GameLib/GcGameMsg.h"
#include "Net/Msg/Msg.h"

#include <string.h>

// Leave reasons of the client's own; any other comes from the server.
enum {
    LEAVE_NONE   = 0,
    LEAVE_NORMAL = 1,
    LEAVE_FAILED = 5,
    LEAVE_LOST   = 7,
};

// How long a normal leave lets message 8 reach the server before the socket
// closes.
#define CLOSE_DELAY_SECONDS 4.0f
// Frames per second reported while the frame-time counter has no value.
#define DEFAULT_FPS         40
// Longer rate samples are no measurement of a working connection.
#define MAX_RATE_SAMPLE_MS  5000
#define RATE_SAMPLES        10
#define MAX_GAMEPADS        4

//============================================================================
// State (main context's thread only)
//============================================================================
static u32       s_transId;
static u32       s_leaveReason;
static MsgConn * s_conn;
static u32       s_connectionId;
static bool      s_reportLoss;
static bool      s_leaveAllowed;
static Guid      s_runGuid;
static bool      s_closeTimer;
static u32       s_rateSamples[RATE_SAMPLES]; // newest first; 0 is empty

//============================================================================
// Tables of the game channel that belong to the connection itself
//============================================================================
static const u32 s_send8[] = { 8 };
static const u32 s_send9[] = { 9, 0x404, 0x404 };

static const MsgSendDef s_sendDefs[] = {
    { s_send8, arrsize(s_send8) },
    { s_send9, arrsize(s_send9) },
};

struct GameRecvMsg10 {
    u32 id;
    u32 transId;
    u32 result;
};
struct GameRecvMsg11 {
    u32 id;
    u32 reason;
};
struct GameRecvMsg13 {
    u32 id;
    u32 sampleMs;
};
struct GameRecvMsg14 {
    u32     id;
    u32     value;
    u32     value2;
    wchar_t text1[256];
    wchar_t text2[256];
};
struct GameSendMsg9 {
    u32 id;
    u32 fps;
    u32 gamepad;
};

static bool Recv10 (const void * record, void * userContext);
static bool Recv11 (const void * record, void * userContext);
static bool Recv12 (const void * record, void * userContext);
static bool Recv13 (const void * record, void * userContext);
static bool Recv14 (const void * record, void * userContext);

static const u32 s_recv10[] = { 10, 0x404, 0x404 };
static const u32 s_recv11[] = { 11, 0x404 };
static const u32 s_recv12[] = { 12 };
static const u32 s_recv13[] = { 13, 0x404 };
static const u32 s_recv14[] = { 14, 0x404, 0x404, 0x10017, 0x10017 };

static const MsgRecvDef s_recvDefs[] = {
    { s_recv10, arrsize(s_recv10), Recv10 }, { s_recv11, arrsize(s_recv11), Recv11 },
    { s_recv12, arrsize(s_recv12), Recv12 }, { s_recv13, arrsize(s_recv13), Recv13 },
    { s_recv14, arrsize(s_recv14), Recv14 },
};

static bool TablesRegistered () {
    unsigned     largest;
    MsgChannel * channel = MsgChannelAcquire(GAME_CHANNEL, 0, &largest);
    if (!channel)
        return false;
    const MsgRecvDef * def  = MsgChannelGetRecvDef(channel, 10);
    bool               ours = def && def->dispatch == Recv10;
    MsgChannelRelease(channel);
    return ours;
}

void GcGameCmdRegister () {
    // The game channel also holds the tables registered before main, which
    // cannot be registered again; so the hand-over's tables stay once added
    // and a client started again in the same process finds them there.
    if (TablesRegistered())
        return;
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}

void GcGameCmdUnregister () {
    // Dropping the game channel would take the tables registered before main
    // with it. Nothing of the connection outlives the shutdown that calls
    // this: GcApiShutdown has closed every socket record before.
    ASSERT(!s_conn);
}

//============================================================================
// Messages from the game server
//============================================================================
static bool Recv10 (const void * record, void *) {
    GameRecvMsg10 msg;
    memcpy(&msg, record, sizeof(msg));
    // An unknown or finished id is dropped by the completion itself.
    GcTransComplete(msg.transId, msg.result);
    return true;
}

static bool Recv11 (const void * record, void *) {
    GameRecvMsg11 msg;
    memcpy(&msg, record, sizeof(msg));
    if (msg.reason == LEAVE_NONE)
        LogPrint(LOG_ERROR, "GcGameCmd: the game server ended the stay without a reason");
    else if (!s_leaveReason)
        s_leaveReason = msg.reason;
    // Refusing the message ends the connection: the server wants us gone.
    return false;
}

static bool Recv12 (const void *, void *) {
    u32          frameMs = GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_SECOND);
    GameSendMsg9 answer  = { 9, frameMs ? 1000 / frameMs : DEFAULT_FPS, FrameIsGamepadActive() ? 1u : 0u };
    MsgConnSend(s_conn, sizeof(answer), &answer);
    // The server times the answer: it does not wait for the flush queue.
    MsgConnFlushPending(s_conn);
    return true;
}

static bool Recv13 (const void * record, void *) {
    GameRecvMsg13 msg;
    memcpy(&msg, record, sizeof(msg));
    if (msg.sampleMs <= MAX_RATE_SAMPLE_MS) {
        memmove(s_rateSamples + 1, s_rateSamples, sizeof(s_rateSamples) - sizeof(s_rateSamples[0]));
        s_rateSamples[0] = msg.sampleMs;
    }
    EventPost(EventContextGetActive(), 0, GC_KIND_RATE_SAMPLE, nullptr, 0);
    return true;
}

static bool Recv14 (const void * record, void *) {
    const GameRecvMsg14 * msg = (const GameRecvMsg14 *)record;
    GcServerTextEvent     event;
    memset(&event, 0, sizeof(event));
    memcpy(&event.value, &msg->value, sizeof(u32));
    memcpy(&event.value2, &msg->value2, sizeof(u32));
    // Bounded by the message's field, the smaller: a text not ended within
    // it never reaches past it.
    StrCopy(event.text1, msg->text1, arrsize(msg->text1));
    StrCopy(event.text2, msg->text2, arrsize(msg->text2));
    EventPost(EventContextGetActive(), 0, GC_KIND_SERVER_TEXT, &event, sizeof(event));
    return true;
}

//============================================================================
// Reports of the first game connection of a run
//============================================================================
static void SendSystemReport () {
    OsSysInfo info;
    OsGetSystemInfo(&info);
    GcGameSendMsg10 msg;
    memset(&msg, 0, sizeof(msg));
    msg.id = 10;
    memcpy(msg.f1, &s_runGuid, sizeof(msg.f1));
    msg.f2 = info.osMajor;
    msg.f3 = info.osMinor;
    msg.f4 = info.osBuild;
    memcpy(msg.f5, info.cpuVendor, sizeof(msg.f5));
    msg.f6  = info.cpuSignature;
    msg.f7  = info.processors;
    msg.f8  = info.physMemMb;
    msg.f9  = info.dxLevel;
    msg.f10 = info.videoDeviceId;
    msg.f11 = info.videoVendorId;
    msg.f12 = info.videoMemMb;
    // The adapter's texts are narrow and end within their fields.
    for (unsigned i = 0; i + 1 < arrsize(msg.f13) && i < sizeof(info.videoName) && info.videoName[i]; ++i)
        msg.f13[i] = (u8)info.videoName[i];
    for (unsigned i = 0; i + 1 < arrsize(msg.f14) && i < sizeof(info.videoDriver) && info.videoDriver[i]; ++i)
        msg.f14[i] = (u8)info.videoDriver[i];
    MsgConnSend(s_conn, sizeof(msg), &msg);
}

static unsigned CountGamepads () {
    unsigned count = 0;
    for (unsigned i = 0; i < MAX_GAMEPADS; ++i) {
        OsGamepadState state;
        if (OsInputGamepadGetState(i, &state))
            ++count;
    }
    return count;
}

static void SendPlatformReport () {
    PlatformInfo info;
    PlatformGetInfo(&info);
    GcGameSendMsg11 msg;
    memset(&msg, 0, sizeof(msg));
    msg.id = 11;
    memcpy(msg.f1, &s_runGuid, sizeof(msg.f1));
    msg.f2 = PlatformIsHandheld() ? 1 : 0;
    msg.f3 = CountGamepads();
    msg.f4 = info.physMemMb;
    msg.f5 = info.processors;
    StrCopy(msg.f6, info.platformName, arrsize(msg.f6));
    StrCopy(msg.f7, info.clientAgent, arrsize(msg.f7));
    MsgConnSend(s_conn, sizeof(msg), &msg);
}

static bool GuidIsZero (const Guid & guid) {
    static const Guid zero = {};
    return !memcmp(&guid, &zero, sizeof(guid));
}

//============================================================================
// The connection
//============================================================================
static bool GcGameKeyDone (void *, bool refused, u32 code) {
    // Left while the key exchange ran (the transfer was cancelled, or a game
    // module left): the connection never becomes the game's, just as one that
    // comes up after a leave is refused. The waiting transfer is not completed
    // here: a success would hide the leave, and the runner ends it with its
    // cancel mark or with the leave reason.
    if (s_leaveReason)
        return false;
    // A server may refuse with code 0, which as a result would read as a
    // hand-over that succeeded on a connection that is about to fail.
    if (refused) {
        GcTransComplete(s_transId, code ? code : (u32)GC_ERROR_NO_CONNECTION);
        return false;
    }
    if (!GcTransComplete(s_transId, code))
        return false;
    MsgConnSetDelay(s_conn, false);
    MsgConnSetQueue(s_conn, GcConnGetFlushQueue());
    s_reportLoss   = true;
    s_leaveAllowed = true;
    AgentSetTrackSink(s_conn);
    if (GuidIsZero(s_runGuid)) {
        // Without a GUID the reports would be sent on every connection; a
        // system that cannot make one still reports once.
        if (!OsCreateGuid(&s_runGuid) || GuidIsZero(s_runGuid))
            s_runGuid.data1 = 1;
        SendSystemReport();
        SendPlatformReport();
        MsgConnFlushPending(s_conn);
    }
    return true;
}

static void CloseTimerProc (const EventInfo *, const void *) {
    s_closeTimer = false;
    GcConnCancel(GC_PROTOCOL_GAME);
}

bool GcGameCmd (unsigned code, NtSocket * sock, unsigned bytes, const void * data, void ** state) {
    switch (code) {
        case GC_SRV_CONNECT_FAILED:
            if (!s_leaveReason)
                s_leaveReason = LEAVE_FAILED;
            s_transId = 0;
            return false;

        case GC_SRV_CONNECTED: {
            // Left meanwhile (the transfer was cancelled): the server must
            // not see us arrive.
            if (s_leaveReason || s_conn)
                return false;
            ASSERT(bytes == sizeof(GcConnUp));
            GcConnUp up;
            memcpy(&up, data, sizeof(up));
            unsigned     paramBytes;
            const void * params = MsgGetKeyParams(&paramBytes);
            s_conn = MsgConnCreate(sock, GAME_CHANNEL, GcGameKeyDone, paramBytes, params, sizeof(up.seed), up.seed);
            if (!s_conn) {
                LogPrint(LOG_ERROR, "GcGameCmd: the game channel is not registered");
                return false;
            }
            s_connectionId = up.connectionId;
            return true;
        }

        case GC_SRV_DISCONNECTED:
            if (!s_leaveReason)
                s_leaveReason = LEAVE_LOST;
            if (s_reportLoss) {
                u32 reason = s_leaveReason;
                EventPost(EventContextGetActive(), 0, GC_KIND_GAME_LOST, &reason, sizeof(reason));
            }
            return false;

        case GC_SRV_CLOSED:
            if (s_conn) {
                MsgConnDestroy(s_conn, false, 0);
                s_conn = nullptr;
            }
            s_connectionId = 0;
            s_transId      = 0;
            s_reportLoss   = false;
            s_leaveAllowed = false;
            if (s_closeTimer) {
                EventClearTimer(CloseTimerProc, 0);
                s_closeTimer = false;
            }
            AgentSetTrackSink(nullptr);
            return false;

        case GC_SRV_DATA:
            // A refused socket may still deliver bytes before it is gone.
            if (!s_conn)
                return false;
            return MsgConnRecv(s_conn, data, bytes, nullptr);

            DEFAULT_FATAL(code);
    }
}

void GcGameCmdHandOver (u32 transId, const ExeAddr * addr, unsigned bytes, const void * record) {
    ASSERT_TEXT(!s_transId, "!s_transId");
    ASSERT(transId && addr && record);
    s_transId     = transId;
    s_leaveReason = LEAVE_NONE;
    GcConnGameConnect(GC_PROTOCOL_GAME, addr, record, bytes);
}

void GcGameDisconnect (u32 error) {
    if (!s_leaveReason)
        s_leaveReason = error ? LEAVE_LOST : LEAVE_NORMAL;
    if (s_leaveAllowed) {
        s_leaveAllowed = false;
        if (!error && s_conn) {
            static const u32 leave = 8;
            MsgConnSend(s_conn, sizeof(leave), &leave);
            MsgConnFlushPending(s_conn);
        }
    }
    if (s_conn && !error) {
        // The leave message gets its time to arrive before the socket goes.
        if (!s_closeTimer) {
            s_closeTimer = true;
            EventSetTimer(CLOSE_DELAY_SECONDS, CloseTimerProc, 0);
        }
    }
    else {
        GcConnCancel(GC_PROTOCOL_GAME);
    }
}

MsgConn * GcGetGameConn () {
    return s_conn;
}

u32 GcGameGetError () {
    return s_leaveReason;
}

bool GcGameIsHandOverRunning () {
    return s_transId != 0;
}

//============================================================================
// Rate samples
//============================================================================
void GcGameClearRateSamples () {
    memset(s_rateSamples, 0, sizeof(s_rateSamples));
}

void NetGameClientGetRateStats (u32 * current, u32 * average) {
    ASSERT(current && average);
    u32 sum   = 0;
    u32 count = 0;
    while (count < RATE_SAMPLES && s_rateSamples[count])
        sum += s_rateSamples[count++];
    *current = s_rateSamples[0];
    *average = count ? sum / count : 0;
}

void GcGameCmdResetRunForTest () {
    memset(&s_runGuid, 0, sizeof(s_runGuid));
}
