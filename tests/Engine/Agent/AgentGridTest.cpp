// AgentGridTest: the agent map's cells, the cell, obstacle and contact events, arrival by contact and detours.
#include "AgentMoveFixture.h"

namespace {

class AgentGridTest : public AgentMoveFixture {
protected:
    static bool Empty (const AgRect & r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }
    static bool InCells (const AgMap & map, unsigned link, int x, int y, AgentId id) {
        int width = map.m_dims.x1 - map.m_dims.x0;
        return map.cells[link][(unsigned)((y - map.m_dims.y0) * width + (x - map.m_dims.x0))].Test(id);
    }
    AgMap & WorldMapOf (unsigned world) { return Context()->world[world].map; }
};

TEST_F(AgentGridTest, CircleCoversItsCells) {
    struct Case {
        float  x, y, r;
        AgRect expected;
    } cases[] = {
        { 100, 100, 50, { 0, 0, 1, 1 } },
        { 0, 0, 0, { -1, -1, 1, 1 } },
        { 2048, 100, 50, { 0, 0, 2, 1 } },
    };
    for (const Case & c : cases) {
        AgRect r = AgMapRectForCircle(MapPoint{ c.x, c.y, 0, 0 }, c.r);
        EXPECT_EQ(r.x0, c.expected.x0) << c.x << "," << c.y;
        EXPECT_EQ(r.y0, c.expected.y0) << c.x << "," << c.y;
        EXPECT_EQ(r.x1, c.expected.x1) << c.x << "," << c.y;
        EXPECT_EQ(r.y1, c.expected.y1) << c.x << "," << c.y;
    }
}

TEST_F(AgentGridTest, MoveSetsAndClearsTheAgentsBitsAndQueryCollectsThem) {
    AgMap & map    = WorldMapOf(WORLD_ASYNC);
    AgRect  stored = { 0, 0, 0, 0 };
    EXPECT_TRUE(AgMapMove(&map, 0, 40, &stored, AgRect{ -1, -1, 1, 1 }));
    EXPECT_FALSE(AgMapMove(&map, 0, 40, &stored, AgRect{ -1, -1, 1, 1 }));
    EXPECT_TRUE(InCells(map, 0, -1, -1, 40));
    EXPECT_TRUE(InCells(map, 0, 0, 0, 40));
    EXPECT_FALSE(InCells(map, 1, 0, 0, 40));
    // Beyond the map it is clamped to the map's cells (-1..3).
    EXPECT_TRUE(AgMapMove(&map, 0, 40, &stored, AgRect{ 2, 2, 9, 9 }));
    EXPECT_EQ(stored.x1, 3);
    EXPECT_FALSE(InCells(map, 0, 0, 0, 40));
    EXPECT_TRUE(InCells(map, 0, 2, 2, 40));
    TBitArray set;
    AgMapQuery(&map, 0, AgRect{ 0, 0, 3, 3 }, &set);
    EXPECT_TRUE(set.Test(40));
    AgMapQuery(&map, 0, AgRect{ 0, 0, 2, 2 }, &set);
    EXPECT_FALSE(set.Test(40));
    // Out of every cell: the empty rectangle, and the sets shrink back.
    EXPECT_TRUE(AgMapMove(&map, 0, 40, &stored, AgRect{ 0, 0, 0, 0 }));
    EXPECT_EQ(map.cells[0][(unsigned)(3 * 4 + 3)].Count(), 0u);
    EXPECT_ASSERTION(AgMapMove(&map, 2, 40, &stored, AgRect{ 0, 0, 1, 1 }), "link < LINKS");
    AgRect inverted = { 2, 0, 1, 1 };
    EXPECT_ASSERTION(AgMapClampRect(&map, &inverted), "rect->x1 >= rect->x0");
    // The map's cells reach from -2048 to 6144.
    AgMapCheckPoint(&map, MapPoint{ 6144, -2048, 0, 0 });
    EXPECT_ASSERTION(AgMapCheckPoint(&map, MapPoint{ -2049, 0, 0, 0 }), "point.position.x >= m_dims.x0 * CELL_SIZE");
    EXPECT_ASSERTION(AgMapCheckPoint(&map, MapPoint{ 0, 6145, 0, 0 }), "point.position.y <= m_dims.y1 * CELL_SIZE");
}

// A rectangle stored under an earlier world rectangle is cleared where it
// meets the new one, not asserted on.
TEST_F(AgentGridTest, NewWorldRectangleLeavesStoredRectanglesHarmless) {
    Agent *     a    = Walker(1, 100, 100, 0);
    const float r[4] = { 20480, 20480, 24576, 24576 };
    AgentSetWorldRect(r);
    AgPlace(a, MapPoint{ 21000, 21000, 0, 0 });
    EXPECT_EQ(a->cellRect[AGMAP_LINK_PRESENCE].x0, 10);
    EXPECT_TRUE(InCells(WorldMapOf(WORLD_ASYNC), 0, 10, 10, 1));
}

TEST_F(AgentGridTest, CellEventFallsWhenTheCircleLeavesItsCells) {
    // Presence radius 28 + 22 = 50; moving +x at 100 from x 1000.
    AgentCreateParams params = Params(1, 1000, 1000);
    params.flags             = 0;
    params.maxSpeed          = 100;
    params.boundingRadius    = 22;
    ASSERT_TRUE(Create(params));
    Agent * a = Async(1);
    Walk(a, 3000, 1000);
    ASSERT_EQ(a->cellRect[AGMAP_LINK_PRESENCE].x1, 1);
    EXPECT_EQ(a->timeCellEvent, AsyncTime() + 9980);
    // At the event the rectangles move on.
    AdvanceAsyncTo(SlotEnd(a->timeCellEvent));
    EXPECT_EQ(a->cellRect[AGMAP_LINK_PRESENCE].x1, 2);
    EXPECT_TRUE(InCells(WorldMapOf(WORLD_ASYNC), 0, 1, 0, 1));
    // Standing agents have none.
    AgStopMovement(a);
    AgUpdateCells(a, AsyncTime(), a->m_point);
    EXPECT_EQ(a->timeCellEvent, 0u);
}

// Either axis, either way; the nearer boundary wins, and no event lies more
// than a minute ahead.
TEST_F(AgentGridTest, CellEventOnEitherAxisCappedAtAMinute) {
    struct Case {
        float x, y, tx, ty, speed;
        u32   ms;
    } cases[] = {
        { 1000, 1000, 1000, 0, 100, 9500 },          // -y: (1000 - 50) - 0
        { 3000, 1000, 2000, 1000, 100, 9020 },       // -x: (3000 - 50) - 2048
        { 1000, 1000, 1600, 1800, 100, 12475 },      // (60, 80): x 998 / 60 = 16,634 ms, y 998 / 80 = 12,475 ms
        { 1000, 1000, 3000, 1000, 10, 60000 },       // 99,800 ms capped
    };
    AgentId id = 1;
    for (const Case & c : cases) {
        AgentCreateParams params = Params(id, c.x, c.y);
        params.flags             = 0;
        params.maxSpeed          = c.speed;
        params.boundingRadius    = 22;
        ASSERT_TRUE(Create(params));
        Agent * a = Async(id);
        Walk(a, c.tx, c.ty);
        EXPECT_EQ(a->timeCellEvent, AsyncTime() + c.ms) << c.x << "," << c.y << " -> " << c.tx << "," << c.ty;
        ++id;
    }
}

TEST_F(AgentGridTest, CombinedRadiusByTeamAndDefinition) {
    const u32 TEAM = 0x5445414D, FOES = 0x464F4553;
    struct Case {
        AgentDefId defB;
        u32        tokenA, tokenB;
        float      teamA, teamB;
        bool       aTargetsB;
        float      touch;
    } cases[] = {
        { VD_AGENTDEF_CHAR, TEAM, TEAM, 10, 20, false, 20 },     // one team: twice the smaller team radius
        { VD_AGENTDEF_CHAR, TEAM, FOES, 10, 20, false, 116 },    // 30 + 30 + spacing 56
        { VD_AGENTDEF_CHAR, 0, 0, 10, 20, false, 116 },              // no team
        { VD_AGENTDEF_CHAR, TEAM, TEAM, 10, 20, true, 116 },     // walking to the other
        { VD_AGENTDEF_ITEM, TEAM, TEAM, 10, 20, false, 60 },     // other definitions: the radii alone
    };
    AgentId id = 1;
    for (const Case & c : cases) {
        AgentCreateParams pa = Params(id, 1000, 1000);
        pa.teamToken         = c.tokenA;
        pa.teamRadius        = c.teamA;
        AgentCreateParams pb = Params(id + 1, 3000, 3000, c.defB);
        pb.teamToken         = c.tokenB;
        pb.teamRadius        = c.teamB;
        ASSERT_TRUE(Create(pa));
        ASSERT_TRUE(Create(pb));
        Agent * a = Async(id);
        Agent * b = Async(id + 1);
        if (c.aTargetsB)
            a->targetAgent = b->id;
        EXPECT_FLOAT_EQ(AgCombinedRadiusSq(a, b), c.touch * c.touch) << c.touch;
        EXPECT_FLOAT_EQ(AgCombinedRadiusSq(b, a), c.touch * c.touch) << c.touch;
        id += 2;
    }
}

// A teammate 100 ahead is met at 20 (80 units, 267 ms on); a stranger is
// touched already (within 116) and sidestepped at once.
TEST_F(AgentGridTest, TeammatesWalkCloserThanStrangers) {
    const u32 TEAM = 0x5445414D, FOES = 0x464F4553;
    struct Case {
        u32  tokenB;
        bool sidesteps;
    } cases[] = { { TEAM, false }, { FOES, true } };
    AgentId id = 1;
    for (const Case & c : cases) {
        float             y  = 2300.0f + 400.0f * (id - 1);
        AgentCreateParams pa = Params(id, 1000, y);
        pa.teamToken         = TEAM;
        pa.teamRadius        = 10;
        AgentCreateParams pb = Params(id + 1, 1100, y);
        pb.teamToken         = c.tokenB;
        pb.teamRadius        = 20;
        ASSERT_TRUE(Create(pa));
        ASSERT_TRUE(Create(pb));
        Agent * a = Async(id);
        Walk(a, 1600, y);
        EXPECT_EQ((a->m_flags & INTERNAL_FLAG_DETOUR) != 0, c.sidesteps) << c.tokenB;
        if (!c.sidesteps) {
            EXPECT_EQ(a->m_timeRadiusEvent, AsyncTime() + 267);
        }
        id += 2;
    }
}

TEST_F(AgentGridTest, TimeToContact) {
    // 100 apart closing at 10 a second, touching at 20: 8 seconds.
    EXPECT_FLOAT_EQ(TimeToContact(100 * 100, 10 * 10, -100 * 10, 20 * 20), 8.0f);
    EXPECT_EQ(TimeToContact(100 * 100, 0, 0, 400), (float)HUGE_VAL);           // no relative motion
    EXPECT_EQ(TimeToContact(100 * 100, 100, 1000, 400), (float)HUGE_VAL);      // parting
    EXPECT_EQ(TimeToContact(100 * 100, 100, 0, 400), (float)HUGE_VAL);         // passing by
}

// Walking to an agent ends by touching it ahead; one behind is not reached.
TEST_F(AgentGridTest, ArrivalByContactAheadNothingFromBehind) {
    struct Case {
        float bx;
        bool  arrives;
    } cases[] = { { 1100, true }, { 950, false } };
    AgentId id = 1;
    for (const Case & c : cases) {
        float   y = 600.0f * id;
        Agent * a = Walker(id, 1000, y);
        Agent * b = Walker(id + 1, c.bx, y + 10);
        notes.clear();
        a->moveData = 11;
        Walk(a, 2000, y, 1.0f, 1, b->id);
        AgNotifyDispatch();
        std::vector<AgentNotify> arrived = Notes(NOTIFY_ARRIVED);
        EXPECT_EQ(arrived.size(), c.arrives ? 1u : 0u) << c.bx;
        EXPECT_EQ(AgIsMoving(a), !c.arrives) << c.bx;
        if (c.arrives) {
            EXPECT_EQ(arrived[0].otherAgent, b->id);
            EXPECT_EQ(arrived[0].otherUser, (uintptr_t)Owner(b->id));
            EXPECT_EQ(arrived[0].data, 11u);
            EXPECT_EQ(a->m_point.x, 1000.0f);
        }
        id += 2;
    }
}

// Two walkers closing in: the contact event is predicted, and at it the
// walker to its target agent arrives.
TEST_F(AgentGridTest, PredictedContactArrivesOnTime) {
    Agent * a = Walker(1, 1000, 3500);
    Agent * b = Walker(2, 1600, 3500);
    notes.clear();
    Walk(a, 1600, 3500, 1.0f, 1, b->id);
    // 600 apart at 300 a second, touching at 116: 1613.3 ms.
    EXPECT_EQ(a->m_timeRadiusEvent, AsyncTime() + 1614);
    AdvanceAsyncTo(SlotEnd(a->m_timeRadiusEvent));
    ASSERT_EQ(Notes(NOTIFY_ARRIVED).size(), 1u);
    EXPECT_EQ(Notes(NOTIFY_ARRIVED)[0].otherAgent, 2u);
    EXPECT_FALSE(AgIsMoving(a));
    EXPECT_NEAR(a->m_point.x, 1000.0f + 0.3f * (1614 | 63), 0.5f);
}

// A standing agent that another walks into learns nothing, but a walker
// whose watched cells a newcomer enters has its contact event brought forward.
TEST_F(AgentGridTest, WatchersLearnOfAnEarlierContact) {
    Agent * a = Walker(1, 1000, 3500);
    Walk(a, 3000, 3500);
    EXPECT_EQ(a->m_timeRadiusEvent, 0u);
    // A new agent standing ahead of it: the watcher's event is set.
    Agent * b = Walker(2, 1600, 3500);
    (void)b;
    EXPECT_EQ(a->m_timeRadiusEvent, AsyncTime() + 1614);
    EXPECT_EQ(a->timer.due, (AsyncTime() + 1614) | 63);
}

TEST_F(AgentGridTest, SeventhDetourAroundAnAgentStops) {
    struct Case {
        u32  avoided;
        bool detours;
    } cases[] = { { 5, true }, { 6, false } };
    AgentId id = 1;
    for (const Case & c : cases) {
        float   y = 3300.0f + 300.0f * (id - 1);
        Agent * a = Walker(id, 100, y);
        Walker(id + 1, 400, y + 10);
        notes.clear();
        a->moveData = 21;
        Walk(a, 900, y);
        ASSERT_EQ(a->m_timeRadiusEvent, AsyncTime() + 615) << c.avoided;
        a->avoidCount = c.avoided;   // as after that many detours on this leg
        AdvanceAsyncTo(SlotEnd(a->m_timeRadiusEvent));
        if (c.detours) {
            EXPECT_TRUE(AgIsMoving(a));
            EXPECT_TRUE(a->m_flags & INTERNAL_FLAG_DETOUR);
            // Sidestepping away from the other's side of the line.
            EXPECT_LT(a->m_segmentPoint.y, y - 100.0f);
            EXPECT_EQ(a->m_targetPoint.x, 900.0f);
            EXPECT_EQ(a->avoidCount, c.avoided + 1);
            EXPECT_TRUE(Notes(NOTIFY_MOVE_STOPPED).empty());
        }
        else {
            EXPECT_FALSE(AgIsMoving(a));
            ASSERT_EQ(Notes(NOTIFY_MOVE_STOPPED).size(), 1u);
            EXPECT_EQ(Notes(NOTIFY_MOVE_STOPPED)[0].data, 21u);
            EXPECT_EQ(Notes(NOTIFY_MOVE_STOPPED)[0].otherAgent, 0u);
        }
        id += 2;
    }
}

TEST_F(AgentGridTest, DetourAroundAnAgentReachesTheTarget) {
    Agent * a = Walker(1, 100, 3500);
    Walker(2, 400, 3510);
    notes.clear();
    Walk(a, 900, 3500);
    AdvanceAsync(10000);
    EXPECT_FALSE(AgIsMoving(a));
    EXPECT_EQ(a->m_point.x, 900.0f);
    EXPECT_EQ(a->m_point.y, 3500.0f);
    EXPECT_EQ(Codes(), std::vector<u32>{ NOTIFY_ARRIVED });
}

TEST_F(AgentGridTest, SeventhDetourAroundAnObstacleWalksOn) {
    struct Case {
        u32  avoided;
        bool detours;
    } cases[] = { { 5, true }, { 6, false } };
    for (const Case & c : cases) {
        Agent * a = Walker(1, 2500, AGTEST_OBSTACLE_Y);
        notes.clear();
        Walk(a, 3500, AGTEST_OBSTACLE_Y);
        // Touching at 3000 - 50: 1500 ms.
        ASSERT_EQ(a->timeObstacleEvent, AsyncTime() + 1500) << c.avoided;
        a->avoidCount = c.avoided;
        AdvanceAsyncTo(SlotEnd(a->timeObstacleEvent));
        EXPECT_TRUE(AgIsMoving(a));
        EXPECT_EQ((a->m_flags & INTERNAL_FLAG_DETOUR) != 0, c.detours) << c.avoided;
        if (c.detours) {
            EXPECT_GT(a->velocity[1], 0.0f);
        }
        else {
            EXPECT_EQ(a->velocity[1], 0.0f);
            EXPECT_EQ(a->timeObstacleEvent, 0u);
        }
        // Either way the walk ends on the target.
        AdvanceAsync(10000);
        EXPECT_EQ(a->m_point.x, 3500.0f) << c.avoided;
        EXPECT_EQ(Codes(), std::vector<u32>{ NOTIFY_ARRIVED }) << c.avoided;
        AgentClear(1);
    }
}

// An obstacle within reach of the target ends the walk unless the agent may
// pass it.
TEST_F(AgentGridTest, ObstacleAtTheTargetStopsTheWalkUnlessPassed) {
    struct Case {
        u32  flags;
        bool stops;
    } cases[] = { { AGENT_FLAG_SOLID, true }, { AGENT_FLAG_SOLID | AGENT_FLAG_PASS_TARGET_OBSTACLE, false } };
    for (const Case & c : cases) {
        Agent * a = Walker(1, 2500, AGTEST_OBSTACLE_Y, c.flags);
        notes.clear();
        Walk(a, AGTEST_OBSTACLE_X - 30, AGTEST_OBSTACLE_Y);
        ASSERT_EQ(a->timeObstacleEvent, AsyncTime() + 1500) << c.flags;
        AdvanceAsyncTo(SlotEnd(a->timeObstacleEvent));
        AgNotifyDispatch();
        EXPECT_EQ(Notes(NOTIFY_MOVE_STOPPED).size(), c.stops ? 1u : 0u) << c.flags;
        EXPECT_EQ(AgIsMoving(a), !c.stops) << c.flags;
        AgentClear(1);
    }
}

// The sidestep would cross the portal onto the bridge: refused, the walker
// stops; the same sidestep a row higher, with no portal, is taken.
TEST_F(AgentGridTest, DetourOntoAnotherPlaneIsRefused) {
    struct Case {
        float y;
        bool  detours;
    } cases[] = { { 1200, false }, { 2200, true } };
    AgentId id = 1;
    for (const Case & c : cases) {
        Agent * a = Walker(id, 1000, c.y);
        Walker(id + 1, 990, c.y + 100);
        notes.clear();
        Walk(a, 1000, c.y + 700);
        AgNotifyDispatch();
        EXPECT_EQ(AgIsMoving(a), c.detours) << c.y;
        EXPECT_EQ(Notes(NOTIFY_MOVE_STOPPED).size(), c.detours ? 0u : 1u) << c.y;
        if (c.detours) {
            EXPECT_GT(a->m_segmentPoint.x, 1100.0f);
        }
        id += 2;
    }
}

// The centre of what is touched lies within the contact radius of the line
// of travel; the fast roots may put it a little beyond for large radii,
// which must not end the game.
TEST_F(AgentGridTest, DetourAroundLargeRadiiSidestepsPastTheCircle) {
    Agent * a = Walker(1, 2000, 3000);
    Walk(a, 2000, 3100);
    for (float r : { 5.0f, 116.0f, 555.0f, 1035.8f, 1475.99f, 1541.09f }) {
        // Straight to the side of the line, exactly at the contact radius.
        MapPoint centre = { 2000.0f + r, 3000.0f, 0, 0 };
        MapPoint detour = ComputeDetour(a, a->m_point, centre, r * r);
        if (!AgentPointIsValid(detour))
            continue;   // off the map's free ground
        EXPECT_GT(2000.0f - detour.x, 9.0f) << r;
        EXPECT_EQ(detour.y, 3000.0f) << r;
    }
}

TEST_F(AgentGridTest, SegmentIsClearOfAgentsAheadAndOfObstacles) {
    Agent * a = Walker(1, 1000, 3500);
    Walker(2, 1100, 3500);
    EXPECT_FALSE(AgIsSegmentClear(a, a->m_point, MapPoint{ 1300, 3500, 0, 0 }));
    EXPECT_TRUE(AgIsSegmentClear(a, a->m_point, MapPoint{ 700, 3500, 0, 0 }));
    EXPECT_TRUE(AgIsSegmentClear(a, a->m_point, MapPoint{ 1000, 3800, 0, 0 }));
    Agent * c = Walker(3, AGTEST_OBSTACLE_X - 45, AGTEST_OBSTACLE_Y);
    EXPECT_FALSE(AgIsSegmentClear(c, c->m_point, MapPoint{ 3200, AGTEST_OBSTACLE_Y, 0, 0 }));
    EXPECT_TRUE(AgIsSegmentClear(c, c->m_point, MapPoint{ 2800, AGTEST_OBSTACLE_Y, 0, 0 }));
}

// Invisible agents take no presence cells: nobody touches them.
TEST_F(AgentGridTest, InvisibleAgentIsNeverTouched) {
    Agent * a = Walker(1, 1000, 3500);
    Walker(2, 1100, 3500, AGENT_FLAG_SOLID | AGENT_FLAG_INVISIBLE);
    notes.clear();
    Walk(a, 1600, 3500);
    AdvanceAsync(3000);
    EXPECT_EQ(a->m_point.x, 1600.0f);
    EXPECT_EQ(Codes(), std::vector<u32>{ NOTIFY_ARRIVED });
    EXPECT_TRUE(Empty(Async(2)->cellRect[AGMAP_LINK_PRESENCE]));
}

} // namespace
