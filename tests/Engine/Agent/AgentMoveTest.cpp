// AgentMoveTest: segments, facing, turning and event times of one agent, and the server's bad orders to it.
#include "AgentMoveFixture.h"

namespace {

class AgentMoveTest : public AgentMoveFixture {};

TEST_F(AgentMoveTest, ShortMoveEndsOneMillisecondLaterOnTheTarget) {
    Agent *        a      = Walker(1, 1000, 1000, 0);
    const MapPoint target = { 1000.6f, 1000.7f, 0, 0 };
    a->moveData           = 0x55;
    notes.clear();
    AgSetMoveSpeed(a, 1.0f, 4);
    AgMoveTo(a, target, 0, ~0u);
    EXPECT_EQ(a->m_timeStopMovement, AsyncTime() + 1);
    // Standing on the target already; the facing is not turned.
    EXPECT_EQ(a->m_point.x, target.x);
    EXPECT_EQ(a->facing[0], 1.0f);
    EXPECT_EQ(a->facing[1], 0.0f);
    AdvanceAsync(1);
    EXPECT_FALSE(AgIsMoving(a));
    EXPECT_EQ(a->m_point.x, target.x);
    EXPECT_EQ(a->m_point.y, target.y);
    ASSERT_EQ(Codes(), std::vector<u32>{ NOTIFY_ARRIVED });
    EXPECT_EQ(notes[0].targetAgent, 1u);
    EXPECT_EQ(notes[0].otherAgent, 0u);
    EXPECT_EQ(notes[0].data, 0x55u);
    EXPECT_EQ(a->moveData, 0u);
}

TEST_F(AgentMoveTest, SegmentLastsItsLengthAtMaxTimesMoveSpeed) {
    SetTimes(0, 500);
    Agent * a = Walker(1, 1000, 1000, 0, 300.0f);
    notes.clear();
    Walk(a, 2000, 1000, 0.5f);
    EXPECT_EQ(a->m_timeStopMovement, 500u + 6666u);
    EXPECT_FLOAT_EQ(a->velocity[0], 150.0f);
    EXPECT_EQ(a->velocity[1], 0.0f);
    // Half way by the clock, half way on the ground.
    EXPECT_NEAR(AgPositionNow(a, 500 + 3333).x, 1500.0f, 0.1f);
    AdvanceAsync(6665);
    EXPECT_TRUE(AgIsMoving(a));
    EXPECT_TRUE(Notes(NOTIFY_ARRIVED).empty());
    AdvanceAsync(1);
    EXPECT_FALSE(AgIsMoving(a));
    EXPECT_EQ(a->m_point.x, 2000.0f);
    EXPECT_EQ(Notes(NOTIFY_ARRIVED).size(), 1u);
    EXPECT_EQ(a->velocity[0], 0.0f);
}

TEST_F(AgentMoveTest, FacingModesTurnTheDirection) {
    Agent * a = Walker(1, 1000, 1000, 0);
    struct Case {
        u32   mode;
        float x, y;
    } cases[] = {
        { 1, 1.0f, 0.0f },        { 2, 0.894427f, -0.447214f }, { 3, 0.894427f, 0.447214f },
        { 4, -1.0f, 0.0f },       { 5, -0.707107f, -0.707107f }, { 6, -0.707107f, 0.707107f },
        { 7, 0.0f, -1.0f },       { 8, 0.0f, 1.0f },
    };
    const float v[2] = { 1.0f, 0.0f };
    for (const Case & c : cases) {
        a->facing[0]   = 0.6f;
        a->facing[1]   = 0.8f;
        a->facingAngle = 0.9273f;
        AgSetFacing(a, v, c.mode);
        EXPECT_NEAR(a->facing[0], c.x, 1e-5f) << "mode " << c.mode;
        EXPECT_NEAR(a->facing[1], c.y, 1e-5f) << "mode " << c.mode;
        EXPECT_EQ(a->facingAngle, (float)HUGE_VAL) << "mode " << c.mode;
    }
    // 0 and 9..15 keep the facing and its angle.
    for (u32 mode : { 0u, 9u, 15u }) {
        a->facing[0]   = 0.6f;
        a->facing[1]   = 0.8f;
        a->facingAngle = 0.9273f;
        AgSetFacing(a, v, mode);
        EXPECT_EQ(a->facing[0], 0.6f) << "mode " << mode;
        EXPECT_EQ(a->facingAngle, 0.9273f) << "mode " << mode;
    }
}

TEST_F(AgentMoveTest, RotationTakesTheShortWayThroughPi) {
    Agent * a = Walker(1, 1000, 1000, 0);
    a->facing[0]   = cosf(3.0f);
    a->facing[1]   = sinf(3.0f);
    a->facingAngle = (float)HUGE_VAL;
    a->rotateData  = 9;
    notes.clear();
    AgRotate(a, -3.0f, 1.0f);
    EXPECT_EQ(a->m_timeStopRotation, AsyncTime() + 283);
    // Past pi half way: the angle wrapped to the negative side.
    float half = AgFacingAt(a, AsyncTime() + 200);
    EXPECT_LT(half, -3.0f);
    EXPECT_GT(half, -3.1416f);
    AdvanceAsync(282);
    EXPECT_TRUE(Notes(NOTIFY_ROTATE_DONE).empty());
    AdvanceAsync(1);
    ASSERT_EQ(Notes(NOTIFY_ROTATE_DONE).size(), 1u);
    EXPECT_EQ(Notes(NOTIFY_ROTATE_DONE)[0].data, 9u);
    EXPECT_EQ(a->facingAngle, -3.0f);
    EXPECT_EQ(a->m_timeStopRotation, 0u);
    EXPECT_FLOAT_EQ(a->facing[0], cosf(-3.0f));
    EXPECT_FALSE(AgTimerIsLinked(&a->timer));
}

// Without bit 2 a walk and a turn exclude each other: a turn asked while
// walking is ignored, a walk started while turning ends the turn unheard.
TEST_F(AgentMoveTest, RotationAndWalkWithAndWithoutRotateWhileMoving) {
    struct Case {
        u32  flags;
        bool turnsWhileWalking;
    } cases[] = { { 0, false }, { AGENT_FLAG_ROTATE_WHILE_MOVING, true } };
    AgentId id = 1;
    for (const Case & c : cases) {
        Agent * a = Walker(id, 1000, 1000 + 100.0f * id, c.flags);
        notes.clear();
        Walk(a, 1500, 1000 + 100.0f * id);
        AgRotate(a, 1.0f, 1.0f);
        EXPECT_EQ(a->m_timeStopRotation != 0, c.turnsWhileWalking) << c.flags;
        Agent * b = Walker(id + 1, 3000, 3000 + 100.0f * id, c.flags);
        AgRotate(b, 1.0f, 1.0f);
        ASSERT_NE(b->m_timeStopRotation, 0u);
        Walk(b, 3500, 3000 + 100.0f * id);
        EXPECT_EQ(b->m_timeStopRotation != 0, c.turnsWhileWalking) << c.flags;
        AgNotifyDispatch();
        EXPECT_TRUE(Notes(NOTIFY_ROTATE_STOPPED).empty()) << c.flags;
        id += 2;
    }
}

TEST_F(AgentMoveTest, SpinEndsAfterTheLongestDelay) {
    Agent * a = Walker(1, 1000, 1000, 0);
    notes.clear();
    AgRotate(a, (float)HUGE_VAL, 2.0f);
    EXPECT_EQ(a->m_timeStopRotation, AsyncTime() + 0x1FFFFFFFu);
    AdvanceAsync(0x1FFFFFFEu);
    EXPECT_TRUE(Notes(NOTIFY_ROTATE_DONE).empty());
    AdvanceAsync(1);
    EXPECT_EQ(Notes(NOTIFY_ROTATE_DONE).size(), 1u);
    EXPECT_EQ(a->m_timeStopRotation, 0u);
}

// Collision events are slotted to the end of their 64 ms; stop times are exact.
TEST_F(AgentMoveTest, ContactEventWakesAtItsSlotEndAndTheSegmentEndsExactly) {
    Agent * a = Walker(1, 1000, 1000, 0);
    notes.clear();
    Walk(a, 1600, 1000);
    ASSERT_EQ(a->m_timeStopMovement, 2000u);
    a->m_timeRadiusEvent = 1010;
    AgReschedule(a, AsyncTime());
    EXPECT_EQ(a->timer.due, 1023u);
    AdvanceAsync(1022);
    EXPECT_EQ(a->m_timeRadiusEvent, 1010u);
    AdvanceAsync(1);
    EXPECT_EQ(a->m_timeRadiusEvent, 0u);
    EXPECT_EQ(a->timer.due, 2000u);
    AdvanceAsync(976);
    EXPECT_TRUE(Notes(NOTIFY_ARRIVED).empty());
    AdvanceAsync(1);
    EXPECT_EQ(Notes(NOTIFY_ARRIVED).size(), 1u);
    EXPECT_EQ(a->m_point.x, 1600.0f);
}

// A detour ends by walking on to the target with the facing it had.
TEST_F(AgentMoveTest, DetourSegmentWalksOnToTheTarget) {
    Agent * a = Walker(1, 1000, 1000, 0);
    notes.clear();
    Walk(a, 1600, 1000);
    StartSegment(a, MapPoint{ 1000, 1300, 0, 0 }, true, false);
    AgReschedule(a, AsyncTime());
    EXPECT_EQ(a->facing[0], 1.0f);
    AdvanceAsync(1000);
    EXPECT_TRUE(AgIsMoving(a));
    EXPECT_GT(a->velocity[0], 0.0f);
    EXPECT_LT(a->velocity[1], 0.0f);
    AdvanceAsync(3000);
    EXPECT_FALSE(AgIsMoving(a));
    EXPECT_EQ(a->m_point.x, 1600.0f);
    EXPECT_EQ(a->m_point.y, 1000.0f);
    EXPECT_EQ(Notes(NOTIFY_ARRIVED).size(), 1u);
}

TEST_F(AgentMoveTest, StopMovementAndStopRotationHandBackTheirData) {
    Agent * a = Walker(1, 1000, 1000, AGENT_FLAG_ROTATE_WHILE_MOVING);
    notes.clear();
    a->moveData   = 3;
    a->rotateData = 4;
    Walk(a, 2000, 1000);
    AgRotate(a, 2.0f, 1.0f);
    AdvanceAsync(500);
    AgStopMovement(a);
    AgStopRotation(a);
    AgNotifyDispatch();
    ASSERT_EQ(Codes(), (std::vector<u32>{ NOTIFY_MOVE_STOPPED, NOTIFY_ROTATE_STOPPED }));
    EXPECT_EQ(notes[0].data, 3u);
    EXPECT_EQ(notes[1].data, 4u);
    EXPECT_FALSE(AgIsMoving(a));
    EXPECT_NEAR(a->m_point.x, 1150.0f, 0.01f);
    // The synchronised world tells its owner nothing of walks.
    Agent * s = Sync(1);
    notes.clear();
    s->moveData = 5;
    AgSetMoveSpeed(s, 1.0f, 1);
    AgMoveTo(s, MapPoint{ 2000, 1000, 0, 0 }, 0, ~0u);
    AgStopMovement(s);
    AgNotifyDispatch();
    EXPECT_TRUE(notes.empty());
}

TEST_F(AgentMoveTest, TeleportWhileWalkingStopsOnThePoint) {
    Agent * a = Walker(1, 1000, 1000, 0);
    Walk(a, 2000, 1000);
    AdvanceAsync(100);
    AgPlace(a, MapPoint{ 3000, 3000, 0, 0 });
    EXPECT_FALSE(AgIsMoving(a));
    EXPECT_EQ(a->m_point.x, 3000.0f);
    EXPECT_FALSE(AgentPointIsValid(a->m_targetPoint));
    // Its cells followed it.
    EXPECT_EQ(a->cellRect[AGMAP_LINK_PRESENCE].x0, 1);
    EXPECT_EQ(a->cellRect[AGMAP_LINK_PRESENCE].x1, 2);
}

// The prediction copies its synchronised twin: the position at the
// predicted time, and the walk when the prediction is not behind.
TEST_F(AgentMoveTest, ResynchroniseCopiesTheTwinsWalkAndFacing) {
    struct Case {
        u32  asyncAdvance;
        bool walks;
        float x;
    } cases[] = { { 1000, true, 1150.0f }, { 0, false, 1000.0f } };
    AgentId id = 1;
    for (const Case & c : cases) {
        SetTimes(0, 0);
        const float y = 500.0f * id;
        Agent *     a = Walker(id, 1000, y, 0);
        Agent *     s = Sync(id);
        s->facing[0]  = 0.0f;
        s->facing[1]  = -1.0f;
        AgSetMoveSpeed(s, 0.5f, 0);
        AgMoveTo(s, MapPoint{ 2000, y, 0, 0 }, 0, ~0u);
        AdvanceSync(1000);
        AdvanceAsync(c.asyncAdvance);
        AgResynchronise(a, s, true);
        EXPECT_NEAR(a->m_point.x, c.x, 0.01f) << c.asyncAdvance;
        EXPECT_EQ(AgIsMoving(a), c.walks) << c.asyncAdvance;
        if (c.walks) {
            EXPECT_EQ(a->m_targetPoint.x, 2000.0f);
            EXPECT_EQ(a->moveSpeed, 0.5f);
            EXPECT_EQ(a->m_timeStopMovement, s->m_timeStopMovement);
        }
        EXPECT_NEAR(a->facing[0], 0.0f, 1e-6f) << c.asyncAdvance;
        EXPECT_NEAR(a->facing[1], -1.0f, 1e-6f) << c.asyncAdvance;
        AgentClear(1);
        ++id;
    }
}

TEST_F(AgentMoveTest, TeamTokenIsHeardFromThePredictionOnly) {
    Walker(1, 1000, 1000, 0);
    notes.clear();
    AgSetTeamToken(Sync(1), 0x1234);
    AgSetTeamToken(Async(1), 0x5678);
    AgNotifyDispatch();
    ASSERT_EQ(Codes(), std::vector<u32>{ NOTIFY_TEAM_TOKEN });
    EXPECT_EQ(notes[0].data, 0x5678u);
    EXPECT_EQ(Sync(1)->teamToken, 0x1234u);
}

//============================================================================
// The server's orders are outside data
//============================================================================
TEST_F(AgentMoveTest, MoveSpeedAndFacingModeAreHeldToTheirRange) {
    Agent * a = Walker(1, 1000, 1000, 0);
    Errors();
    struct Case {
        float speed;
        u32   mode;
        float keptSpeed;
        u32   keptMode;
        int   errors;
    } cases[] = {
        { 0.5f, 3, 0.5f, 3, 0 },     { 1.0f, 15, 1.0f, 15, 0 },   { 0.01f, 0, 0.01f, 0, 0 },
        { 5.0f, 2, 1.0f, 2, 1 },     { 0.001f, 2, 0.01f, 2, 1 },  { -1.0f, 2, 0.01f, 2, 1 },
        { NAN, 2, 0.01f, 2, 1 },     { 0.5f, 0x13, 0.5f, 3, 1 },  { (float)HUGE_VAL, 16, 1.0f, 0, 1 },
    };
    for (const Case & c : cases) {
        AgSetMoveSpeed(a, c.speed, c.mode);
        EXPECT_EQ(a->moveSpeed, c.keptSpeed) << c.speed << " " << c.mode;
        EXPECT_EQ(a->facingMode, c.keptMode) << c.speed << " " << c.mode;
        EXPECT_EQ(Errors(), c.errors) << c.speed << " " << c.mode;
        AgMoveTo(a, MapPoint{ 1000, 1000, 0, 0 }, 0, ~0u);
    }
}

// With no usable speed the duration would divide by zero: the agent stays.
TEST_F(AgentMoveTest, UnusableMaxSpeedStopsTheAgentWhereItStands) {
    const float speeds[] = { 0.0f, -5.0f, NAN, (float)HUGE_VAL };
    AgentId     id       = 1;
    for (float speed : speeds) {
        Agent * a = Walker(id, 500, 400.0f * id, 0);
        notes.clear();
        a->moveData = 7;
        Walk(a, 1500, 400.0f * id);
        AdvanceAsync(100);
        Errors();
        AgSetMaxSpeed(a, speed);
        AgNotifyDispatch();
        EXPECT_FALSE(AgIsMoving(a)) << speed;
        EXPECT_NEAR(a->m_point.x, 530.0f, 0.01f) << speed;
        EXPECT_EQ(a->velocity[0], 0.0f) << speed;
        EXPECT_EQ(Errors(), 1) << speed;
        ASSERT_EQ(Notes(NOTIFY_MOVE_STOPPED).size(), 1u) << speed;
        EXPECT_EQ(Notes(NOTIFY_MOVE_STOPPED)[0].data, 7u) << speed;
        // A later order from standing stays too, and the clock runs on.
        Walk(a, 1500, 400.0f * id);
        EXPECT_FALSE(AgIsMoving(a)) << speed;
        EXPECT_EQ(AdvanceAsync(10000), -1) << speed;
        ++id;
    }
}

// A speed so small that the walk would outlast the clock: the walk ends no
// later than any other event may lie ahead, instead of wrapping round.
TEST_F(AgentMoveTest, WalkAtATinySpeedEndsAtTheLatestEventTime) {
    Agent * a = Walker(1, 1000, 1000, 0, 1e-30f);
    notes.clear();
    Walk(a, 2000, 1000);
    EXPECT_EQ(a->m_timeStopMovement, AsyncTime() + 0x1FFFFFFFu);
    AdvanceAsync(1000);
    EXPECT_TRUE(AgIsMoving(a));
    EXPECT_TRUE(notes.empty());
}

// The server's turn orders divide by their rate: one that is no positive
// number turns at the slowest rate; a goal that is no number is no turn.
TEST_F(AgentMoveTest, TurnWithUnusableRateOrGoal) {
    Agent * a = Walker(1, 1000, 1000, 0);
    struct Case {
        float rate;
        u32   ms;
    } cases[] = { { 0.0f, 31830 }, { -2.0f, 31830 }, { NAN, 31830 }, { (float)HUGE_VAL, 15 } };
    for (const Case & c : cases) {
        AgStopRotation(a);
        a->facing[0]   = 1.0f;
        a->facing[1]   = 0.0f;
        a->facingAngle = (float)HUGE_VAL;
        AgRotate(a, 1.0f, c.rate);
        EXPECT_EQ(a->m_timeStopRotation, AsyncTime() + c.ms) << c.rate;
    }
    AgStopRotation(a);
    AgRotate(a, NAN, 1.0f);
    EXPECT_EQ(a->m_timeStopRotation, 0u);
}

TEST_F(AgentMoveTest, InvisibilityToggledWhileWalkingStopsThenPlaces) {
    Agent * a = Walker(1, 1000, 1000, AGENT_FLAG_SOLID);
    notes.clear();
    Walk(a, 2000, 1000);
    AdvanceAsync(100);
    Errors();
    AgSetFlags(a, AGENT_FLAG_SOLID | AGENT_FLAG_INVISIBLE);
    AgNotifyDispatch();
    EXPECT_EQ(Errors(), 1);
    EXPECT_FALSE(AgIsMoving(a));
    EXPECT_NEAR(a->m_point.x, 1030.0f, 0.01f);
    EXPECT_EQ(Notes(NOTIFY_MOVE_STOPPED).size(), 1u);
    // Invisible: no presence cells, still watching.
    const AgRect & presence = a->cellRect[AGMAP_LINK_PRESENCE];
    const AgRect & watch    = a->cellRect[AGMAP_LINK_WATCH];
    EXPECT_TRUE(presence.x1 <= presence.x0 || presence.y1 <= presence.y0);
    EXPECT_GT(watch.x1, watch.x0);
    EXPECT_TRUE(a->m_flags & INTERNAL_FLAG_IN_WORLD);
    // Standing, the toggle back is no error.
    AgSetFlags(a, AGENT_FLAG_SOLID);
    EXPECT_EQ(Errors(), 0);
    EXPECT_GT(a->cellRect[AGMAP_LINK_PRESENCE].x1, a->cellRect[AGMAP_LINK_PRESENCE].x0);
}

// A server speed order waiting for its move order when an event falls due:
// the event drops the stale mark and the segment under way runs on.
TEST_F(AgentMoveTest, EventWhileMoveSpeedWaitsForItsMoveOrderKeepsTheSegment) {
    Agent * s = Sync(Walker(1, 1000, 1000, 0)->id);
    AgSetMoveSpeed(s, 1.0f, 1);
    AgMoveTo(s, MapPoint{ 1300, 1000, 0, 0 }, 0, ~0u);
    ASSERT_EQ(s->m_timeStopMovement, SyncTime() + 1000);
    AgSetMoveSpeed(s, 0.5f, 2);
    EXPECT_TRUE(s->m_flags & INTERNAL_FLAG_MOVEMENT_STALE);
    Errors();
    AdvanceSync(1000);
    EXPECT_EQ(Errors(), 1);
    EXPECT_FALSE(s->m_flags & INTERNAL_FLAG_MOVEMENT_STALE);
    EXPECT_FALSE(AgIsMoving(s));
    EXPECT_EQ(s->m_point.x, 1300.0f);
}

} // namespace
