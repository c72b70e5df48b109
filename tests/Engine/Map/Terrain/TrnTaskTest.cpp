// TrnTaskTest: the terrain's task scheduler: generations served kind by kind, costs against the allowance, installs per generation.
#include "TrnUpdateWorld.h"

#include "Engine/Map/Terrain/TrnBox.h"

#include <utility>

namespace {

//============================================================================
// The task manager alone
//============================================================================
TEST(TrnTaskManager, ServesAGenerationKindByKindBeforeTheNext) {
    TrnTaskMgr tasks;
    TrnTaskManagerInit(&tasks);
    // Three chunks of one batch (stamp 7) and one of the next (stamp 8), as
    // the update queues them.
    for (unsigned i = 0; i < 3; ++i) {
        TrnTaskAdd(&tasks, TASK_BUILD, 7, Coord2u{ i, 0 });
        TrnTaskAdd(&tasks, TASK_PREDECIMATE, 7, Coord2u{ i, 0 });
        TrnTaskAdd(&tasks, TASK_TEXTURE, 7, Coord2u{ i, 0 });
        TrnTaskAdd(&tasks, TASK_LIGHT, 7, Coord2u{ i, 0 });
    }
    TrnTaskAddDecimate(&tasks, 7);
    TrnTaskAdd(&tasks, TASK_BUILD, 8, Coord2u{ 3, 0 });
    TrnTaskAdd(&tasks, TASK_PREDECIMATE, 8, Coord2u{ 3, 0 });
    TrnTaskAdd(&tasks, TASK_TEXTURE, 8, Coord2u{ 3, 0 });
    TrnTaskAddDecimate(&tasks, 8);
    EXPECT_EQ(17u, tasks.total);

    std::vector<std::pair<unsigned, u32>> served;
    while (tasks.total) {
        const u32 stamp = TrnTaskCurrent(&tasks);
        served.push_back({ tasks.m_activeTask, stamp });
        TrnTaskDone(&tasks, tasks.m_activeTask);
    }
    const std::vector<std::pair<unsigned, u32>> expected = {
        { 0, 7 }, { 0, 7 }, { 0, 7 }, { 1, 7 }, { 1, 7 }, { 1, 7 }, { 2, 7 }, { 3, 7 }, { 3, 7 },
        { 3, 7 }, { 4, 7 }, { 4, 7 }, { 4, 7 }, { 0, 8 }, { 1, 8 }, { 2, 8 }, { 4, 8 },
    };
    EXPECT_EQ(expected, served);
    EXPECT_EQ(0u, TrnTaskCurrent(&tasks));
    EXPECT_EQ((u32)TASK_NONE, tasks.m_activeTask);
    TrnTaskManagerFree(&tasks);
}

TEST(TrnTaskManager, RemovingTheActiveKindsChunkStepsOn) {
    TrnTaskMgr tasks;
    TrnTaskManagerInit(&tasks);
    TrnTaskAdd(&tasks, TASK_BUILD, 2, Coord2u{ 1, 1 });
    TrnTaskAdd(&tasks, TASK_BUILD, 2, Coord2u{ 1, 1 });
    TrnTaskAdd(&tasks, TASK_BUILD, 2, Coord2u{ 2, 1 });
    TrnTaskAdd(&tasks, TASK_LIGHT, 2, Coord2u{ 2, 1 });
    EXPECT_EQ(2u, TrnTaskCurrent(&tasks));
    EXPECT_EQ((u32)TASK_BUILD, tasks.m_activeTask);
    TrnTaskRemoveChunk(&tasks, TASK_BUILD, Coord2u{ 1, 1 });
    EXPECT_EQ(2u, tasks.total);
    EXPECT_EQ(2u, TrnTaskHead(&tasks, TASK_BUILD)->x);
    TrnTaskRemoveChunk(&tasks, TASK_BUILD, Coord2u{ 2, 1 });
    EXPECT_EQ((u32)TASK_LIGHT, tasks.m_activeTask);
    EXPECT_EQ(nullptr, tasks.queues[TASK_BUILD].tail);
    // The emptied queue takes new tasks at its head again.
    TrnTaskAdd(&tasks, TASK_BUILD, 3, Coord2u{ 0, 0 });
    EXPECT_EQ(3u, tasks.queues[TASK_BUILD].headStamp);
    TrnTaskManagerFree(&tasks);
}

//============================================================================
// Processing on a terrain
//============================================================================
class TrnTaskTest : public TrnUpdateWorld {};


TEST_F(TrnTaskTest, AGenerationIsInstalledWhenTheNextOneStarts) {
    Make(4, 1, 3);
    m_terrain->update.generation = 7;
    TrnUpdateQueueRect(m_terrain, Rect2u{ 0, 0, 3, 1 }, 0);
    m_terrain->update.generation = 8;
    TrnUpdateQueueRect(m_terrain, Rect2u{ 3, 0, 4, 1 }, 0);

    bool sawEight = false;
    while (m_terrain->taskMgr.total) {
        TrnUpdateProcess(m_terrain, 1);
        const bool first = ChunkAt(0, 0)->model && ChunkAt(1, 0)->model && ChunkAt(2, 0)->model;
        if (!m_terrain->taskMgr.total)
            break;
        if (m_terrain->taskMgr.stamp == 7) {
            ASSERT_FALSE(ChunkAt(0, 0)->model || ChunkAt(1, 0)->model || ChunkAt(2, 0)->model);
        }
        else {
            ASSERT_EQ(8u, m_terrain->taskMgr.stamp);
            sawEight = true;
            EXPECT_TRUE(first);
            EXPECT_FALSE(ChunkAt(3, 0)->model);
        }
    }
    EXPECT_TRUE(sawEight);
    // The call that ran the last task installed the rest and started over.
    EXPECT_TRUE(ChunkAt(3, 0)->model);
    EXPECT_EQ(0u, m_terrain->update.generation);
    EXPECT_EQ(0u, m_terrain->update.installList.Count());
}

TEST_F(TrnTaskTest, ARefreshWaitsForTheNewestGeneration) {
    Make(4, 1, 3);
    m_terrain->update.builtRect = Rect2u{ 0, 0, 4, 1 };
    TrnUpdateQueueRect(m_terrain, m_terrain->update.builtRect, 0);
    RunAll();
    // Older work still queued when the camera asked for a refresh: the
    // levels change only once it is done, or a chunk re-stitched by the
    // older work would meet a neighbour whose new level is not built yet.
    for (u32 stamp = 1; stamp <= 3; ++stamp)
        TrnTaskAdd(&m_terrain->taskMgr, TASK_LIGHT, stamp, Coord2u{ stamp, 0 });
    m_terrain->update.generation = 3;
    m_terrain->update.flags |= TRN_UPDATE_REFRESH;
    // Each call runs one Light task and starts the next stamp.
    for (u32 stamp = 1; stamp <= 3; ++stamp) {
        SCOPED_TRACE(stamp);
        TrnUpdateProcess(m_terrain, 1);
        EXPECT_EQ(stamp < 3, (m_terrain->update.flags & TRN_UPDATE_REFRESH) != 0);
        EXPECT_EQ(stamp < 3 ? 0u : 4u, Queued(TASK_PREDECIMATE));
    }
    RunAll();
}

TEST_F(TrnTaskTest, TasksRunOnlyWhenTheAllowanceCoversTheirCost) {
    Make(2, 1, 3);
    struct Case {
        unsigned kind;
        bool     highDetail;
        i64      wait;      // an allowance the task waits at
        i64      run;       // the least it runs with
    };
    const Case cases[] = {
        { TASK_PREDECIMATE, false, 44, 45 },
        { TASK_LIGHT, false, 999, 1000 },
        { TASK_BUILD, false, 119, 120 },
        { TASK_BUILD, true, 999, 1000 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.highDetail ? " high detail" : ""));
        TrnChunk * chunk = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 1, 0 });
        chunk->flags     = c.highDetail ? CHUNK_FLAG_HIGH_DETAIL : 0;
        TrnTaskAdd(&m_terrain->taskMgr, c.kind, 1, Coord2u{ 1, 0 });
        TrnTaskCurrent(&m_terrain->taskMgr);
        i64 allowance = c.wait;
        EXPECT_FALSE(TrnUpdateDispatch(m_terrain, &allowance));
        EXPECT_EQ(c.wait, allowance);
        EXPECT_EQ(1u, m_terrain->taskMgr.total);
        allowance = c.run;
        EXPECT_TRUE(TrnUpdateDispatch(m_terrain, &allowance));
        EXPECT_EQ(0, allowance);
        RunAll();
        TrnUpdateRemoveRect(m_terrain, Rect2u{ 0, 0, 2, 1 });
    }
}

TEST_F(TrnTaskTest, TheBudgetValueGivesAThousandUnitsAPoint) {
    Make(1, 1, 3);
    struct Case {
        int      budget;    // -1: never set
        unsigned lightsRun; // of six queued
    };
    const Case cases[] = { { -1, 3 }, { 0, 3 }, { 1, 5 }, { 2, 6 } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.budget);
        if (c.budget >= 0)
            TrnSetBudget(m_terrain, (unsigned)c.budget);
        for (unsigned i = 0; i < 6; ++i)
            TrnTaskAdd(&m_terrain->taskMgr, TASK_LIGHT, 1, Coord2u{ 0, 0 });
        TrnUpdateProcess(m_terrain, 0);
        EXPECT_EQ(6u - c.lightsRun, m_terrain->taskMgr.total);
        EXPECT_EQ(1000 * (i64)c.lightsRun, m_terrain->update.lastCharged);
        RunAll();
    }
    EXPECT_EQ(5000000, m_terrain->update.lastAllowance);
}

TEST_F(TrnTaskTest, TriangulationCostFollowsTheLeafCount) {
    Make(2, 1, 3);
    TrnUpdateQueueRect(m_terrain, Rect2u{ 0, 0, 2, 1 }, 0);
    RunAll();
    struct Case {
        unsigned splits;    // boxes split in order; 341 is every one
        u32      leaves;
        i64      cost;
    };
    const Case cases[] = { { 0, 1, 201 }, { 1, 4, 205 }, { 166, 499, 898 }, { 341, 1024, 1000 } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.leaves);
        TrnChunk * chunk = ChunkAt(0, 0);
        TrnChunkBoxReset(&chunk->boxNext, &m_terrain->chunkMgr.chains);
        for (unsigned b = 0; b < c.splits; ++b)
            TrnChunkBoxSplit(&chunk->boxNext, b);
        ASSERT_EQ(c.leaves, chunk->boxNext.m_leafCount);
        chunk->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
        *m_terrain->update.triList.PushSlot() = TrnChunkCoord{ 0, 0 };
        TrnTaskAddDecimate(&m_terrain->taskMgr, 1);
        TrnTaskCurrent(&m_terrain->taskMgr);
        i64 allowance = c.cost - 1;
        EXPECT_FALSE(TrnUpdateDispatch(m_terrain, &allowance));
        EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION));
        allowance = c.cost;
        EXPECT_TRUE(TrnUpdateDispatch(m_terrain, &allowance));
        EXPECT_EQ(0, allowance);
        EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION));
        RunAll();
    }
}

TEST_F(TrnTaskTest, AFlushReadiesTheChunkWhileUpdatingIsOff) {
    Make(3, 3, 3);
    TrnSetUpdateEnabled(m_terrain, false);
    m_terrain->update.boost = 3;
    ++m_terrain->update.generation;
    TrnUpdateQueueRect(m_terrain, Rect2u{ 0, 0, 3, 3 }, 0);
    TrnUpdate(m_terrain, Over(1, 1), Over(1, 1), 1);
    // Updating is off: the frame runs nothing.
    EXPECT_TRUE(ChunkAt(1, 1)->FlagTest(CHUNK_FLAG_ALL_EDGES));
    EXPECT_FALSE(ChunkIsBuilt(ChunkAt(1, 1)));
    m_terrain->update.boost = 3;
    TrnUpdateFlushChunk(m_terrain, Coord2u{ 1, 1 }, 3);
    EXPECT_TRUE(ChunkIsBuilt(ChunkAt(1, 1)));
    EXPECT_FALSE(ChunkAt(1, 1)->FlagTest(CHUNK_FLAG_ALL_EDGES));
    EXPECT_TRUE(m_terrain->update.flags & TRN_UPDATE_DISABLED);
    // A chunk off the grid or without an object asks for nothing.
    TrnUpdateFlushChunk(m_terrain, Coord2u{ 7, 0 }, 3);
    TrnSetUpdateEnabled(m_terrain, true);
    RunAll();
    EXPECT_TRUE(ChunkAt(2, 2)->model);
}

TEST_F(TrnTaskTest, AFlushDuringAJumpRunsOnceWithTheJumpsBudget) {
    Make(3, 3, 3);
    TrnUpdate(m_terrain, Over(1, 1), Over(1, 1), 0);
    ASSERT_EQ(TRN_BOOST_JUMP, m_terrain->update.boost);
    TrnUpdateFlushChunk(m_terrain, Coord2u{ 0, 0 }, 3);
    EXPECT_EQ(5000000, m_terrain->update.lastAllowance);
    EXPECT_EQ(0u, m_terrain->taskMgr.total);
}

} // namespace
