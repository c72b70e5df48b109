// AgentApiTest: the agents' context, definitions, world rectangle and the agent API over scripted worlds.
#include "AgentFixture.h"

#include <math.h>

// Agents of these tests are not solid: what they test never meets the map's
// obstacles, and no map is loaded.
static AgentCreateParams Ghost (AgentId id, float x, float y) {
    AgentCreateParams params = AgentFixture::Params(id, x, y);
    params.flags             = 0;
    return params;
}

TEST_F(AgentFixture, CreatedAgentIsKnownToBothWorldsAndItsOwner) {
    ASSERT_TRUE(Create(7, 100, 200));
    ASSERT_NE(Sync(7), nullptr);
    ASSERT_NE(Async(7), nullptr);
    EXPECT_EQ(Codes(), std::vector<u32>{ NOTIFY_CREATE });
    EXPECT_EQ(notes[0].targetAgent, 7u);
    EXPECT_EQ(notes[0].targetUser, (uintptr_t)Owner(7));
    AgentDefId def  = 0;
    uintptr_t  user = 0;
    EXPECT_EQ(AgentGetInfo(7, &def, &user), 1);
    EXPECT_EQ(def, (AgentDefId)VD_AGENTDEF_CHAR);
    EXPECT_EQ(user, (uintptr_t)Owner(7));
    // Only the synchronised world's creation calls the factory.
    EXPECT_EQ(owners.size(), 1u);
    MapPoint pos;
    AgentGetPosition(&pos, 7);
    EXPECT_EQ(pos.x, 100.0f);
    EXPECT_EQ(pos.y, 200.0f);
    EXPECT_EQ(pos.hint, 0u);
}

// Lookups that must tolerate ids with no agent.
TEST_F(AgentFixture, InfoOfIdsWithoutAgentIsZero) {
    ASSERT_TRUE(Create(3, 100, 100));
    ASSERT_TRUE(Create(5, 200, 100));
    AgentRemove(Sync(3));
    AgentRemove(Async(3));
    AgNotifyDispatch();
    ASSERT_EQ(Sync(3), nullptr);

    const AgentId ids[] = { 0, 4, 3, 1000, AGENT_ID_LIMIT, 0xFFFFFFFF };
    for (AgentId id : ids) {
        SCOPED_TRACE(id);
        AgentDefId def  = 99;
        uintptr_t  user = 99;
        EXPECT_EQ(AgentGetInfo(id, &def, &user), 0);
        EXPECT_EQ(def, 0u);
        EXPECT_EQ(user, 0u);
        EXPECT_EQ(AgentIsVisible(id), 0);
    }
}

TEST_F(AgentFixture, VisibleMeansPresentAndNotBeingRemoved) {
    AgentCreateParams params = Params(4, 300, 300);
    params.flags |= AGENT_FLAG_INVISIBLE;
    ASSERT_TRUE(Create(params));
    ASSERT_TRUE(Create(6, 500, 300));
    EXPECT_EQ(AgentIsVisible(4), 1);
    EXPECT_EQ(AgentIsVisible(6), 1);
    AgentRemove(Sync(6));
    AgentRemove(Async(6));
    EXPECT_EQ(AgentIsVisible(6), 0);
}

TEST_F(AgentFixture, RotationRatesAreClamped) {
    ASSERT_TRUE(Create(2, 1000, 1000));
    struct Case {
        float asked;
        float taken;
    };
    const Case cases[] = {
        { 1000.0f, 62.831856f },
        { 0.001f, 0.03141593f },
        { 2.0f, 2.0f },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.asked);
        AgentRotate(2, 1.0f, c.asked, 44);
        EXPECT_EQ(Async(2)->rotationRate, c.taken);
        EXPECT_EQ(Async(2)->rotateData, 44u);
        // The synchronised twin is the server's.
        EXPECT_EQ(Sync(2)->rotationRate, 0.0f);
        AgentSetRotateData(2, 0);
    }
    // Turning does not take the agent under client control.
    EXPECT_FALSE(AgTrackIsControlled(2));
}

TEST_F(AgentFixture, RotateChecksItsArguments) {
    ASSERT_TRUE(Create(2, 1000, 1000));
    EXPECT_ASSERTION(AgentRotate(2, 3.5f, 1.0f, 0), "infinity || (targetAngle <= PI)");
    EXPECT_ASSERTION(AgentRotate(2, -3.5f, 1.0f, 0), "infinity || (targetAngle >= -PI)");
    EXPECT_ASSERTION(AgentRotate(2, 1.0f, 0.0f, 0), "rotationRate > 0");
    EXPECT_ASSERTION(AgentRotate(2, 1.0f, NAN, 0), "rotationRate > 0");
    EXPECT_ASSERTION(AgentRotate(9, 1.0f, 1.0f, 0), "index < m_count");
    // A spin has no goal angle.
    AgentRotate(2, -HUGE_VALF, 1.0f, 0);
    EXPECT_EQ(Async(2)->targetAngle, -HUGE_VALF);
}

TEST_F(AgentFixture, DirectionFollowsARotationUnderWay) {
    ASSERT_TRUE(Create(Ghost(2, 1000, 1000)));
    float dir[2];
    AgentGetDirection(dir, 2);
    EXPECT_EQ(dir[0], 1.0f);
    EXPECT_EQ(dir[1], 0.0f);
    AgentRotate(2, 1.0f, 1.0f, 0);
    AdvanceAsync(500);
    AgentGetDirection(dir, 2);
    EXPECT_NEAR(dir[0], cosf(0.5f), 1e-4f);
    EXPECT_NEAR(dir[1], sinf(0.5f), 1e-4f);
    AdvanceAsync(2000);
    AgentGetDirection(dir, 2);
    EXPECT_NEAR(dir[0], cosf(1.0f), 1e-4f);
    EXPECT_NEAR(dir[1], sinf(1.0f), 1e-4f);
}

TEST_F(AgentFixture, MoveToKeepsAnUnchangedSpeedAndFacing) {
    ASSERT_TRUE(Create(Ghost(8, 1000, 1000)));
    Agent * agent     = Async(8);
    agent->facingMode = 2;
    agent->moveSpeed  = 0.5f;
    // Bits above the facing mode are dropped, not taken for a change.
    AgentMoveTo(8, MapPoint{ 1500, 1000, 0, 0 }, 0.5f, 0x12, 33);
    EXPECT_EQ(agent->facingMode, 2u);
    EXPECT_EQ(agent->moveSpeed, 0.5f);
    EXPECT_FALSE(agent->m_flags & INTERNAL_FLAG_MOVEMENT_STALE);
    EXPECT_EQ(agent->m_targetPoint.x, 1500.0f);
    EXPECT_EQ(agent->moveData, 33u);
    EXPECT_TRUE(AgTrackIsControlled(8));
    EXPECT_EQ(Context()->track.lastControlled, 8u);

    AgentMoveTo(8, MapPoint{ 1000, 1500, 0, 0 }, 0.25f, 2, 34);
    EXPECT_EQ(agent->moveSpeed, 0.25f);
    EXPECT_EQ(agent->facingMode, 2u);
    EXPECT_FALSE(agent->m_flags & INTERNAL_FLAG_MOVEMENT_STALE);
    // The server's twin is untouched.
    EXPECT_EQ(Sync(8)->moveSpeed, 1.0f);
}

TEST_F(AgentFixture, MoveToChecksItsArguments) {
    ASSERT_TRUE(Create(8, 1000, 1000));
    struct Case {
        MapPoint     target;
        float        speed;
        const char * text;
    };
    const Case cases[] = {
        { AgentInvalidPoint(), 1.0f, "targetPoint.position != AGENT_INVALID_POSITION" },
        { MapPoint{ 100, 100, 0, 0 }, 0.005f, "moveSpeed >= AGENT_MIN_MOVE_SPEED" },
        { MapPoint{ 100, 100, 0, 0 }, 1.5f, "moveSpeed <= AGENT_MAX_MOVE_SPEED" },
        { MapPoint{ -1025, 100, 0, 0 }, 1.0f, "pos.x >= worldDims.x0" },
        { MapPoint{ 100, -1025, 0, 0 }, 1.0f, "pos.y >= worldDims.y0" },
        { MapPoint{ 5121, 100, 0, 0 }, 1.0f, "pos.x <= worldDims.x1" },
        { MapPoint{ 100, 5121, 0, 0 }, 1.0f, "pos.y <= worldDims.y1" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_ASSERTION(AgentMoveTo(8, c.target, c.speed, 1, 0), c.text);
    }
    EXPECT_FALSE(AgTrackIsControlled(8));
}

TEST_F(AgentFixture, WorldRectangleIsWidenedAndCellsCoverIt) {
    const float * dims = Context()->worldDims;
    EXPECT_EQ(dims[0], -1024.0f);
    EXPECT_EQ(dims[1], -1024.0f);
    EXPECT_EQ(dims[2], 5120.0f);
    EXPECT_EQ(dims[3], 5120.0f);
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        const AgMap & map = Context()->world[world].map;
        EXPECT_EQ(map.m_dims.x0, -1);
        EXPECT_EQ(map.m_dims.y0, -1);
        EXPECT_EQ(map.m_dims.x1, 3);
        EXPECT_EQ(map.m_dims.y1, 3);
        for (unsigned link = 0; link < LINKS; ++link)
            EXPECT_EQ(map.cells[link].Count(), 16u);
    }
}

TEST_F(AgentFixture, BrokenWorldRectanglesAreRefusedOrKeptInsideTheGrid) {
    CTestLogCapture log;
    const float notFinite[4] = { 0, NAN, 100, 100 };
    const float inverted[4]  = { 100, 0, 0, 100 };
    AgentSetWorldRect(notFinite);
    AgentSetWorldRect(inverted);
    EXPECT_EQ(Context()->worldDims[2], 5120.0f);
    EXPECT_EQ(Context()->world[0].map.cells[0].Count(), 16u);

    // A map beyond the signed byte cells: the grid stops at its last cell
    // and the world with it, so every position inside lies in the grid.
    const float huge[4] = { -1e9f, 0, 1e9f, 4096 };
    AgentSetWorldRect(huge);
    const AgMap & map = Context()->world[0].map;
    EXPECT_EQ(map.m_dims.x0, -128);
    EXPECT_EQ(map.m_dims.x1, 127);
    EXPECT_EQ(Context()->worldDims[0], -128.0f * CELL_SIZE);
    EXPECT_EQ(Context()->worldDims[2], 127.0f * CELL_SIZE);
    EXPECT_EQ(map.cells[0].Count(), 255u * 4u);
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR;
    EXPECT_EQ(errors, 3);
}

TEST_F(AgentFixture, ClearWithoutFlushKeepsObjectsUntilTheNextDispatch) {
    for (AgentId id = 1; id <= 3; ++id)
        ASSERT_TRUE(Create(id, 100.0f * id, 100));
    notes.clear();
    AgentClear(0);
    for (AgentId id = 1; id <= 3; ++id) {
        EXPECT_NE(Sync(id), nullptr);
        EXPECT_FALSE(Owner(id)->deleted);
        EXPECT_EQ(AgentIsVisible(id), 0);
    }
    EXPECT_TRUE(notes.empty());
    AgentUpdate(0);
    // From the last index down.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].targetAgent, 3u);
    EXPECT_EQ(notes[2].targetAgent, 1u);
    for (AgentId id = 1; id <= 3; ++id) {
        EXPECT_EQ(Sync(id), nullptr);
        EXPECT_EQ(Async(id), nullptr);
        EXPECT_TRUE(Owner(id)->deleted);
    }
}

TEST_F(AgentFixture, ClearWithFlushDeletesBeforeItReturns) {
    for (AgentId id = 1; id <= 3; ++id)
        ASSERT_TRUE(Create(id, 100.0f * id, 100));
    AgentClear(1);
    for (AgentId id = 1; id <= 3; ++id) {
        EXPECT_EQ(Sync(id), nullptr);
        EXPECT_EQ(Async(id), nullptr);
        EXPECT_TRUE(Owner(id)->deleted);
    }
    EXPECT_TRUE(AgNotifyIsEmpty());
    EXPECT_EQ(Context()->apiClearing, 0);
    // The worlds take new agents after a clear.
    ASSERT_TRUE(Create(2, 100, 100));
    EXPECT_EQ(AgentIsVisible(2), 1);
}

TEST_F(AgentFixture, DataWordsStopMovementAndRotationWithTheirCodes) {
    AgentCreateParams params = Ghost(5, 1000, 1000);
    params.timeStopMovement  = 5000;
    params.velocity[0]       = 100;
    params.targetPoint       = MapPoint{ 1500, 1000, 0, 0 };
    params.segmentPoint      = params.targetPoint;
    ASSERT_TRUE(Create(params));
    notes.clear();
    AdvanceAsync(1000);
    AgentSetMoveData(5, 77);
    AgentSetRotateData(5, 78);
    AgNotifyDispatch();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].code, (u32)NOTIFY_MOVE_STOPPED);
    EXPECT_EQ(notes[0].data, 77u);
    EXPECT_EQ(notes[1].code, (u32)NOTIFY_ROTATE_STOPPED);
    EXPECT_EQ(notes[1].data, 78u);
    float vel[2];
    AgentGetVelocity(vel, 5);
    EXPECT_EQ(vel[0], 0.0f);
    EXPECT_EQ(vel[1], 0.0f);
    float pos[2];
    AgentGetPosition2d(pos, 5);
    EXPECT_EQ(pos[0], 1100.0f);
    EXPECT_EQ(Async(5)->moveData, 0u);
    // The synchronised twin walks on.
    EXPECT_TRUE(AgIsMoving(Sync(5)));
}

TEST_F(AgentFixture, FacingTakesControlAndTeamTokenReadsThePrediction) {
    ASSERT_TRUE(Create(3, 100, 100));
    const float dir[2] = { 0, 1 };
    EXPECT_ASSERTION(AgentSetFacing(3, dir, 16), "!(facing & ~AGENT_FACING_MASK)");
    EXPECT_FALSE(AgTrackIsControlled(3));
    AgentSetFacing(3, dir, 1);
    EXPECT_TRUE(AgTrackIsControlled(3));
    float got[2];
    AgentGetDirection(got, 3);
    EXPECT_EQ(got[0], 0.0f);
    EXPECT_EQ(got[1], 1.0f);
    AgentTrackReset(3);
    EXPECT_FALSE(AgTrackIsControlled(3));

    Async(3)->teamToken = 0x41424344;
    EXPECT_EQ(AgentGetTeamToken(3), 0x41424344u);
}

TEST_F(AgentFixture, ResyncAllReleasesEveryAgent) {
    ASSERT_TRUE(Create(Ghost(3, 100, 100)));
    ASSERT_TRUE(Create(Ghost(4, 200, 100)));
    AgentSetFacing(3, Async(3)->facing, 0);
    AgentSetFacing(4, Async(4)->facing, 0);
    Async(4)->m_point.x = 250;
    AgentResyncAll();
    EXPECT_FALSE(AgTrackIsControlled(3));
    EXPECT_FALSE(AgTrackIsControlled(4));
    float pos[2];
    AgentGetPosition2d(pos, 4);
    EXPECT_EQ(pos[0], 200.0f);
}

TEST_F(AgentFixture, PathMismatchAndTrackSinkAreKept) {
    EXPECT_EQ(Context()->pathMismatch, 0u);
    AgentSetPathMismatch();
    EXPECT_NE(Context()->pathMismatch, 0u);
    MsgConn * conn = (MsgConn *)&notes;
    AgentSetTrackSink(conn);
    EXPECT_EQ(Context()->track.sink, conn);
    AgentSetTrackSink(nullptr);
    EXPECT_EQ(Context()->track.sink, nullptr);
}

TEST_F(AgentFixture, UpdateAssertsOnANegativeTime) {
    EXPECT_ASSERTION(AgentUpdate((u32)-1), "(int)elapsedMs >= 0");
    EXPECT_EQ(AgentUpdate(40), -1);
    EXPECT_EQ(AsyncTime(), 40u);
    EXPECT_EQ(SyncTime(), 0u);
}

TEST_F(AgentFixture, DefinitionsAreRegisteredWithTheirSpacing) {
    EXPECT_ASSERTION(AgentRegisterDef(0, nullptr), "agentDef");
    EXPECT_ASSERTION(AgentRegisterDef(AGENT_MAX_DEF_COUNT, nullptr), "agentDef < AGENT_MAX_DEF_COUNT");
    for (AgentDefId def = 1; def < AGENT_MAX_DEF_COUNT; ++def) {
        EXPECT_NE(Context()->def[def].classFactoryFunc, nullptr);
        EXPECT_EQ(Context()->def[def].spacing, 56.0f);
    }
    EXPECT_EQ(Context()->def[0].classFactoryFunc, nullptr);
}

// A context that ends without the quit path's clear leaves no agent behind
// in a freed queue.
TEST(AgentContext, DestroyedWithAgentsStillInIt) {
    AgentRegister();
    PropContext * context = PropContextCreate(0);
    PropContextSet(context);
    const float rect[4] = { 0, 0, 4096, 4096 };
    AgentSetWorldRect(rect);
    AgentRegisterDef(1, [](AgentId, u32, u32, AgentNotifyProc * proc, uintptr_t *, float *, u32 *) {
        *proc = [](const AgentNotify *) {};
    });
    AgentCreateParams params = {};
    params.id                = 9;
    params.def               = 1;
    params.position          = MapPoint{ 10, 10, 0, 0 };
    params.targetPoint       = AgentInvalidPoint();
    params.segmentPoint      = AgentInvalidPoint();
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        params.world = world;
        ASSERT_NE(AgentCreate(params), nullptr);
    }
    AgTimer timer = {};
    timer.onTimer = [](AgTimer *) {};
    AgTimerSchedule(&timer, 100);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    EXPECT_FALSE(AgTimerIsLinked(&timer));
}

// A new rectangle while agents stand in the world: they are entered into the
// new grid, and what they do next works on its cells.
TEST_F(AgentFixture, WorldRectangleSetAgainWhileAgentsStand) {
    ASSERT_TRUE(Create(Ghost(3, 100, 100)));
    ASSERT_TRUE(Create(Ghost(4, 3000, 3000)));
    const float rect[4] = { 0, 0, 8192, 8192 };
    AgentSetWorldRect(rect);
    EXPECT_EQ(Context()->worldDims[2], 9216.0f);
    EXPECT_EQ(Context()->world[WORLD_SYNC].map.m_dims.x1, 5);
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        const AgMap & map = Context()->world[world].map;
        for (AgentId id : { 3u, 4u }) {
            const AgRect & r = AgentFind(world, id)->cellRect[AGMAP_LINK_PRESENCE];
            EXPECT_GE(r.x0, map.m_dims.x0);
            EXPECT_LE(r.x1, map.m_dims.x1);
        }
    }
    AgentMoveTo(4, MapPoint{ 8000, 8000, 0, 0 }, 1.0f, 1, 0);
    AgentRemove(Sync(3));
    AgentRemove(Async(3));
    AgentUpdate(0);
    EXPECT_EQ(Sync(3), nullptr);
}
