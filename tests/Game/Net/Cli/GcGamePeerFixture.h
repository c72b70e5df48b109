// GcGamePeerFixture: what the tests that meet the scripted game peer share: its channel, the client's start and stop, the hand-over record and word helpers.
#pragma once

#include "Engine/Event/EventTestDrive.h"
#include "Base/Rtl/Product.h"
#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Game/Net/Cli/GcSrv.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Net/GameLib/GcGameMsg.h"
#include "Net/Msg/Msg.h"
#include "PeerControl.h"

#include <string.h>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

inline void GamePutLe32 (std::vector<u8> * out, u32 value) {
    for (unsigned i = 0; i < 4; ++i)
        out->push_back((u8)(value >> (8 * i)));
}

inline u32 GameWord (const std::vector<u8> & data, unsigned offset) {
    u32 value = 0;
    for (unsigned i = 0; i < 4 && offset + i < data.size(); ++i)
        value |= (u32)data[offset + i] << (8 * i);
    return value;
}

// The game channel's reports (client messages 10 and 11) are registered
// before main in the program; a test program registers them once.
void GameEnsureReportTables () {
    unsigned     largest;
    MsgChannel * channel = MsgChannelAcquire(0, 0, &largest);
    bool         has     = channel && channel->m_sendMsgs.Count() > 11 && channel->m_sendMsgs[10].count;
    if (channel)
        MsgChannelRelease(channel);
    if (!has)
        GcGameMsgRegister();
}

// Runs the registration once per program: the game channel's tables cannot
// be registered twice, and the server message id shows whether they are.
void GameEnsureReceives (unsigned serverMsgId, void (*registerTables)()) {
    unsigned     largest;
    MsgChannel * channel = MsgChannelAcquire(GAME_CHANNEL, 0, &largest);
    bool         has     = channel && channel->m_recvMsgs.Count() > serverMsgId &&
                           channel->m_recvMsgs[serverMsgId].count;
    if (channel)
        MsgChannelRelease(channel);
    if (!has)
        registerTables();
}

// The game channel as start-up leaves it: the reports and the hand-over's own messages.
void GameEnsureChannel () {
    GameEnsureReportTables();
    GcGameCmdRegister();
}

// The network client's parts a game connection needs, on the driven main
// context, which starts with onStart (the test's post handlers); game
// servers are reached on the server port. Returns the connection's flush
// queue, which GameClientStop destroys.
MsgQueue * GameClientStart (CEventDrive * drive, unsigned serverPort, std::function<void()> onStart) {
    GameEnsureChannel();
    GcTransSetLinks(nullptr);
    drive->Start(std::move(onStart));
    GcTransInit(drive->context);
    GcConnInit(drive->context, serverPort);
    MsgQueue * queue = MsgQueueCreate(16);
    GcConnSetFlushQueue(queue);
    return queue;
}

// As the network client's shutdown does it.
void GameClientStop (CEventDrive * drive, MsgQueue * queue) {
    drive->InTurn([] {
        GcTransDestroyAll();
        GcSrvDisconnectAll();
        GcConnStop();
        GcSrvCloseAll();
    });
    GcConnWait();
    GcConnSetFlushQueue(nullptr);
    MsgQueueDestroy(queue);
    GcGameCmdUnregister();
    FrameSetGamepadActive(false, -1);
}

// Runs fn in a turn of the main context, then sends what the turn queued.
void GameInTurn (CEventDrive * drive, MsgQueue * queue, std::function<void()> fn) {
    drive->InTurn(std::move(fn));
    MsgQueueFlush(queue);
}

// Turns the main context until done holds (checked inside a turn); false
// when it never did.
bool GameTurnUntil (CEventDrive * drive, MsgQueue * queue, std::function<bool()> done) {
    for (unsigned i = 0; i < 3000; ++i) {
        bool ok = false;
        GameInTurn(drive, queue, [&] { ok = done(); });
        if (ok)
            return true;
        Sleep(2);
    }
    return false;
}

// The peer's next message from the client that is none of the run's reports
// (10 and 11), turning the main context meanwhile; "NONE" after the turns.
std::string GamePeerNextMessage (CEventDrive * drive, MsgQueue * queue, PeerControl * peer, unsigned turns) {
    for (unsigned i = 0; i < turns; ++i) {
        drive->Turn(1);
        MsgQueueFlush(queue);
        std::string event = PeerCommand(peer, "NEXT 5");
        if (event == "NONE" || !event.rfind("MSG 10 ", 0) || !event.rfind("MSG 11 ", 0))
            continue;
        return event;
    }
    return "NONE";
}

// Asks for a hand-over to the peer and turns until the peer saw the
// connection; returns the peer's event ("MSG CONNECT x..." when it came).
std::string GameConnectToPeer (CEventDrive * drive, MsgQueue * queue, PeerControl * peer) {
    ExeAddr addr = peer->clientAddr;
    drive->InTurn([&] { NetGameClientRequestTransfer(1, 77, &addr, 3, 4, 5); });
    std::string connect = "NONE";
    for (unsigned i = 0; i < 2000 && connect == "NONE"; ++i) {
        drive->Turn(1);
        MsgQueueFlush(queue);
        connect = PeerCommand(peer, "NEXT 5");
    }
    return connect;
}

bool g_gamePeerTransferred;

void GamePeerOnPost (const EventInfo *, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.code == GC_KIND_TRANSFER)
        g_gamePeerTransferred = true;
}

// A game client's component tests against the scripted game peer: SetUp
// opens the peer's control (the test is skipped without the peer, which runs
// only in the component's peer entries); a test's SetUp makes its
// registrations, then calls Connect.
class GamePeerClientTest : public EventDriveTest {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&peer, "VD_GAME_PEER"))
            GTEST_SKIP() << "VD_GAME_PEER is not set: the game peer runs in the component's peer entries";
        ASSERT_EQ(PeerCommand(&peer, "RESET"), "OK");
        g_gamePeerTransferred = false;
    }

    // Starts the client on the driven context and connects it to the peer.
    void Connect () {
        queue   = GameClientStart(&drive, ExeAddrGetPort(&peer.clientAddr), [] {
            EventSetHandler(EVENT_POST, GamePeerOnPost, 2);
            EventSetHandler(EVENT_POST, GcSrvCallback, 1);
        });
        started = true;
        std::string connect = GameConnectToPeer(&drive, queue, &peer);
        ASSERT_EQ(connect.rfind("MSG CONNECT x", 0), 0u) << connect;
        ASSERT_TRUE(GameTurnUntil(&drive, queue, [] { return g_gamePeerTransferred; }));
        ASSERT_NE(GcGetGameConn(), nullptr);
    }

    void TearDown () override {
        if (started)
            GameClientStop(&drive, queue);
        EventDriveTest::TearDown();
        if (peer.sock != ~(uintptr_t)0)
            PeerCommand(&peer, "RESET");
        PeerControlClose(&peer);
    }

    void InTurn (std::function<void()> fn) { GameInTurn(&drive, queue, std::move(fn)); }

    // The peer's next message from the client other than the connection's
    // reports; "NONE" when none came.
    std::string NextSent (unsigned turns = 200) { return GamePeerNextMessage(&drive, queue, &peer, turns); }

    PeerControl peer;
    MsgQueue *  queue   = nullptr;
    bool        started = false;
};

// The 64 bytes a game server must see first, built from the values the test
// handed out rather than from the client's state.
inline std::vector<u8> GameHandOverBytes (u32 value1, u32 map, u32 value3, const u8 accountId[16], const u8 characterId[16],
                                   u32 value4, u32 value5) {
    std::vector<u8> bytes;
    GamePutLe32(&bytes, 0x000C0500);
    GamePutLe32(&bytes, ProgramGetBuild());
    GamePutLe32(&bytes, ProgramGetId());
    GamePutLe32(&bytes, value1);
    GamePutLe32(&bytes, map);
    GamePutLe32(&bytes, value3);
    bytes.insert(bytes.end(), accountId, accountId + 16);
    bytes.insert(bytes.end(), characterId, characterId + 16);
    GamePutLe32(&bytes, value4);
    GamePutLe32(&bytes, value5);
    return bytes;
}

} // namespace
