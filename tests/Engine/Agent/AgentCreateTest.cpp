// AgentCreateTest: the server's creation orders: what an agent starts with, and the orders refused as bad input.
#include "AgentFixture.h"

#include <functional>
#include <math.h>

TEST_F(AgentFixture, CreationTakesTheOrdersFields) {
    AgentCreateParams params = Params(12, 1000, 2000, VD_AGENTDEF_GADGET);
    params.creationWord      = 0x55;
    params.flags             = AGENT_FLAG_SOLID | AGENT_FLAG_ROTATE_WHILE_MOVING | INTERNAL_FLAG_DESTROYING;
    params.position.plane    = 3;
    params.position.hint     = 9;
    params.facingMode        = 0x13;
    params.teamToken         = 0x54455354;
    params.timeStopMovement  = 3000;
    params.startTime         = 0;
    params.avoidCount        = 2;
    params.velocity[0]       = 100;
    params.segmentPoint      = MapPoint{ 1300, 2000, 3, 0 };
    params.targetPoint       = MapPoint{ 1600, 2400, 3, 0 };
    params.targetAgent       = 7;
    ASSERT_TRUE(Create(params));
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        SCOPED_TRACE(world);
        Agent * agent = AgentFind(world, 12);
        EXPECT_EQ(agent->m_world, world);
        EXPECT_EQ(agent->creationWord, 0x55u);
        EXPECT_EQ(agent->def, (u32)VD_AGENTDEF_GADGET);
        // The server's bits only; the agent's own say it is in the world.
        EXPECT_EQ(agent->m_flags, (u32)(AGENT_FLAG_SOLID | AGENT_FLAG_ROTATE_WHILE_MOVING | INTERNAL_FLAG_IN_WORLD |
                                        INTERNAL_FLAG_DETOUR));
        EXPECT_EQ(agent->facingMode, 3u);
        EXPECT_EQ(agent->m_point.plane, 3u);
        EXPECT_EQ(agent->m_point.hint, 0u);
        EXPECT_EQ(agent->m_timeStopMovement, 3000u);
        EXPECT_EQ(agent->avoidCount, 2u);
        EXPECT_EQ(agent->targetAgent, 7u);
        EXPECT_EQ(agent->timer.orderKey, 12u);
        EXPECT_TRUE(AgTimerIsLinked(&agent->timer));
    }
    EXPECT_EQ(Owner(12)->creationWord, 0x55u);
    EXPECT_EQ(Owner(12)->def, (u32)VD_AGENTDEF_GADGET);
    EXPECT_EQ(Context()->track.agentCount, 2u);
}

// Stop times move to each world's clock; a computed 0 would mean "standing".
TEST_F(AgentFixture, CreationStopTimeTranslatedToTheTrailingClock) {
    AdvanceSync(100);
    AgentCreateParams params = Params(12, 1000, 1000);
    params.timeStopMovement  = 100;
    params.startTime         = 0;
    params.velocity[0]       = 10;
    params.segmentPoint      = params.targetPoint = MapPoint{ 1001, 1000, 0, 0 };
    ASSERT_TRUE(Create(params));
    EXPECT_EQ(Sync(12)->m_timeStopMovement, 100u);
    EXPECT_EQ(Async(12)->m_timeStopMovement, 1u);
}

// Every refused order logs one error, creates nothing in either world and
// tells no owner.
TEST_F(AgentFixture, CreationOrdersRefused) {
    m_unregisteredDef = 0;
    ASSERT_TRUE(Create(5, 100, 100));
    AdvanceSync(1000);
    AdvanceAsync(1000);
    notes.clear();
    const size_t ownersBefore = owners.size();

    struct Case {
        const char *                             name;
        std::function<void(AgentCreateParams &)> edit;
    };
    const Case cases[] = {
        { "id 0", [](AgentCreateParams & p) { p.id = 0; } },
        { "id at the limit", [](AgentCreateParams & p) { p.id = AGENT_ID_LIMIT; } },
        { "id far above the limit", [](AgentCreateParams & p) { p.id = 0xFFFFFFF0u; } },
        { "duplicate id", [](AgentCreateParams & p) { p.id = 5; } },
        { "definition 0", [](AgentCreateParams & p) { p.def = 0; } },
        { "definition beyond the table", [](AgentCreateParams & p) { p.def = AGENT_MAX_DEF_COUNT; } },
        { "definition far beyond", [](AgentCreateParams & p) { p.def = 255; } },
        { "team radius above the bounding radius", [](AgentCreateParams & p) { p.teamRadius = 31; } },
        { "negative bounding radius", [](AgentCreateParams & p) { p.boundingRadius = -1; p.teamRadius = -2; } },
        { "position left of the world", [](AgentCreateParams & p) { p.position.x = -1025; } },
        { "position below the world", [](AgentCreateParams & p) { p.position.y = 5121; } },
        { "position not a number", [](AgentCreateParams & p) { p.position.x = NAN; } },
        { "position invalid", [](AgentCreateParams & p) { p.position = AgentInvalidPoint(); } },
        { "facing infinite", [](AgentCreateParams & p) { p.facing[1] = -HUGE_VALF; } },
        { "max speed infinite", [](AgentCreateParams & p) { p.maxSpeed = HUGE_VALF; } },
        { "max speed negative", [](AgentCreateParams & p) { p.maxSpeed = -5; } },
        { "move speed not a number", [](AgentCreateParams & p) { p.moveSpeed = NAN; } },
        { "bounding radius not a number", [](AgentCreateParams & p) { p.boundingRadius = NAN; } },
        { "velocity not a number while moving",
          [](AgentCreateParams & p) {
              p.timeStopMovement = 2000;
              p.velocity[0]      = NAN;
              p.segmentPoint = p.targetPoint = MapPoint{ 200, 100, 0, 0 };
          } },
        { "target outside the world while moving",
          [](AgentCreateParams & p) {
              p.timeStopMovement = 2000;
              p.segmentPoint     = MapPoint{ 200, 100, 0, 0 };
              p.targetPoint      = MapPoint{ 9000, 100, 0, 0 };
          } },
        { "segment end invalid while moving",
          [](AgentCreateParams & p) {
              p.timeStopMovement = 2000;
              p.targetPoint      = MapPoint{ 200, 100, 0, 0 };
              p.segmentPoint     = AgentInvalidPoint();
          } },
        { "movement ended before the clock",
          [](AgentCreateParams & p) {
              p.timeStopMovement = 999;
              p.segmentPoint = p.targetPoint = MapPoint{ 200, 100, 0, 0 };
          } },
        { "rotation ended before the clock", [](AgentCreateParams & p) { p.timeStopRotation = 500; } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        AgentCreateParams params = Params(9, 100, 100);
        c.edit(params);
        CTestLogCapture log;
        EXPECT_FALSE(Create(params));
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, LOG_ERROR);
        EXPECT_EQ(Sync(9), nullptr);
        EXPECT_EQ(Async(9), nullptr);
        // The arrays are not sized by a refused id.
        EXPECT_LE(Context()->world[WORLD_SYNC].agentArray.Count(), 10u);
        EXPECT_LE(Context()->world[WORLD_ASYNC].agentArray.Count(), 10u);
    }
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(owners.size(), ownersBefore);
    // The agent that was there is untouched.
    EXPECT_EQ(Sync(5)->m_point.x, 100.0f);
    EXPECT_EQ(Owner(5)->deleted, false);
    EXPECT_EQ(Context()->track.agentCount, 2u);
}

TEST_F(AgentFixture, CreationOfAnUnregisteredDefinitionIsRefused) {
    AgentRegisterDef(6, nullptr);
    CTestLogCapture log;
    EXPECT_FALSE(Create(Params(9, 100, 100, 6)));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(Sync(9), nullptr);
    EXPECT_EQ(Async(9), nullptr);
}

TEST_F(AgentFixture, CreationAtTheLargestIdAndOutOfRangeMoveSpeeds) {
    AgentCreateParams params = Params(AGENT_ID_LIMIT - 1, 100, 100);
    params.moveSpeed         = 7;
    ASSERT_TRUE(Create(params));
    EXPECT_EQ(Async(AGENT_ID_LIMIT - 1)->moveSpeed, AGENT_MAX_MOVE_SPEED);
    params.id        = 3;
    params.moveSpeed = 0;
    ASSERT_TRUE(Create(params));
    EXPECT_EQ(Async(3)->moveSpeed, AGENT_MIN_MOVE_SPEED);
}
