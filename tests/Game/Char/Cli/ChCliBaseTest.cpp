// ChCliBaseTest: the character base object over the engine agents of a driven game context: paths, turning, timers and what the server may get wrong.
#include "Game/Char/Cli/ChCliBase.h"
#include "Game/Char/Cli/ChCliBaseForTest.h"

#include "Engine/Agent/AgentInt.h"
#include "Engine/Event/EventTestDrive.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Base/Rtl/Prop.h"
#include "TestUtil.h"

#include <functional>
#include <map>
#include <math.h>
#include <string.h>
#include <vector>

namespace {

const float PI_F = 3.14159265358979f;

//============================================================================
// Stand-ins for the character client's context and the agent view
//============================================================================
// What the character client's context keeps for the base objects.
struct StandInContext {
    LIST_DECL(CCharCliBase, link) objects;
    u32                    controlledPlayerId = 0;
    CCharCliBase *         controlled         = nullptr;
    u32                    ownTeam            = 0;
    std::map<AgentId, u32> poolFlags;
    std::map<u32, u32>     monsterClassFlags;  // class id -> class word 4
    u32                    classWords[8]      = {};
    std::vector<AgentId>   viewsCreated;
};
StandInContext * g_context;

TList<CCharCliBase> * StandInList () {
    return &g_context->objects;
}
u32 StandInControlledPlayerId () {
    return g_context->controlledPlayerId;
}
CCharCliBase * StandInControlled () {
    return g_context->controlled;
}
void StandInSetControlled (CCharCliBase * object) {
    g_context->controlled = object;
}
u32 StandInOwnTeam () {
    return g_context->ownTeam;
}
bool StandInPoolFlags (AgentId agent, u32 * flags) {
    auto it = g_context->poolFlags.find(agent);
    if (it == g_context->poolFlags.end())
        return false;
    *flags = it->second;
    return true;
}
const u32 * StandInClassRecord (u32 classId) {
    auto it = g_context->monsterClassFlags.find(classId);
    if (it == g_context->monsterClassFlags.end())
        return nullptr;
    g_context->classWords[4] = it->second;
    return g_context->classWords;
}
void StandInViewCreate (AgentId agent, u32) {
    g_context->viewsCreated.push_back(agent);
}
void StandInViewCreateForPlayer (AgentId agent, u32, u32) {
    g_context->viewsCreated.push_back(agent);
}

const CharCliBaseHooks s_standInHooks = [] {
    CharCliBaseHooks hooks        = {};
    hooks.objectList              = StandInList;
    hooks.getControlledPlayerId   = StandInControlledPlayerId;
    hooks.getControlledChar       = StandInControlled;
    hooks.setControlledChar       = StandInSetControlled;
    hooks.getOwnTeamToken         = StandInOwnTeam;
    hooks.getPoolFlags            = StandInPoolFlags;
    hooks.getClassRecord          = StandInClassRecord;
    hooks.avCharCreate            = StandInViewCreate;
    hooks.avCharCreateForPlayer   = StandInViewCreateForPlayer;
    return hooks;
}();

// The character agents' factory, as the character client registers it.
void StandInFactory (AgentId agent, u32 creationWord, u32, AgentNotifyProc * notifyProc, uintptr_t * userWord,
                     float[3], u32[3]) {
    *notifyProc = CharCliBaseOnNotify;
    *userWord   = (uintptr_t) new CCharCliBase(agent, creationWord);
}

//============================================================================
// What the server hears and what the map answers
//============================================================================
struct Turn {
    float angle;
    float speed;
};
std::vector<Turn> g_sent;

void RecordSend (unsigned bytes, const void * record) {
    ASSERT_EQ(bytes, sizeof(CharCliSendMsg64));
    CharCliSendMsg64 msg;
    memcpy(&msg, record, sizeof(msg));
    ASSERT_EQ(msg.id, 64u);
    Turn turn;
    memcpy(&turn.angle, &msg.f1, sizeof(float));
    memcpy(&turn.speed, &msg.f2, sizeof(float));
    g_sent.push_back(turn);
}

// The knots the next trace yields.
std::vector<MapPoint> g_knots;

void ScriptedTrace (const MapPoint &, const float[2], unsigned maxCount, unsigned * count, MapPoint * knots) {
    *count = 0;
    for (const MapPoint & knot : g_knots) {
        if (*count == maxCount)
            break;
        knots[(*count)++] = knot;
    }
}
void ScriptedTraceTo (const MapPoint & start, const MapPoint &, unsigned maxCount, unsigned * count,
                      MapPoint * knots) {
    ScriptedTrace(start, nullptr, maxCount, count, knots);
}
// Open ground: the straight distance.
float ScriptedDistance (const MapPoint & a, const MapPoint & b) {
    return sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}
const CharCliBaseWalk s_scriptedWalk = { ScriptedTrace, ScriptedTraceTo, ScriptedDistance };

bool KnotIsEmpty (const MapPoint & knot) {
    return knot.x == HUGE_VALF && knot.y == HUGE_VALF && knot.plane == 0 && knot.hint == 0;
}

// Whether fn fails an assertion, caught here so that it never unwinds
// through the event engine's turn.
bool Asserts (const std::function<void()> & fn) {
    try {
        fn();
    }
    catch (const EdAssertionForTest &) {
        return true;
    }
    return false;
}

const AgentId  HERO       = 5;
const u32      HERO_ID    = 7;
const u32      HERO_CLASS = CHAR_CLASS_PLAYER_BASE + HERO_ID;

//============================================================================
// A driven game context whose agents of definition 1 get base objects
//============================================================================
class CharCliBaseTest : public EventDriveTest {
protected:
    void SetUp () override {
        g_context = &m_context;
        g_sent.clear();
        g_knots.clear();
        m_context.controlledPlayerId = HERO_ID;
        CharCliBaseSetHooks(&s_standInHooks);
        CharCliBaseSetSendForTest(RecordSend);
        CharCliBaseSetWalkForTest(&s_scriptedWalk);
        AgentRegister();
        drive.Start();
        In([] {
            AgentRegisterDef(VD_AGENTDEF_CHAR, StandInFactory);
            const float rect[4] = { 0, 0, 4096, 4096 };
            AgentSetWorldRect(rect);
        });
    }

    void TearDown () override {
        if (drive.Alive()) {
            In([] {
                // No client path is left for the clearing to check.
                const TArray<Agent *> & agents = AgentGetWorld(WORLD_ASYNC)->agentArray;
                for (unsigned id = 0; id < agents.Count(); ++id) {
                    if (agents[id])
                        AgTrackReleaseControl(id);
                }
                AgentClear(1);
            });
        }
        EventDriveTest::TearDown();
        CharCliBaseSetHooks(nullptr);
        CharCliBaseSetSendForTest(nullptr);
        CharCliBaseSetWalkForTest(nullptr);
        g_context = nullptr;
    }

    void In (std::function<void()> fn) { drive.InTurn(std::move(fn)); }

    // A standing character at (x, y) facing +x, in both worlds, its creation
    // heard by its object.
    static void CreateChar (AgentId id, u32 classId, float x, float y, u32 team = 0) {
        AgentCreateParams params = {};
        params.id                = id;
        params.def               = VD_AGENTDEF_CHAR;
        params.creationWord      = classId;
        params.flags             = AGENT_FLAG_SOLID;
        params.position          = MapPoint{ x, y, 0, 0 };
        params.facing[0]         = 1;
        params.facing[1]         = 0;
        params.maxSpeed          = 300;
        params.moveSpeed         = 1;
        params.boundingRadius    = 30;
        params.teamRadius        = 10;
        params.teamToken         = team;
        params.targetPoint       = AgentInvalidPoint();
        params.segmentPoint      = AgentInvalidPoint();
        for (unsigned world = 0; world < WORLD_COUNT; ++world) {
            params.world = world;
            ASSERT_NE(AgentCreate(params), nullptr);
        }
        AgNotifyDispatch();
    }

    static CCharCliBase * Object (AgentId id) {
        AgentDefId def  = 0;
        uintptr_t  user = 0;
        EXPECT_EQ(AgentGetInfo(id, &def, &user), 1);
        return (CCharCliBase *)user;
    }

    static Agent * Predicted (AgentId id) { return AgentFind(WORLD_ASYNC, id); }

    // The agents' synchronised clock moves on; due timers fire.
    static void Advance (u32 ms) { AgTimerAdvance(&AgentGetWorld(WORLD_SYNC)->timerQueue, ms); }

    StandInContext m_context;
};

//============================================================================
// Creation
//============================================================================
TEST_F(CharCliBaseTest, TheControlledPlayersCharacterIsListedAndControlled) {
    In([] {
        CreateChar(HERO, HERO_CLASS, 100, 100);
        CreateChar(6, CHAR_CLASS_PLAYER_BASE + 8, 200, 100);
        CCharCliBase * hero = Object(HERO);
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(g_context->controlled, hero);
        EXPECT_TRUE(hero->m_flags & FLAG_CONTROLLED);
        EXPECT_FALSE(Object(6)->m_flags & FLAG_CONTROLLED);
        EXPECT_EQ(g_context->objects.Head(), hero);
        EXPECT_EQ(g_context->objects.Next(hero), Object(6));
        EXPECT_EQ(hero->weaponKind, 46u);
        EXPECT_EQ(hero->facing[0], 1.0f);
        EXPECT_EQ(hero->facing[1], 0.0f);
        for (const MapPoint & knot : hero->m_path)
            EXPECT_TRUE(KnotIsEmpty(knot));
    });
}

// The server names the player's team and each agent's: a controlled
// character on another team is its mistake, logged, and the agent keeps the
// token it was given.
TEST_F(CharCliBaseTest, AControlledCharacterOfAnotherTeamIsLoggedAndKeepsItsToken) {
    m_context.ownTeam = 0x99;
    In([] {
        CTestLogCapture log;
        bool asserted = Asserts([] { CreateChar(HERO, HERO_CLASS, 100, 100, 0x1234); });
        EXPECT_FALSE(asserted);
        int errors = 0;
        for (const TestLogLine & line : log.Lines())
            errors += line.first == LOG_ERROR && line.second.find(L"CharCliBaseOnNotify") != std::wstring::npos;
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(AgentGetTeamToken(HERO), 0x1234u);
        ASSERT_NE(Object(HERO), nullptr);
        EXPECT_EQ(g_context->controlled, Object(HERO));
    });
}

// The class id is the server's creation word: a monster class the table does
// not hold, or one of no range, is logged and the agent gets no view.
TEST_F(CharCliBaseTest, ACreationWordOfNoKnownClassIsLoggedAndGetsNoView) {
    m_context.monsterClassFlags[CHAR_CLASS_MONSTER_BASE + 3] = 0x1030;
    struct Case {
        u32  classId;
        bool view;
        u32  flags;     // m_flags the class gives
        int  errors;
    };
    const Case cases[] = {
        { CHAR_CLASS_MONSTER_BASE + 3, true, 0x08 | 0x10 | 0x20, 0 },
        { CHAR_CLASS_MONSTER_BASE + 4, false, 0, 1 },
        { 0x50000001, false, 0, 1 },
        { CHAR_CLASS_PLAYER_BASE + 9, true, 0, 0 },
    };
    for (const Case & c : cases) {
        In([&c] {
            g_context->viewsCreated.clear();
            CTestLogCapture log;
            EXPECT_FALSE(Asserts([&c] { CreateChar(6, c.classId, 300, 300); })) << std::hex << c.classId;
            int errors = 0;
            for (const TestLogLine & line : log.Lines())
                errors += line.first == LOG_ERROR && line.second.find(L"CharCliBaseOnNotify") != std::wstring::npos;
            EXPECT_EQ(errors, c.errors) << std::hex << c.classId;
            EXPECT_EQ(g_context->viewsCreated.size(), c.view ? 1u : 0u) << std::hex << c.classId;
            ASSERT_NE(Object(6), nullptr);
            EXPECT_EQ(Object(6)->m_flags, c.flags) << std::hex << c.classId;
            AgentClear(1);
        });
    }
}

//============================================================================
// Paths
//============================================================================
TEST_F(CharCliBaseTest, NineTracedKnotsWalkTheFirstAndKeepEightALaterEightLeaveTheLastEntryEmpty) {
    In([] {
        CreateChar(HERO, HERO_CLASS, 100, 100);
        CCharCliBase * hero  = Object(HERO);
        const MapPoint start = { 100, 100, 0, 0 };
        const float    east[2] = { 1, 0 };
        const float    walk[2] = { 900, 0 };
        for (unsigned i = 1; i <= 9; ++i)
            g_knots.push_back(MapPoint{ 100.0f + 100.0f * (float)i, 100.0f + (float)i, 0, 0 });
        EXPECT_TRUE(hero->MoveInDirection(start, east, walk, 1));
        EXPECT_EQ(hero->pathSequence, 1u);
        EXPECT_EQ(Predicted(HERO)->moveData, 1u);
        EXPECT_EQ(Predicted(HERO)->m_targetPoint.x, 200.0f);
        EXPECT_EQ(Predicted(HERO)->m_targetPoint.y, 101.0f);
        for (unsigned i = 0; i < 8; ++i) {
            EXPECT_EQ(hero->m_path[i].x, 300.0f + 100.0f * (float)i) << i;
            EXPECT_EQ(hero->m_path[i].y, 102.0f + (float)i) << i;
        }

        // A later walk of eight knots: seven wait, the eighth entry is empty.
        g_knots.clear();
        for (unsigned i = 1; i <= 8; ++i)
            g_knots.push_back(MapPoint{ 100.0f, 100.0f + 50.0f * (float)i, 0, 0 });
        const float north[2] = { 0, 1 };
        const float walkNorth[2] = { 0, 400 };
        EXPECT_TRUE(hero->MoveInDirection(start, north, walkNorth, 1));
        EXPECT_EQ(hero->pathSequence, 2u);
        for (unsigned i = 0; i < 7; ++i)
            EXPECT_EQ(hero->m_path[i].y, 200.0f + 50.0f * (float)i) << i;
        EXPECT_TRUE(KnotIsEmpty(hero->m_path[7]));
    });
}

// The engine hands back the sequence of each knot reached: the current one
// sends the character on to the next knot; a stale one, or an empty path,
// ends the walk.
TEST_F(CharCliBaseTest, AReachedKnotSendsTheCharacterOnAStaleOneEndsTheWalk) {
    In([] {
        CreateChar(HERO, HERO_CLASS, 100, 100);
        CCharCliBase * hero = Object(HERO);
        g_knots = { { 200, 100, 0, 0 }, { 300, 100, 0, 0 }, { 300, 200, 0, 0 } };
        ASSERT_TRUE(hero->MoveToPosition(MapPoint{ 300, 200, 0, 0 }));
        EXPECT_EQ(Predicted(HERO)->m_targetPoint.x, 200.0f);
        AgentNotify arrived = {};
        arrived.code        = NOTIFY_ARRIVED;
        arrived.targetAgent = HERO;
        arrived.targetDef   = VD_AGENTDEF_CHAR;
        arrived.targetUser  = (uintptr_t)hero;
        arrived.data        = 1;
        CharCliBaseOnNotify(&arrived);
        EXPECT_EQ(hero->pathSequence, 2u);
        EXPECT_EQ(Predicted(HERO)->moveData, 2u);
        EXPECT_EQ(Predicted(HERO)->m_targetPoint.x, 300.0f);
        EXPECT_EQ(Predicted(HERO)->m_targetPoint.y, 100.0f);
        EXPECT_EQ(hero->m_path[0].y, 200.0f);
        EXPECT_TRUE(KnotIsEmpty(hero->m_path[1]));

        // The first knot's sequence again: the walk ends.
        CharCliBaseOnNotify(&arrived);
        EXPECT_EQ(hero->pathSequence, 2u);
        EXPECT_TRUE(KnotIsEmpty(hero->m_path[0]));
    });
}

// Leading knots where the character already stands (on its plane, within a
// walking distance of 1) are dropped; with none left nothing moves.
TEST_F(CharCliBaseTest, KnotsWhereTheCharacterStandsGiveNoMovement) {
    struct Case {
        const char *          name;
        std::vector<MapPoint> knots;
        bool                  moves;
        float                 firstX;   // the knot walked to
    };
    const std::vector<Case> cases = {
        { "none traced", {}, false, 0 },
        { "all within 1", { { 100.5f, 100, 0, 0 }, { 100.6f, 100.6f, 0, 0 }, { 101, 100, 0, 0 } }, false, 0 },
        { "within 1 then beyond", { { 101, 100, 0, 0 }, { 140, 100, 0, 0 } }, true, 140 },
        { "within 1 on another plane", { { 100.5f, 100, 1, 0 }, { 140, 100, 0, 0 } }, true, 100.5f },
    };
    for (const Case & c : cases) {
        In([&c] {
            CreateChar(HERO, HERO_CLASS, 100, 100);
            CCharCliBase * hero   = Object(HERO);
            g_knots               = c.knots;
            const MapPoint start  = { 100, 100, 0, 0 };
            const float    dir[2] = { 1, 0 };
            const float    mv[2]  = { 50, 0 };
            EXPECT_EQ(hero->MoveInDirection(start, dir, mv, 1), c.moves) << c.name;
            EXPECT_EQ(hero->pathSequence, c.moves ? 1u : 0u) << c.name;
            if (c.moves)
                EXPECT_EQ(Predicted(HERO)->m_targetPoint.x, c.firstX) << c.name;
            else
                EXPECT_FALSE(AgIsMoving(Predicted(HERO))) << c.name;
            AgTrackReleaseControl(HERO);
            AgentClear(1);
        });
    }
}

//============================================================================
// Turning
//============================================================================
// A full turn takes three seconds (2.0943952 rad/s); a difference under
// half of it turns proportionally faster from nothing, one under six degrees
// not at all.
TEST_F(CharCliBaseTest, AutoTurnTurnsByTheHeadingDifference) {
    struct Case {
        float degrees;
        bool  turns;
        float rate;     // rad/s: 2 x the difference below 60 degrees, else the full rate
        float speed;    // the message's fraction of the full rate
    };
    const Case cases[] = {
        { 5, false, 0, 0 },
        { 30, true, 2.0f * (30.0f * PI_F / 180.0f), 0.5f },
        { 90, true, 2.0943952f, 1.0f },
    };
    for (const Case & c : cases) {
        In([&c] {
            g_sent.clear();
            CreateChar(HERO, HERO_CLASS, 100, 100);
            CCharCliBase * hero = Object(HERO);
            hero->SetAutoFacing(true);
            float radians  = c.degrees * PI_F / 180.0f;
            float dir[2]   = { cosf(radians), sinf(radians) };
            hero->SetFacing(dir);
            EXPECT_TRUE(hero->IsLinked()) << c.degrees;
            Advance(CHAR_BASE_FACING_DELAY_MS);
            Agent * agent = Predicted(HERO);
            if (!c.turns) {
                EXPECT_EQ(agent->m_timeStopRotation, 0u) << c.degrees;
                EXPECT_TRUE(g_sent.empty()) << c.degrees;
            }
            else {
                EXPECT_NE(agent->m_timeStopRotation, 0u) << c.degrees;
                EXPECT_NEAR(agent->rotationRate, c.rate, 1e-5f) << c.degrees;
                EXPECT_NEAR(agent->targetAngle, radians, 1e-5f) << c.degrees;
                ASSERT_EQ(g_sent.size(), 1u) << c.degrees;
                EXPECT_NEAR(g_sent[0].angle, radians, 1e-5f) << c.degrees;
                EXPECT_NEAR(g_sent[0].speed, c.speed, 1e-5f) << c.degrees;
            }
            AgTrackReleaseControl(HERO);
            AgentClear(1);
        });
    }
}

TEST_F(CharCliBaseTest, SteerSpinsAndTellsTheServerOnceWhileStanding) {
    In([] {
        CreateChar(HERO, HERO_CLASS, 100, 100);
        CCharCliBase * hero = Object(HERO);
        hero->Steer(0.5f);
        EXPECT_EQ(hero->steer, 0.5f);
        Agent * agent = Predicted(HERO);
        EXPECT_EQ(agent->targetAngle, HUGE_VALF);
        EXPECT_NEAR(agent->rotationRate, 0.5f * 2.0943952f, 1e-5f);
        ASSERT_EQ(g_sent.size(), 1u);
        EXPECT_EQ(g_sent[0].angle, HUGE_VALF);
        EXPECT_EQ(g_sent[0].speed, 0.5f);
        hero->Steer(0.5f);
        EXPECT_EQ(g_sent.size(), 1u);

        // Walking, the turn travels with the movement.
        AgentMoveTo(HERO, MapPoint{ 1000, 100, 0, 0 }, 1.0f, 0, 0);
        float velocity[2];
        AgentGetVelocity(velocity, HERO);
        ASSERT_NE(velocity[0], 0.0f);
        hero->Steer(-0.5f);
        EXPECT_EQ(hero->steer, -0.5f);
        EXPECT_EQ(g_sent.size(), 1u);
    });
}

TEST_F(CharCliBaseTest, ADeadCharacterNeitherTurnsNorArmsATimer) {
    m_context.poolFlags[HERO] = CHAR_STATUS_DEAD;
    In([] {
        CreateChar(HERO, HERO_CLASS, 100, 100);
        CCharCliBase * hero = Object(HERO);
        ASSERT_EQ(hero->status, CHAR_STATUS_DEAD);
        hero->Steer(0.5f);
        EXPECT_EQ(hero->steer, 0.0f);
        EXPECT_EQ(Predicted(HERO)->m_timeStopRotation, 0u);
        hero->SetAutoFacing(true);
        const float dir[2] = { 0, 1 };
        hero->SetFacing(dir);
        hero->ScheduleFacingUpdate();
        hero->NoteInput();
        hero->ScheduleVelocityCheck();
        hero->MoveToPosition(MapPoint{ 300, 100, 0, 0 });
        EXPECT_EQ(hero->timerBits, 0u);
        EXPECT_FALSE(hero->IsLinked());
        EXPECT_TRUE(g_sent.empty());
    });
}

// Commands are reachable after the game connection went: a turn is then
// not sent, and the message layer is never handed a missing connection.
TEST_F(CharCliBaseTest, WithoutAGameConnectionATurnIsNotSent) {
    CharCliBaseSetSendForTest(nullptr);
    In([] {
        ASSERT_EQ(GcGetGameConn(), nullptr);
        CreateChar(HERO, HERO_CLASS, 100, 100);
        CCharCliBase * hero = Object(HERO);
        EXPECT_FALSE(Asserts([hero] { hero->Steer(0.5f); }));
        EXPECT_EQ(hero->sentSpeed, 0.0f);
    });
}

} // namespace
