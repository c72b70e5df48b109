// AgentTrackTest: the position track's playback rate, its history storage, the replay into the predicted world and the check of the client's own prediction.
#include "AgentFixture.h"
#include "Engine/Map/Path/PathGridFixture.h"

#include "Engine/Map/MapInt.h"
#include "Engine/Map/Path/Path.h"

namespace {

// Agent worlds over a map of open ground: one walkable square from
// (-1000, -1000) to (3000, 3000), no obstacles, so that walking distances
// are straight ones.
class AgentTrackTest : public AgentFixture {
protected:
    void SetUp () override {
        AgentFixture::SetUp();
        TestGrid grid;
        grid.left   = -1000.0f;
        grid.bottom = -1000.0f;
        grid.cell   = 4000.0f;
        grid.rows   = { "." };
        TestGridMap ground = TestGridBuild(grid);
        TestPathDesc desc;
        desc.maps      = { ground.map };
        desc.starts    = { { 0.0f, 0.0f } };
        m_map          = new Map;
        m_map->params.x0 = 0.0f;
        m_map->params.y0 = 0.0f;
        m_map->params.x1 = 4096.0f;
        m_map->params.y1 = 4096.0f;
        m_map->path    = TestPathBuild(desc);
        PropSet(PROP_SLOT_MAP, m_map);
    }

    void TearDown () override {
        // The agents leave while the map still answers their queries.
        onNotify = nullptr;
        AgentClear(1);
        PropSet(PROP_SLOT_MAP, nullptr);
        PathDestroy(m_map->path);
        m_map->path = nullptr;
        delete m_map;
        AgentFixture::TearDown();
    }

    AgTrack *      Track () { return &Context()->track; }
    AgTrackState * State (AgentId id) { return &Track()->states[id]; }

    // A standing agent, slow enough (100 units a second) that times are easy to read.
    void CreateWalker (AgentId id, float x, float y) {
        AgentCreateParams params = Params(id, x, y);
        params.maxSpeed          = 100.0f;
        params.flags             = 0;
        ASSERT_TRUE(Create(params));
    }

    static MapPoint At (float x, float y) { return MapPoint{ x, y, 0, 0 }; }

    Map * m_map = nullptr;
};

//============================================================================
// Playback rate
//============================================================================
TEST_F(AgentTrackTest, PlaybackRateFollowsBacklogAndDrift) {
    static const struct {
        u32 backlog;        // before the frame
        int drift;
        u32 elapsed;
        u32 advanced;
    } cases[] = {
        { 1984, 0, 16, 10 },        // 2,000 ms behind: rate 20
        { 0, 0, 16, 16 },           // on time: 32/32
        { 0, 250, 32, 32 },         // drift at the edge: still 32
        { 0, 251, 32, 33 },         // server ahead: 33/32
        { 0, -51, 32, 31 },         // server behind: 31/32
        { 1234, 0, 16, 16 },        // 1,250 reached: 32 - 0
        { 3233, 0, 16, 0 },         // 3,249: rate 1, the 32nds carry
        { 3234, 0, 16, 0 },         // 3,250: the world stands
    };
    for (const auto & c : cases) {
        Context()->backlog  = c.backlog;
        Context()->drift    = c.drift;
        Track()->remainder  = 0;
        u32 elapsed         = c.elapsed;
        AgTrackAdvanceClock(&elapsed);
        EXPECT_EQ(elapsed, c.advanced) << c.backlog << " " << c.drift;
        EXPECT_EQ(Context()->backlog, c.backlog + c.elapsed);
    }
}

TEST_F(AgentTrackTest, RemainderCarriesThirtySecondsAcrossFrames) {
    Context()->backlog = 100;
    Context()->drift   = 300;
    u32 total          = 0;
    for (unsigned frame = 0; frame < 32; ++frame) {
        u32 elapsed = 1;
        AgTrackAdvanceClock(&elapsed);
        total += elapsed;
    }
    EXPECT_EQ(total, 33u);
    EXPECT_EQ(Track()->remainder, 0u);
}

TEST_F(AgentTrackTest, SilentServerKeepsTheWorldStandingInsteadOfWrapping) {
    Context()->backlog = 0xFFFFFF00u;
    u32 elapsed        = 0x200;
    AgTrackAdvanceClock(&elapsed);
    // A wrapped backlog would read as on time and run the world at full speed.
    EXPECT_EQ(elapsed, 0u);
    EXPECT_EQ(Context()->backlog, 0xFFFFFFFFu);
}

//============================================================================
// Recording and storage
//============================================================================
TEST_F(AgentTrackTest, ServerMovementIsRecordedAndAStandingAgentOnlyStaysLonger) {
    CreateWalker(1, 0, 100);
    AgMoveTo(Sync(1), At(1000, 100), 0, ~0u);
    AgTrackState * state = State(1);
    ASSERT_TRUE(state->history);
    EXPECT_EQ(state->history->time, 0u);
    EXPECT_EQ(state->history->point.x, 0.0f);
    EXPECT_EQ(state->history->velocity[0], 100.0f);
    EXPECT_EQ(state->lastPoint.x, 1000.0f);
    EXPECT_EQ(state->lastTime, 10000u);

    // Standing at the end: one node more; standing on: the same node, later.
    AdvanceSync(10000);
    AgTrackAgentMoved(Sync(1));
    AgTrackNode * standing = state->history;
    ASSERT_NE(standing, nullptr);
    EXPECT_EQ(standing->velocity[0], 0.0f);
    AdvanceSync(2000);
    AgTrackAgentMoved(Sync(1));
    EXPECT_EQ(state->history, standing);
    EXPECT_EQ(state->lastTime, 12000u);

    // The predicted twin's own movements are not recorded while the server steers it.
    AgMoveTo(Async(1), At(0, 500), 0, ~0u);
    EXPECT_EQ(state->history, standing);
}

TEST_F(AgentTrackTest, FullBlockIsRecycledOnlyOnceItsNewestNodeIsOldEnough) {
    static const struct {
        u32      later;         // ms after the block filled
        unsigned blocks;
        bool     olderCut;      // the agent's history into the old block is cut
    } cases[] = {
        { 5000, 2, false },
        { 5001, 1, true },
    };
    for (const auto & c : cases) {
        AgentClear(1);
        SetTimes(0, 0);
        CreateWalker(1, 0, 100);
        // Each order ends somewhere else, so each is a node of its own; none
        // ends before the clock has moved on.
        for (unsigned i = 0; i < AGTRACK_BLOCK_NODES; ++i)
            AgMoveTo(Sync(1), At(i & 1 ? 1800.0f : 1900.0f, 100), 0, ~0u);
        ASSERT_EQ(Track()->blocks.Count(), 1u);
        AdvanceSync(c.later);
        AgMoveTo(Sync(1), At(900, 900), 0, ~0u);
        EXPECT_EQ(Track()->blocks.Count(), c.blocks) << c.later;
        ASSERT_TRUE(State(1)->history);
        EXPECT_EQ(State(1)->history->time, c.later);
        EXPECT_EQ(State(1)->history->older == nullptr, c.olderCut) << c.later;
    }
}

TEST_F(AgentTrackTest, LastAgentGoneFreesTheStorage) {
    CreateWalker(1, 0, 100);
    CreateWalker(2, 500, 100);
    AgMoveTo(Sync(1), At(1000, 100), 0, ~0u);
    Track()->remainder = 7;
    AgentTrackReset(1);
    AgentRemove(Sync(1));
    AgentRemove(Async(1));
    AgNotifyDispatch();
    EXPECT_EQ(Track()->agentCount, 2u);
    EXPECT_EQ(State(1)->history, nullptr);
    EXPECT_EQ(Track()->remainder, 7u);

    AgentRemove(Sync(2));
    AgentRemove(Async(2));
    AgNotifyDispatch();
    EXPECT_EQ(Track()->agentCount, 0u);
    EXPECT_EQ(Track()->blocks.Count(), 0u);
    EXPECT_EQ(Track()->states.Count(), 0u);
    EXPECT_EQ(Track()->remainder, 0u);
}

//============================================================================
// Replay into the predicted world
//============================================================================
TEST_F(AgentTrackTest, UnsteeredTwinIsPutOntoTheServersPathAndSentOn) {
    static const struct {
        float    offset;        // the twin's distance from the path
        MapPoint placed;        // where the replay leaves it
    } cases[] = {
        { 20.0f, { 500, 120, 0, 0 } },  // near enough: it walks on from where it is
        { 30.0f, { 500, 100, 0, 0 } },  // too far: put onto the path first
    };
    for (const auto & c : cases) {
        AgentClear(1);
        SetTimes(0, 0);
        CreateWalker(1, 0, 100);
        // The server's walk from (0, 100) to (1000, 100) over sync times 0 to 10,000.
        AgMoveTo(Sync(1), At(1000, 100), 0, ~0u);
        AdvanceAsync(5000);
        AgPlace(Async(1), At(500, 100 + c.offset));

        AgTrackUpdate();
        Agent * twin = Async(1);
        EXPECT_EQ(twin->m_point.x, c.placed.x) << c.offset;
        EXPECT_EQ(twin->m_point.y, c.placed.y) << c.offset;
        EXPECT_TRUE(AgIsMoving(twin)) << c.offset;
        EXPECT_EQ(twin->m_targetPoint.x, 1000.0f);
        EXPECT_EQ(twin->m_targetPoint.y, 100.0f);
        EXPECT_FALSE(AgTrackIsControlled(1));
    }
}

TEST_F(AgentTrackTest, HistoryRunOutPlacesTheTwinAtTheLastPoint) {
    CreateWalker(1, 0, 100);
    AgMoveTo(Sync(1), At(1000, 100), 0, ~0u);
    // Well past the end of the recorded walk (10,000 + 251).
    AdvanceAsync(10251);
    AgPlace(Async(1), At(0, 100));
    AgTrackUpdate();
    EXPECT_EQ(Async(1)->m_point.x, 1000.0f);
    EXPECT_EQ(Async(1)->m_point.y, 100.0f);
    EXPECT_FALSE(AgIsMoving(Async(1)));
}

TEST_F(AgentTrackTest, ReplayWithoutAMapTakesTheGroundAsOpen) {
    CreateWalker(1, 0, 100);
    AgMoveTo(Sync(1), At(1000, 100), 0, ~0u);
    AdvanceAsync(5000);
    AgPlace(Async(1), At(500, 130));
    // As at quit, when the map has gone before the agents' closing update.
    PropSet(PROP_SLOT_MAP, nullptr);
    AgTrackUpdate();
    PropSet(PROP_SLOT_MAP, m_map);
    EXPECT_EQ(Async(1)->m_point.y, 100.0f);
    EXPECT_TRUE(AgIsMoving(Async(1)));
}

TEST_F(AgentTrackTest, OldHistoryIsRefreshedFromTheAgent) {
    CreateWalker(1, 0, 100);
    AgPlace(Sync(1), At(50, 100));
    AgTrackNode * first = State(1)->history;
    ASSERT_TRUE(first);
    AdvanceAsync(3333);
    AgTrackUpdate();
    EXPECT_EQ(State(1)->history, first);
    AdvanceSync(3334);
    AdvanceAsync(1);
    AgTrackUpdate();
    ASSERT_NE(State(1)->history, first);
    EXPECT_EQ(State(1)->history->time, 3334u);
}

//============================================================================
// The client's own prediction against the server's
//============================================================================
TEST_F(AgentTrackTest, ControlledCharacterNearItsPathKeepsItsPredictionFarOffEveryAgentIsResynchronised) {
    static const struct {
        float offset;           // the server's position off the client's path
        bool  kept;
    } cases[] = {
        { 80.0f, true },
        { 120.0f, false },
    };
    for (const auto & c : cases) {
        AgentClear(1);
        SetTimes(0, 0);
        CreateWalker(1, 0, 100);
        CreateWalker(2, 2000, 2000);
        // Another agent the prediction has moved away from its server twin.
        AgPlace(Async(2), At(2100, 2000));

        // The client walks its character along (0, 100) -> (1000, 100).
        AgentMoveTo(1, At(1000, 100), 1.0f, 0, 0);
        ASSERT_TRUE(AgTrackIsControlled(1));
        // The server puts it beside that path, far from where the client has it.
        AgPlace(Sync(1), At(500, 100 + c.offset));

        EXPECT_EQ(AgTrackIsControlled(1), c.kept) << c.offset;
        if (c.kept) {
            EXPECT_EQ(Async(1)->m_point.x, 0.0f);
            EXPECT_TRUE(AgIsMoving(Async(1)));
            EXPECT_EQ(Async(2)->m_point.x, 2100.0f);
        }
        else {
            EXPECT_EQ(Async(1)->m_point.x, 500.0f);
            EXPECT_EQ(Async(1)->m_point.y, 100 + c.offset);
            EXPECT_FALSE(AgIsMoving(Async(1)));
            EXPECT_EQ(Async(2)->m_point.x, 2000.0f);
            // The server's position is now the record the twin is replayed from.
            ASSERT_TRUE(State(1)->history);
            EXPECT_EQ(State(1)->history->point.y, 100 + c.offset);
        }
    }
}

TEST_F(AgentTrackTest, ServerNearTheClientPositionConfirmsThePrediction) {
    CreateWalker(1, 0, 100);
    AgentMoveTo(1, At(1000, 100), 1.0f, 0, 0);
    // Off the recorded path (a standing client record from (0, 100)) but a
    // clear 200 units from where the client has the character.
    AgentMoveTo(1, At(0, 100), 1.0f, 0, 0);
    AgPlace(Sync(1), At(0, 300));
    EXPECT_TRUE(AgTrackIsControlled(1));
}

TEST_F(AgentTrackTest, ControlAndCreationKeepTheLastControlledAgent) {
    CreateWalker(1, 0, 100);
    AgentMoveTo(1, At(1000, 100), 1.0f, 0, 0);
    EXPECT_EQ(Track()->lastControlled, 1u);
    EXPECT_EQ(State(1)->clientControlled, 1u);
    ASSERT_TRUE(State(1)->history);
    AgentTrackReset(1);
    EXPECT_EQ(State(1)->clientControlled, 0u);
    EXPECT_EQ(State(1)->history, nullptr);
    EXPECT_EQ(Track()->lastControlled, 1u);

    // A new agent under the last controlled id starts with that mark cleared.
    AgentRemove(Sync(1));
    AgentRemove(Async(1));
    AgNotifyDispatch();
    CreateWalker(1, 0, 100);
    EXPECT_EQ(Track()->lastControlled, 0u);
}

} // namespace
