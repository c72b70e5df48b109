// GcAgentPeerTest: the game server's agent messages and the clock reports, over a real game connection to the scripted game peer.
// The peer runs beside the tests (CTest entry GcAgentPeerTests); without it those tests skip.
#include "Engine/Event/EventTestDrive.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Agent/AgentMsg.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathGridFixture.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Net/Cli/GcSrv.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Net/Msg/Msg.h"
#include "GcGamePeerFixture.h"
#include "PeerControl.h"
#include "TestUtil.h"

#include <functional>
#include <math.h>
#include <string.h>
#include <winsock2.h>

namespace {

// What the agents' owner heard: every notification, in order.
struct AgentHeard {
    u32     code;
    AgentId agent;
    u32     data;
};
std::vector<AgentHeard> g_agentHeard;

void AgentPeerNotify (const AgentNotify * notify) {
    g_agentHeard.push_back({ notify->code, notify->targetAgent, notify->data });
}

void AgentPeerFactory (AgentId agent, u32 creationWord, u32 serverData, AgentNotifyProc * notifyProc,
                       uintptr_t * userWord, float visibilityRadius[3], u32 visibilityMask[3]) {
    *notifyProc = AgentPeerNotify;
    *userWord   = agent;
}

// The agent tables on the game channel, once per program.
void AgentEnsureTables () {
    GameEnsureReceives(30, AgentMsgRegister);
}

// Tokens of the control protocol for the agents' fields.
std::string Bits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return std::to_string(bits);
}
std::string Vec (float x, float y) {
    return "a" + Bits(x) + "," + Bits(y);
}

// A creation order: a standing agent of definition 1 at (x, y) unless the
// test changes a field (tokens in wire order).
struct CreateOrder {
    u32   agent        = 5;
    u32   def          = 1;
    u32   flags        = 0;
    float x            = 100.0f;
    float y            = 100.0f;
    u32   plane        = 0;
    float maxSpeed     = 100.0f;
    float moveSpeed    = 1.0f;
    float bounding     = 30.0f;
    u32   token        = 0;
    float teamRadius   = 10.0f;
    u32   stopMovement = 0;
    u32   startTime    = 0;
    float vx           = 0.0f;
    float segmentX     = 100.0f;

    std::string Command () const {
        return "SEND 32 " + std::to_string(agent) + " 77 " + std::to_string(def) + " " + std::to_string(flags) + " " +
               Vec(x, y) + " " + std::to_string(plane) + " " + Vec(1, 0) + " 0 " + Bits(maxSpeed) + " " +
               Bits(moveSpeed) + " " + Bits(bounding) + " " + std::to_string(token) + " " + Bits(teamRadius) + " " +
               std::to_string(stopMovement) + " 0 " + std::to_string(startTime) + " 0 " + Vec(vx, 0) + " " +
               Vec(segmentX, y) + " 0 0 " + Vec(segmentX, y) + " 0";
    }
};

// The id of the agent every test keeps for its probes: message 34 to it
// comes back as a notification once everything sent before it is applied.
const AgentId PROBE_AGENT = 900;

// A game connection to the peer on a driven main context whose property
// context holds the agents, over a map of open ground (0..4096).
class GcAgentPeerTest : public EventDriveTest {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&peer, "VD_GAME_PEER"))
            GTEST_SKIP() << "VD_GAME_PEER is not set: the game peer runs in GcAgentPeerTests";
        ASSERT_EQ(PeerCommand(&peer, "RESET"), "OK");
        g_agentHeard.clear();
        AgentRegister();
        GameEnsureChannel();
        AgentEnsureTables();
        queue   = GameClientStart(&drive, ExeAddrGetPort(&peer.clientAddr),
                                  [] { EventSetHandler(EVENT_POST, GcSrvCallback, 1); });
        started = true;
        drive.InTurn([this] {
            AgentRegisterDef(1, AgentPeerFactory);
            const float rect[4] = { 0, 0, 4096, 4096 };
            AgentSetWorldRect(rect);
            TestGrid grid;
            grid.left   = -1024.0f;
            grid.bottom = -1024.0f;
            grid.cell   = 6144.0f;
            grid.rows   = { "." };
            TestPathDesc desc;
            desc.maps        = { TestGridBuild(grid).map };
            desc.starts      = { { 0.0f, 0.0f } };
            map              = new Map;
            map->params.x1   = 4096.0f;
            map->params.y1   = 4096.0f;
            map->path        = TestPathBuild(desc);
            PropSet(PROP_SLOT_MAP, map);
        });
        ASSERT_NO_FATAL_FAILURE(Transfer());
        CreateOrder probe;
        probe.agent = PROBE_AGENT;
        probe.x     = 4000.0f;
        probe.y     = 4000.0f;
        probe.segmentX = 4000.0f;
        Send(probe.Command());
        ASSERT_TRUE(TurnUntil([] { return Heard(NOTIFY_CREATE, PROBE_AGENT) == 1; }));
    }

    void TearDown () override {
        if (started) {
            drive.InTurn([this] {
                AgentClear(1);
                PropSet(PROP_SLOT_MAP, nullptr);
                PathDestroy(map->path);
                delete map;
            });
            GameClientStop(&drive, queue);
        }
        EventDriveTest::TearDown();
        if (peer.sock != ~(uintptr_t)0)
            PeerCommand(&peer, "RESET");
        PeerControlClose(&peer);
    }

    void Turn (u32 advanceMs = 1) {
        drive.Turn(advanceMs);
        MsgQueueFlush(queue);
    }

    // Runs fn on the main context (the agents' thread).
    void InContext (std::function<void()> fn) { GameInTurn(&drive, queue, std::move(fn)); }

    // A frame of the game: the agents' update with its elapsed time.
    void Frame (u32 elapsedMs) {
        InContext([elapsedMs] { AgentUpdate(elapsedMs); });
    }

    bool TurnUntil (std::function<bool()> done) { return GameTurnUntil(&drive, queue, std::move(done)); }

    static size_t Heard (u32 code, AgentId agent) {
        size_t count = 0;
        for (const AgentHeard & heard : g_agentHeard)
            count += heard.code == code && heard.agent == agent;
        return count;
    }

    void Send (const std::string & command) { ASSERT_EQ(PeerCommand(&peer, command), "OK") << command; }

    // Waits until the client has applied everything sent so far.
    void Settle () {
        u32 mark = ++probeMark;
        Send("SEND 34 " + std::to_string(PROBE_AGENT) + " " + std::to_string(mark));
        ASSERT_TRUE(TurnUntil([mark] {
            for (const AgentHeard & heard : g_agentHeard) {
                if (heard.code == NOTIFY_SERVER && heard.data == mark)
                    return true;
            }
            return false;
        })) << "probe " << mark;
    }

    // The peer's next message from the client that is none of the connection's reports.
    std::string PeerNextMessage () { return GamePeerNextMessage(&drive, queue, &peer, 400); }

    // Nothing but the connection's reports within a few turns.
    bool PeerQuiet () {
        for (unsigned i = 0; i < 20; ++i) {
            Turn();
            std::string event = PeerCommand(&peer, "NEXT 5");
            if (event != "NONE" && event.rfind("MSG 10 ", 0) && event.rfind("MSG 11 ", 0))
                return false;
        }
        return true;
    }

    // The hand-over to the peer; the agents have their sink once the key exchange is done.
    void Transfer () {
        std::string connect = GameConnectToPeer(&drive, queue, &peer);
        ASSERT_EQ(connect.rfind("MSG CONNECT x", 0), 0u) << connect;
        ASSERT_TRUE(TurnUntil([] { return AgentGetContext()->track.sink != nullptr; }));
        InContext([] { EXPECT_EQ(AgentGetContext()->track.sink, GcGetGameConn()); });
    }

    static u32 SyncTime () { return AgentWorldTime(WORLD_SYNC); }
    static u32 AsyncTime () { return AgentWorldTime(WORLD_ASYNC); }

    PeerControl peer;
    MsgQueue *  queue     = nullptr;
    bool        started   = false;
    Map *       map       = nullptr;
    u32         probeMark = 0;
};

//============================================================================
// Agents through their life
//============================================================================
TEST_F(GcAgentPeerTest, CreateTurnMoveTeleportAndDestroyReachTheOwnerInOrder) {
    Send(CreateOrder{}.Command());
    Settle();
    // A quarter turn at 1 rad/s, then a walk of 200 units at 100 a second,
    // with the server's time and the frames in step.
    Send("SEND 46 5 " + Bits(1.0f) + " " + Bits(1.0f));
    for (unsigned step = 0; step < 15 && !Heard(NOTIFY_ROTATE_DONE, 5); ++step) {
        Send("SEND 30 100");
        Settle();
        Frame(100);
    }
    ASSERT_EQ(Heard(NOTIFY_ROTATE_DONE, 5), 1u);
    Send("SEND 41 5 " + Vec(300, 100) + " 0 0");
    for (unsigned step = 0; step < 30 && !Heard(NOTIFY_ARRIVED, 5); ++step) {
        Send("SEND 30 100");
        Settle();
        Frame(100);
    }
    ASSERT_EQ(Heard(NOTIFY_ARRIVED, 5), 1u);
    InContext([] {
        MapPoint p;
        AgentGetPosition(&p, 5);
        EXPECT_EQ(p.x, 300.0f);
        EXPECT_EQ(p.y, 100.0f);
    });

    Send("SEND 44 5 " + Vec(1000, 2000) + " 0");
    Send("SEND 47 5 " + std::to_string(0x41424344));
    Settle();
    InContext([] {
        MapPoint p;
        AgentGetPosition(&p, 5);
        EXPECT_EQ(p.x, 1000.0f);
        EXPECT_EQ(p.y, 2000.0f);
        EXPECT_EQ(AgentFind(WORLD_SYNC, 5)->m_point.x, 1000.0f);
    });
    Send("SEND 33 5");
    ASSERT_TRUE(TurnUntil([] { return Heard(NOTIFY_DESTROY, 5) == 1; }));
    InContext([] {
        EXPECT_EQ(AgentFindOrNull(WORLD_SYNC, 5), nullptr);
        EXPECT_EQ(AgentFindOrNull(WORLD_ASYNC, 5), nullptr);
    });

    std::vector<u32> codes;
    u32              token = 0;
    for (const AgentHeard & heard : g_agentHeard) {
        if (heard.agent != 5)
            continue;
        codes.push_back(heard.code);
        if (heard.code == NOTIFY_TEAM_TOKEN)
            token = heard.data;
    }
    EXPECT_EQ(codes, (std::vector<u32>{ NOTIFY_CREATE, NOTIFY_ROTATE_DONE, NOTIFY_ARRIVED, NOTIFY_TEAM_TOKEN,
                                        NOTIFY_DESTROY }));
    EXPECT_EQ(token, 0x41424344u);
}

TEST_F(GcAgentPeerTest, ClearForAgentZeroLeavesTheDestroyNotificationsForTheNextMessage) {
    Send(CreateOrder{}.Command());
    Settle();
    Send("SEND 34 0 0");
    ASSERT_TRUE(TurnUntil([] { return AgIsDestroying(AgentFind(WORLD_SYNC, 5)); }));
    EXPECT_EQ(Heard(NOTIFY_DESTROY, 5), 0u);
    InContext([] { EXPECT_NE(AgentFindOrNull(WORLD_ASYNC, 5), nullptr); });
    Send("SEND 30 0");
    ASSERT_TRUE(TurnUntil([] { return Heard(NOTIFY_DESTROY, 5) == 1 && Heard(NOTIFY_DESTROY, PROBE_AGENT) == 1; }));
    InContext([] { EXPECT_EQ(AgentFindOrNull(WORLD_ASYNC, 5), nullptr); });
}

TEST_F(GcAgentPeerTest, TimeResetDeliversPendingNotificationsBeforeTheClocksMove) {
    Send(CreateOrder{}.Command());
    Settle();
    Send("SEND 34 0 0");
    ASSERT_TRUE(TurnUntil([] { return AgIsDestroying(AgentFind(WORLD_SYNC, 5)); }));
    CTestLogCapture log;
    Send("SEND 31 500");
    ASSERT_TRUE(TurnUntil([] { return Heard(NOTIFY_DESTROY, 5) == 1; }));
    InContext([] {
        EXPECT_EQ(SyncTime(), 500u);
        EXPECT_EQ(AsyncTime(), 500u);
        EXPECT_TRUE(AgNotifyIsEmpty());
    });
    EXPECT_EQ(log.Count(L"Agent time reset with notifications pending"), 1);
}

//============================================================================
// Clocks
//============================================================================
TEST_F(GcAgentPeerTest, StalledServerClockIsReportedOnceAndItsReturnOnce) {
    for (unsigned frame = 0; frame < 4; ++frame)
        Frame(300);
    EXPECT_TRUE(PeerQuiet());
    Frame(50);
    EXPECT_EQ(PeerNextMessage(), "MSG 12");
    Frame(300);
    EXPECT_TRUE(PeerQuiet());
    Send("SEND 30 10");
    Settle();
    EXPECT_TRUE(PeerQuiet());
    Frame(16);
    EXPECT_EQ(PeerNextMessage(), "MSG 13");
    Frame(16);
    EXPECT_TRUE(PeerQuiet());
}

TEST_F(GcAgentPeerTest, TimeMessageLeavesSmallDriftAndCatchesUpLargeOnes) {
    static const struct {
        i32 asyncLead;          // predicted minus server clock before the message
        u32 elapsed;
        u32 asyncAfter;         // predicted clock after it
        i32 drift;
    } cases[] = {
        { 20, 50, 20, 30 },
        { 0, 1500, 1500, 0 },
        { 10001, 0, 10001 + 0x7FFFFFFFu, 0 },
    };
    for (const auto & c : cases) {
        Send("SEND 31 0");
        Settle();
        InContext([&] { AgTimerAdvance(&AgentGetContext()->world[WORLD_ASYNC].timerQueue, (u32)c.asyncLead); });
        Send("SEND 30 " + std::to_string(c.elapsed));
        Settle();
        InContext([&] {
            EXPECT_EQ(SyncTime(), c.elapsed) << c.asyncLead;
            EXPECT_EQ(AsyncTime(), c.asyncAfter) << c.asyncLead;
            EXPECT_EQ(AgentGetContext()->drift, c.drift) << c.asyncLead;
        });
    }
    // Drift 30 keeps the predicted clock at full speed: 32 ms of frames are 32 ms.
    Send("SEND 31 0");
    Settle();
    InContext([] { AgTimerAdvance(&AgentGetContext()->world[WORLD_ASYNC].timerQueue, 20); });
    Send("SEND 30 50");
    Settle();
    Frame(32);
    InContext([] { EXPECT_EQ(AsyncTime(), 52u); });
}

TEST_F(GcAgentPeerTest, TimeResetCarriesMovingAgentsAlongWithTheClock) {
    Send(CreateOrder{}.Command());
    Send("SEND 41 5 " + Vec(300, 100) + " 0 0");
    Settle();
    Send("SEND 31 5000");
    Settle();
    InContext([] {
        Agent * sync = AgentFind(WORLD_SYNC, 5);
        EXPECT_EQ(sync->m_timeStopMovement, 7000u);
        EXPECT_EQ(AgPositionNow(sync, SyncTime()).x, 100.0f);
    });
    Send("SEND 30 1000");
    Settle();
    InContext([] { EXPECT_EQ(AgPositionNow(AgentFind(WORLD_SYNC, 5), SyncTime()).x, 200.0f); });
    Send("SEND 30 1000");
    Settle();
    InContext([] {
        Agent * sync = AgentFind(WORLD_SYNC, 5);
        EXPECT_FALSE(AgIsMoving(sync));
        EXPECT_EQ(sync->m_point.x, 300.0f);
    });
}

TEST_F(GcAgentPeerTest, CreationMovesStopTimesOntoThePredictedClock) {
    Send("SEND 30 100");
    Settle();
    CreateOrder order;
    order.agent        = 8;
    order.stopMovement = 100;
    order.startTime    = 100;
    Send(order.Command());
    Settle();
    InContext([] {
        EXPECT_EQ(AsyncTime(), 0u);
        EXPECT_EQ(AgentFind(WORLD_SYNC, 8)->m_timeStopMovement, 100u);
        EXPECT_EQ(AgentFind(WORLD_ASYNC, 8)->m_timeStopMovement, 1u);
    });
}

//============================================================================
// Position check
//============================================================================
TEST_F(GcAgentPeerTest, PositionCheckLogsAMismatchUntilThePathDataIsKnownToDiffer) {
    CreateOrder order;
    order.agent    = 7;
    order.x        = 10.0f;
    order.y        = 20.0f;
    order.plane    = 3;
    order.segmentX = 10.0f;
    Send(order.Command());
    Settle();
    CTestLogCapture log;
    static const struct {
        bool        mismatchReported;
        const char * value;
        int          logged;
    } cases[] = {
        { false, "8388611", 0 },     // 0x00800003
        { false, "8388612", 1 },
        { true, "8388612", 0 },
    };
    int total = 0;
    for (const auto & c : cases) {
        if (c.mismatchReported)
            InContext([] { AgentSetPathMismatch(); });
        Send(std::string("SEND 35 7 ") + c.value);
        Settle();
        total += c.logged;
        EXPECT_EQ(log.Count(L"Agent 7 position out of sync with server"), total) << c.value;
    }
}

//============================================================================
// What the server must not be able to do
//============================================================================
TEST_F(GcAgentPeerTest, RefusedMessagesLogOneErrorAndLeaveBothWorldsAsTheyWere) {
    Send(CreateOrder{}.Command());
    Settle();
    const float nan = nanf("");
    auto        create = [] (std::function<void(CreateOrder *)> change) {
        CreateOrder order;
        order.agent = 6;
        change(&order);
        return order.Command();
    };
    const std::string cases[] = {
        "SEND 30 2147483648",
        create([] (CreateOrder * o) { o->agent = 1048576; }),
        create([] (CreateOrder * o) { o->agent = 5; }),
        create([] (CreateOrder * o) { o->def = 6; }),
        create([] (CreateOrder * o) { o->teamRadius = 31.0f; }),
        create([] (CreateOrder * o) { o->x = -2000.0f; }),
        create([nan] (CreateOrder * o) { o->y = nan; }),
        create([] (CreateOrder * o) { o->maxSpeed = INFINITY; }),
        create([] (CreateOrder * o) { o->bounding = 2000.0f; }),
        create([] (CreateOrder * o) { o->startTime = 50; }),
        // A walk faster than the agent's speed, and one that would run on
        // long past the end of its segment.
        create([] (CreateOrder * o) { o->stopMovement = 2000, o->vx = 500, o->segmentX = 300; }),
        create([] (CreateOrder * o) { o->stopMovement = 100000, o->vx = 100, o->segmentX = 300; }),
        "SEND 33 77",
        "SEND 36 77 1",
        "SEND 41 77 " + Vec(300, 100) + " 0 0",
        "SEND 41 5 " + Vec(6000, 100) + " 0 0",
        "SEND 42 5 " + Vec(nan, 100) + " 0 0 0",
        "SEND 44 5 " + Vec(100, -1500) + " 0",
        "SEND 37 5 " + Vec(nan, 0) + " 1",
        "SEND 39 5 " + Bits(-1.0f),
        "SEND 39 5 " + Bits(nan),
        "SEND 39 5 " + Bits(1e6f),
        create([] (CreateOrder * o) { o->maxSpeed = 1e6f; }),
        "SEND 46 5 " + Bits(nan) + " " + Bits(1.0f),
        "SEND 47 0 1",
    };
    CTestLogCapture log;
    for (const std::string & command : cases) {
        log.Lines();
        Send(command);
        Settle();
        int errors = 0;
        for (const TestLogLine & line : log.Lines())
            errors += line.first == LOG_ERROR;
        EXPECT_EQ(errors, 1) << command;
        InContext([&] {
            Agent * sync  = AgentFind(WORLD_SYNC, 5);
            Agent * async = AgentFind(WORLD_ASYNC, 5);
            EXPECT_EQ(sync->m_point.x, 100.0f) << command;
            EXPECT_EQ(async->m_point.y, 100.0f) << command;
            EXPECT_EQ(sync->maxSpeed, 100.0f) << command;
            EXPECT_FALSE(AgIsMoving(sync)) << command;
            EXPECT_EQ(sync->m_timeStopRotation, 0u) << command;
            EXPECT_EQ(AgentFindOrNull(WORLD_SYNC, 6), nullptr) << command;
            EXPECT_EQ(AgentFindOrNull(WORLD_ASYNC, 6), nullptr) << command;
            EXPECT_EQ(SyncTime(), 0u) << command;
        });
    }
}

TEST_F(GcAgentPeerTest, CreatedWalkerWalksOnInBothWorlds) {
    CreateOrder order;
    order.stopMovement = 2000;
    order.vx           = 100;
    order.segmentX     = 300;
    Send(order.Command());
    Send("SEND 30 1000");
    Settle();
    InContext([] { EXPECT_EQ(AgPositionNow(AgentFind(WORLD_SYNC, 5), SyncTime()).x, 200.0f); });
}

TEST_F(GcAgentPeerTest, OutOfRangeSpeedsAndRatesAreBroughtIntoRange) {
    Send(CreateOrder{}.Command());
    Settle();
    CTestLogCapture log;
    Send("SEND 43 5 " + Bits(5.0f) + " 17");
    Send("SEND 41 5 " + Vec(300, 100) + " 0 0");
    Settle();
    InContext([] {
        Agent * sync = AgentFind(WORLD_SYNC, 5);
        EXPECT_EQ(sync->moveSpeed, 1.0f);
        EXPECT_EQ(sync->facingMode, 1u);
        EXPECT_EQ(sync->m_timeStopMovement, 2000u);
    });
    Send("SEND 40 5");
    Send("SEND 46 5 " + Bits(1.0f) + " " + Bits(0.0f));
    Settle();
    InContext([] {
        Agent * sync = AgentFind(WORLD_SYNC, 5);
        EXPECT_EQ(sync->rotationRate, AGENT_MIN_ROTATE_RATE);
        EXPECT_EQ(sync->m_timeStopRotation, (u32)floorf(1.0f * 1000.0f / AGENT_MIN_ROTATE_RATE));
    });
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR;
    EXPECT_EQ(errors, 2);
}

} // namespace
