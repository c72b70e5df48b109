// TrnUpdateTest: the terrain following the camera: half cells, the boost, the built rectangle, leaving chunks, requeues, and a fly-through.
#include "TrnUpdateWorld.h"

#include "Engine/Map/Terrain/TrnMap.h"
#include "TestUtil.h"

#include <map>
#include <utility>

namespace {

class TrnUpdateTest : public TrnUpdateWorld {
protected:
    bool SameRect (const Rect2u & a, const Rect2u & b) {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    }
};

TEST_F(TrnUpdateTest, MovesWithinAHalfCellOnlyMoveTheCamera) {
    Make(8, 8, 3);
    const Vec3 start = Over(3, 3);
    TrnUpdate(m_terrain, start, start, 0);
    const u32    generation = m_terrain->update.generation;
    const Rect2u rect       = m_terrain->update.builtRect;
    const unsigned queued   = m_terrain->taskMgr.total;
    m_terrain->update.flags &= ~TRN_UPDATE_REFRESH;

    struct Case {
        float dx, dy;
        bool  newHalf, newChunk;
    };
    // From (700, 700) into chunk (3, 3): half cells are 1,536 wide.
    const Case cases[] = {
        { 500.0f, -300.0f, false, false },
        { 900.0f, 0.0f, true, false },       // x 1,600: the chunk's east half
        { 0.0f, -900.0f, true, false },      // y 1,600 south
        { 2500.0f, 0.0f, true, true },       // x 3,200: the next chunk
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        const Vec3 camera = { start.x + c.dx, start.y + c.dy, start.z };
        TrnUpdate(m_terrain, start, start, 0);
        m_terrain->update.flags &= ~TRN_UPDATE_REFRESH;
        const u32 before = m_terrain->update.generation;
        TrnUpdate(m_terrain, camera, camera, 0);
        EXPECT_EQ(camera.x, m_terrain->update.camera.x);
        EXPECT_EQ(camera.y, m_terrain->update.camera.y);
        EXPECT_EQ(before + (c.newHalf ? 1 : 0), m_terrain->update.generation);
        EXPECT_EQ(c.newHalf, (m_terrain->update.flags & TRN_UPDATE_REFRESH) != 0);
        EXPECT_EQ(!c.newChunk, SameRect(rect, m_terrain->update.builtRect));
    }
    EXPECT_LT(generation, m_terrain->update.generation);
    EXPECT_LT(queued, m_terrain->taskMgr.total);
}

TEST_F(TrnUpdateTest, AJumpBoostsOneFrameAndTheFirstUpdateIsAJump) {
    Make(4, 4, 3);
    // The first frame builds everything at once.
    TrnUpdate(m_terrain, Over(1, 1), Over(1, 1), 1);
    EXPECT_EQ(5000000, m_terrain->update.lastAllowance);
    EXPECT_EQ(0u, m_terrain->taskMgr.total);
    EXPECT_EQ(TRN_BOOST_IDLE, m_terrain->update.boost);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            EXPECT_TRUE(ChunkAt(x, y)->model) << x << ", " << y;

    struct Case {
        float    dx;
        unsigned process;
        u32      boost;         // after the camera's move
        i64      allowance;     // of this frame's processing, 0 without
    };
    const Case cases[] = {
        { 0.0f, 1, TRN_BOOST_IDLE, 0 },
        { 2000.0f, 1, TRN_BOOST_JUMP, 5000000 },
        { 100.0f, 1, TRN_BOOST_IDLE, 3000 },
        { -2000.0f, 0, TRN_BOOST_JUMP, 0 },
        // A frame that did not process keeps its boost for the next.
        { 100.0f, 1, TRN_BOOST_JUMP, 5000000 },
    };
    float x = Over(1, 1).x;
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " process " << c.process);
        x += c.dx;
        const Vec3 camera = { x, Over(1, 1).y, -2500.0f };
        // Work of a new half cell shows the frame's allowance.
        m_terrain->update.lastAllowance = 0;
        if (c.allowance)
            TrnTaskAdd(&m_terrain->taskMgr, TASK_LIGHT, m_terrain->update.generation, Coord2u{ 0, 0 });
        const u32 before = m_terrain->update.boost;
        (void)before;
        TrnUpdate(m_terrain, camera, camera, c.process);
        if (c.process)
            EXPECT_EQ(TRN_BOOST_IDLE, m_terrain->update.boost);
        else
            EXPECT_EQ(c.boost, m_terrain->update.boost);
        EXPECT_EQ(c.allowance, m_terrain->update.lastAllowance);
        RunAll();
    }
}

TEST_F(TrnUpdateTest, TheBuiltRectangleFollowsRadiusAndDetail) {
    Make(16, 16, 8);
    struct Case {
        unsigned detail;
        float    cx, cy;
        Rect2u   rect;
    };
    const Case cases[] = {
        { 1, 0, 0, { 0, 0, 9, 9 } },
        { 2, 0, 0, { 0, 0, 13, 13 } },
        { 1, 7, 9, { 0, 1, 16, 16 } },
        { 2, 7, 9, { 0, 0, 16, 16 } },
        { 1, 15, 0, { 7, 0, 16, 9 } },
        // Off the map the rectangle is clamped to it, empty once the camera is far.
        { 1, -3, 2, { 0, 0, 6, 11 } },
        { 1, -40, -40, { 0, 0, 0, 0 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "detail " << c.detail << " at " << c.cx << ", " << c.cy);
        TrnSetDetailLevel(c.detail);
        // From off the map, so that every case moves the camera's chunk.
        TrnUpdate(m_terrain, Over(-100, -100), Over(-100, -100), 0);
        TrnUpdate(m_terrain, Over(c.cx, c.cy), Over(c.cx, c.cy), 0);
        const Rect2u & r = m_terrain->update.builtRect;
        EXPECT_TRUE(SameRect(c.rect, r)) << r.x0 << " " << r.y0 << " " << r.x1 << " " << r.y1;
        // Only the chunks of the rectangle have objects.
        unsigned objects = 0;
        for (unsigned y = 0; y < 16; ++y)
            for (unsigned x = 0; x < 16; ++x)
                objects += ChunkAt(x, y) != nullptr;
        EXPECT_EQ((r.x1 - r.x0) * (r.y1 - r.y0), objects);
    }
}

TEST_F(TrnUpdateTest, AChunkLeavingBetweenBuildPhasesIsRebuiltFromScratch) {
    Make(8, 8, 3);
    TrnUpdate(m_terrain, Over(3, 3), Over(3, 3), 0);
    ASSERT_TRUE(SameRect(Rect2u{ 0, 0, 7, 7 }, m_terrain->update.builtRect));
    // The first Build task, chunk (0, 0), stops between its phases.
    TrnTaskCurrent(&m_terrain->taskMgr);
    i64 allowance = 120;
    ASSERT_TRUE(TrnUpdateDispatch(m_terrain, &allowance));
    ASSERT_TRUE(ChunkAt(0, 0)->FlagTest(CHUNK_FLAG_GEOSET_PENDING));
    ASSERT_EQ(1u, TrnTaskHead(&m_terrain->taskMgr, TASK_BUILD)->phase);

    TrnUpdate(m_terrain, Over(5, 3), Over(5, 3), 0);
    EXPECT_TRUE(SameRect(Rect2u{ 2, 0, 8, 7 }, m_terrain->update.builtRect));
    EXPECT_EQ(nullptr, ChunkAt(0, 0));
    for (unsigned kind = 0; kind < TASKS; ++kind)
        for (TrnTask * t = TrnTaskHead(&m_terrain->taskMgr, kind); t; t = t->next)
            EXPECT_TRUE(kind == TASK_DECIMATE || t->x >= 2) << "kind " << kind << " chunk " << t->x << ", " << t->y;
    EXPECT_EQ(0u, TrnTaskHead(&m_terrain->taskMgr, TASK_BUILD)->phase);

    TrnUpdate(m_terrain, Over(3, 3), Over(3, 3), 0);
    TrnChunk * back = ChunkAt(0, 0);
    ASSERT_NE(nullptr, back);
    EXPECT_FALSE(ChunkIsBuilt(back));
    EXPECT_TRUE(back->FlagTest(CHUNK_FLAG_BUILD_QUEUED));
    RunAll();
    for (unsigned y = 0; y < 7; ++y)
        for (unsigned x = 0; x < 7; ++x)
            EXPECT_TRUE(ChunkAt(x, y)->model) << x << ", " << y;
    std::string what;
    EXPECT_TRUE(TrnMeshConforms(m_terrain, m_terrain->update.builtRect, &what)) << what;
}

TEST_F(TrnUpdateTest, RequeueingQueuesLightAndTextureOfEveryBuiltChunk) {
    Make(3, 3, 3);
    TrnUpdate(m_terrain, Over(1, 1), Over(1, 1), 1);
    ASSERT_EQ(0u, m_terrain->taskMgr.total);
    struct Case {
        unsigned options;
        unsigned light, texture, build, decimate;
    };
    // The default quality makes the chunks near the camera high detail.
    unsigned high = 0;
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 3; ++x)
            high += ChunkAt(x, y)->FlagTest(CHUNK_FLAG_HIGH_DETAIL);
    ASSERT_GT(high, 0u);
    const Case cases[] = {
        { TRN_QUEUE_LIGHT, 9, 9, 0, 0 },
        { TRN_QUEUE_HEIGHTS, 0, 9, high, 1 },
        { TRN_QUEUE_HEIGHTS | TRN_QUEUE_LIGHT, 9, 9, high, 1 },
        { 0, 0, 9, 0, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.options);
        const u32 generation = m_terrain->update.generation;
        TrnUpdateRequeueRect(m_terrain, m_terrain->update.builtRect, c.options);
        EXPECT_EQ(generation + 1, m_terrain->update.generation);
        EXPECT_EQ(c.light, Queued(TASK_LIGHT));
        EXPECT_EQ(c.texture, Queued(TASK_TEXTURE));
        EXPECT_EQ(c.build, Queued(TASK_BUILD));
        EXPECT_EQ(c.decimate, Queued(TASK_DECIMATE));
        RunAll();
    }
}

TEST_F(TrnUpdateTest, WithUpdatingDisabledTheRectangleStillMoves) {
    Make(8, 8, 3);
    TrnSetUpdateEnabled(m_terrain, false);
    TrnUpdate(m_terrain, Over(3, 3), Over(3, 3), 1);
    EXPECT_TRUE(SameRect(Rect2u{ 0, 0, 7, 7 }, m_terrain->update.builtRect));
    EXPECT_EQ(49u, Queued(TASK_BUILD));
    EXPECT_FALSE(ChunkIsBuilt(ChunkAt(3, 3)));
    TrnUpdate(m_terrain, Over(4, 3), Over(4, 3), 1);
    EXPECT_TRUE(SameRect(Rect2u{ 1, 0, 8, 7 }, m_terrain->update.builtRect));
    EXPECT_EQ(49u, Queued(TASK_BUILD));
    TrnSetUpdateEnabled(m_terrain, true);
    TrnUpdate(m_terrain, Over(4, 3), Over(4, 3), 1);
    EXPECT_EQ(3000, m_terrain->update.lastAllowance);
    EXPECT_GT(m_terrain->update.lastCharged, 2000);
    RunAll();
    EXPECT_TRUE(ChunkAt(1, 0)->model);
}

TEST_F(TrnUpdateTest, ANonFiniteCameraKeepsTheLastOneAndIsLoggedOnce) {
    Make(4, 4, 3);
    CTestLogCapture log;
    const Vec3      good = Over(1, 1);
    TrnUpdate(m_terrain, good, good, 1);
    const Rect2u rect = m_terrain->update.builtRect;
    const float  inf  = INFINITY;
    const Vec3   bad[] = { { NAN, good.y, good.z }, { good.x, -inf, good.z }, { good.x, good.y, NAN }, { inf, inf, inf } };
    for (const Vec3 & b : bad) {
        TrnUpdate(m_terrain, b, b, 1);
        EXPECT_EQ(good.x, m_terrain->update.camera.x);
        EXPECT_EQ(good.y, m_terrain->update.camera.y);
        EXPECT_TRUE(SameRect(rect, m_terrain->update.builtRect));
    }
    EXPECT_EQ(1, log.Count(L"camera position is not a finite point"));
    // Far finite positions are clamped, not wrapped.
    const Vec3 distant = { 3.0e30f, -3.0e30f, 0.0f };
    TrnUpdate(m_terrain, distant, distant, 1);
    EXPECT_TRUE(SameRect(Rect2u{ 4, 4, 4, 4 }, m_terrain->update.builtRect));
}

TEST_F(TrnUpdateTest, RenderModelsFollowTheMapsVisibility) {
    Make(4, 4, 3);
    TrnUpdate(m_terrain, Over(1, 1), Over(1, 1), 1);
    TArray<HGrModel> models;
    TrnGetRenderModels(m_terrain, 0, &models);
    EXPECT_EQ(16u, models.Count());
    // Hide chunk (2, 1): row 1 - 1 + 12, bit 2 - 1 + 12 of the chunk grid.
    const u32 * end;
    u32 *       grid = (u32 *)MapVisGetLevelGrid(0, 4, &end);
    grid[12] &= ~(1u << 13);
    models.SetCount(0);
    TrnGetRenderModels(m_terrain, 0, &models);
    EXPECT_EQ(15u, models.Count());
    for (unsigned i = 0; i < models.Count(); ++i)
        EXPECT_NE(ChunkAt(2, 1)->model, models[i]);
    // The reflection reads its own grid.
    models.SetCount(0);
    TrnGetRenderModels(m_terrain, 1, &models);
    EXPECT_EQ(16u, models.Count());
    MapVisMarkAllVisible();
}

//============================================================================
// A flight over a generated map at the default budget
//============================================================================
// The most frames a chunk of the built rectangle waits for its first model.
#define FLY_FRAME_BOUND 120

// What a chunk draws: its geoset's object, vertices and indices.
struct DrawnGeometry {
    const CGrGeoset * object = nullptr;
    std::vector<u8>   vertices;
    std::vector<u16>  indices;
    u32               usedVertices = 0;
};

DrawnGeometry Drawn (const TrnChunk * chunk) {
    DrawnGeometry out;
    if (!chunk->geoset)
        return out;
    const CGrGeoset *     geo  = IGrGeosetFromHandle(chunk->geoset);
    const CGrGeosetData * data = geo->data;
    out.object                 = geo;
    out.vertices.assign(data->vertices.Data(), data->vertices.Data() + data->vertices.Count());
    out.indices.assign(data->indices.Data(), data->indices.Data() + data->indices.Count());
    out.usedVertices = data->usedVertexCount;
    return out;
}

TEST_F(TrnUpdateTest, AQualityChangeKeepsEveryChunksGeometryAndDrawsTheSame) {
    Make(7, 7, 3, true);
    TrnUpdate(m_terrain, Over(3, 3), Over(3, 3), 1);
    RunAll();
    const Rect2u rect = m_terrain->update.builtRect;
    std::map<std::pair<unsigned, unsigned>, DrawnGeometry> before;
    unsigned high = 0;
    for (unsigned y = rect.y0; y < rect.y1; ++y)
        for (unsigned x = rect.x0; x < rect.x1; ++x) {
            ASSERT_NE(nullptr, ChunkAt(x, y)->model);
            before[{ x, y }] = Drawn(ChunkAt(x, y));
            high += ChunkAt(x, y)->FlagTest(CHUNK_FLAG_MODEL_HIGH_DETAIL);
        }
    ASSERT_GT(high, 0u);
    ASSERT_LT(high, (unsigned)before.size());

    // Quality 3 draws every chunk at the same level as 2: each is rebuilt
    // and retextured from the same heights, and keeps what it drew.
    TrnPrefSet(TRN_PREF_TEX_QUALITY, 3);
    TrnApplyPrefs(m_terrain);
    RunAll();
    TrnPrefSet(TRN_PREF_TEX_QUALITY, 2);
    for (const auto & [at, was] : before) {
        const TrnChunk * chunk = ChunkAt(at.first, at.second);
        const DrawnGeometry now = Drawn(chunk);
        EXPECT_EQ(was.object, now.object) << "chunk " << at.first << ", " << at.second;
        EXPECT_TRUE(was.vertices == now.vertices) << "chunk " << at.first << ", " << at.second;
        EXPECT_TRUE(was.indices == now.indices) << "chunk " << at.first << ", " << at.second;
        EXPECT_EQ(was.usedVertices, now.usedVertices);
        EXPECT_EQ(nullptr, chunk->pendingGeoset);
        EXPECT_FALSE(chunk->geosetKept);
    }
    std::string what;
    EXPECT_TRUE(TrnMeshConforms(m_terrain, rect, &what)) << what;
}

TEST_F(TrnUpdateTest, ARebuildAfterTheHeightsChangedTakesTheNewHeights) {
    Make(7, 7, 3, true);
    TrnUpdate(m_terrain, Over(3, 3), Over(3, 3), 1);
    RunAll();
    // A vertex inside a distant chunk and one inside the camera's chunk,
    // raised far above anything near them; the whole rectangle rebuilt as
    // one generation with its heights marked changed.
    const unsigned spots[2][2] = { { 32 * 1 + 9, 32 * 5 + 14 }, { 32 * 3 + 17, 32 * 3 + 6 } };
    for (const auto & spot : spots)
        TrnMapSetHeight(&m_terrain->mapMgr, spot[0], spot[1], -7777.0f);
    ++m_terrain->update.generation;
    TrnUpdateQueueRect(m_terrain, m_terrain->update.builtRect, TRN_QUEUE_HEIGHTS);
    RunAll();
    for (const auto & spot : spots) {
        const TrnChunk * chunk = ChunkAt(spot[0] / 32, spot[1] / 32);
        ASSERT_NE(nullptr, chunk->geoset);
        const CGrGeosetData * data = IGrGeosetFromHandle(chunk->geoset)->data;
        const float           x    = m_terrain->mapRect.x0 + 96.0f * (float)spot[0];
        const float           y    = m_terrain->mapRect.y1 - 96.0f * (float)spot[1];
        unsigned              found = 0;
        for (u32 i = 0; i < data->vertexCount; ++i) {
            const float * p = (const float *)(data->vertices.Data() + (size_t)i * data->vertexSize);
            if (p[0] == x && p[1] == y)
                found += p[2] == -7777.0f ? 1 : 100;
        }
        EXPECT_GE(found, 1u) << "chunk " << spot[0] / 32 << ", " << spot[1] / 32;
        EXPECT_LT(found, 100u) << "chunk " << spot[0] / 32 << ", " << spot[1] / 32 << ": the old height is drawn";
    }
}

TEST_F(TrnUpdateTest, AFlightInstallsEveryChunkInBoundedFramesWithAConformingMesh) {
    Make(16, 16, 8, true);
    // Diagonally across and back along a row, 180 units a frame (about 10,800
    // a second at 60 frames).
    std::vector<Vec3> path;
    for (unsigned i = 0; i <= 240; ++i)
        path.push_back(Vec3{ 1000.0f + 60.0f * (float)i, m_terrain->mapRect.y1 - 1000.0f - 60.0f * (float)i, -2500.0f });
    for (unsigned i = 1; i <= 160; ++i)
        path.push_back(Vec3{ path[240].x - 60.0f * (float)i, path[240].y, -2500.0f });

    std::map<std::pair<unsigned, unsigned>, unsigned> entered;   // chunk -> frame it entered the rectangle
    unsigned longest = 0, installs = 0, checks = 0;
    u32      installed = m_terrain->update.installedStamp;
    for (unsigned frame = 0; frame < path.size(); ++frame) {
        TrnUpdate(m_terrain, path[frame], path[frame], 1);
        ASSERT_LE(m_terrain->update.lastCharged, m_terrain->update.lastAllowance) << "frame " << frame;
        // The default budget, the boost near a chunk waiting for high detail, or a jump's.
        const i64 allowance = m_terrain->update.lastAllowance;
        ASSERT_TRUE(allowance == 0 || allowance == 3000 || allowance == 10000 || allowance == 5000000)
            << "frame " << frame << " allowance " << allowance;

        const Rect2u & rect = m_terrain->update.builtRect;
        for (auto it = entered.begin(); it != entered.end();) {
            const auto [x, y] = it->first;
            it = (x < rect.x0 || x >= rect.x1 || y < rect.y0 || y >= rect.y1) ? entered.erase(it) : std::next(it);
        }
        for (unsigned y = rect.y0; y < rect.y1; ++y) {
            for (unsigned x = rect.x0; x < rect.x1; ++x) {
                auto       key   = std::make_pair(x, y);
                TrnChunk * chunk = ChunkAt(x, y);
                ASSERT_NE(nullptr, chunk);
                if (!entered.count(key))
                    entered[key] = frame;
                if (!chunk->model) {
                    const unsigned waited = frame - entered[key];
                    longest               = waited > longest ? waited : longest;
                    ASSERT_LE(waited, (unsigned)FLY_FRAME_BOUND) << "chunk " << x << ", " << y << " frame " << frame;
                }
            }
        }
        if (m_terrain->update.installedStamp != installed) {
            installed = m_terrain->update.installedStamp;
            ++installs;
            {
                ++checks;
                std::string what;
                ASSERT_TRUE(TrnMeshConforms(m_terrain, rect, &what)) << "frame " << frame << ": " << what;
            }
        }
    }
    RunAll();
    std::string what;
    EXPECT_TRUE(TrnMeshConforms(m_terrain, m_terrain->update.builtRect, &what)) << what;
    EXPECT_GE(installs, 8u);
    RecordProperty("LongestWaitFrames", (int)longest);
    printf("fly-through: %u installs, %u mesh checks, longest wait %u frames (bound %u)\n", installs, checks, longest,
           FLY_FRAME_BOUND);
}

} // namespace
