// AgentMoveFixture: agent worlds over a map of the test's own (walkable ground, a bridge plane, obstacles) and walkers in the predicted world.
#pragma once

#include "AgentFixture.h"

#include "Engine/Map/MapInt.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathGridFixture.h"

#include <math.h>

// The map covers the world rectangle (0, 0, 4096, 4096). Its ground (plane
// 0) is a 4 x 4 grid of 1024-unit cells, all walkable; the sides between
// cells in a row are walls, as in every trapezoidal map. The right side of
// the ground cell x 0..1024, y 1024..2048 is a portal onto the bridge (plane
// 1), one cell x 1024..2048 at the same height. One obstacle circle of
// radius 20 stands at (3000, 500).
#define AGTEST_OBSTACLE_X 3000.0f
#define AGTEST_OBSTACLE_Y 500.0f
#define AGTEST_OBSTACLE_R 20.0f

inline TestPathDesc AgentTestPath () {
    TestGrid g;
    g.cell = 1024.0f;
    g.rows = { "....", "....", "....", "...." };
    TestGridMap ground = TestGridBuild(g);
    TestGrid b;
    b.cell   = 1024.0f;
    b.left   = 1024.0f;
    b.bottom = 1024.0f;
    b.rows   = { "." };
    TestGridMap bridge = TestGridBuild(b);
    // Rows count from the top: row 2 is y 1024..2048.
    TestAddPortal(ground.map, 0, ground.trapOf[2][0], true, bridge.map, 1, bridge.trapOf[0][0], false, 1);
    TestPathDesc desc;
    ground.map.starts = { { 50.0f, 50.0f } };
    desc.starts       = { { 50.0f, 50.0f } };
    desc.maps         = { ground.map, bridge.map };
    desc.props        = { 0, 5 };
    // 4 x 4 obstacle cells of 1024, row 0 the top; the circle is in row 3, column 2.
    std::vector<TestObstacleCell> cells(16, TestObstacleCell{ 0, 0 });
    cells[3 * 4 + 2] = TestObstacleCell{ 1, 0 };
    desc.obstacles   = TestObstacleSection(4, 4, 1, cells, { { AGTEST_OBSTACLE_X, AGTEST_OBSTACLE_Y, AGTEST_OBSTACLE_R } });
    return desc;
}

class AgentMoveFixture : public AgentFixture {
protected:
    void SetUp () override {
        AgentFixture::SetUp();
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        Map * map = MapDataCreate(MAP_TYPE_CLIENT, MapSize{ MAP_DEFAULT_SIZE, MAP_DEFAULT_SIZE }, &progress);
        ASSERT_TRUE(map);
        map->params.x0 = 0.0f;
        map->params.y0 = 0.0f;
        map->params.x1 = 4096.0f;
        map->params.y1 = 4096.0f;
        PathDestroy(map->path);
        map->path = TestPathBuild(AgentTestPath());
        PropSet(PROP_SLOT_MAP, map);
    }

    void TearDown () override {
        if (MapIsCreated())
            MapDestroy();
        AgentFixture::TearDown();
    }

    // A standing agent in both worlds; the predicted one is returned.
    Agent * Walker (AgentId id, float x, float y, u32 flags = AGENT_FLAG_SOLID, float maxSpeed = 300.0f) {
        AgentCreateParams params = Params(id, x, y);
        params.flags             = flags;
        params.maxSpeed          = maxSpeed;
        EXPECT_TRUE(Create(params));
        return Async(id);
    }

    // A move order as the agent API gives it, on the predicted agent.
    static void Walk (Agent * agent, float x, float y, float moveSpeed = 1.0f, u32 mode = 1, AgentId target = 0) {
        AgSetMoveSpeed(agent, moveSpeed, mode);
        AgMoveTo(agent, MapPoint{ x, y, agent->m_point.plane, 0 }, target, ~0u);
    }

    // The predicted clock to t; collision events fire at the end of their
    // 64 ms slot, SlotEnd(t).
    int AdvanceAsyncTo (u32 t) { return AdvanceAsync(t - AsyncTime()); }
    static u32 SlotEnd (u32 t) { return t | 63; }

    // Notifications of one code delivered so far.
    std::vector<AgentNotify> Notes (u32 code) const {
        std::vector<AgentNotify> out;
        for (const AgentNotify & note : notes)
            if (note.code == code)
                out.push_back(note);
        return out;
    }

    // Error lines logged since the last call.
    int Errors () {
        int count = 0;
        for (const TestLogLine & line : m_log.Lines())
            count += line.first == 2;
        return count;
    }

    CTestLogCapture m_log;
};
