// TrnStitchTest: leaf boxes triangulated and stitched across chunk sides, their index arrays, and the mesh they make together.
#include "Engine/Map/Terrain/TrnStitch.h"
#include "TestUtil.h"
#include "TrnLodWorld.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace {

struct TrnStitchFixture : ::testing::Test {
    TrnLodWorld world;
    void TearDown () override { world.Destroy(); }
};

// Box map b split in a chunk's next state (its parents first).
void SplitPath (TrnChunk * chunk, unsigned b) {
    if (b)
        SplitPath(chunk, (b - 1) >> 2);
    if (!IsBoxSplit(&chunk->boxNext, b))
        TrnChunkBoxSplit(&chunk->boxNext, b);
}

} // namespace

TEST(TrnTriMap, SplitsMakeTheMissingParentAndCountBorderChildren) {
    TrnChainAllocator allocator;
    TrnChainAllocatorInit(&allocator);
    TrnChunkBox state;
    TrnChunkBoxInit(&state);
    TrnChunkBoxReset(&state, &allocator);

    // Box 0's tree: roots 0 and 1.
    TrnTriMap tri = TrnTriMapOf(&state, 0);
    EXPECT_EQ(4094u, tri.nodeCount);
    tri.data[0] |= 3;
    u32 first = 0, flagged = 0, created = 9;
    // Root 0's children 2 and 3 both have an edge on the border.
    EXPECT_EQ(2u, TrnTriMapSplit(&tri, 0, &first, &flagged, &created));
    EXPECT_EQ(2u, first);
    EXPECT_EQ(3u, flagged);
    EXPECT_EQ(0u, created);
    EXPECT_TRUE(tri.IsTriSplit(0));
    EXPECT_FALSE(tri.IsTriSplit(1));

    // Triangle 14 does not exist: its parent 6's parent 2 is split first.
    EXPECT_EQ(2u, TrnTriMapSplit(&tri, 14, &first, nullptr, &created));
    EXPECT_EQ(30u, first);
    EXPECT_EQ(1u, created);
    EXPECT_TRUE(tri.Exists(6));
    EXPECT_TRUE(tri.Exists(7));
    EXPECT_TRUE(tri.IsTriSplit(14));
    EXPECT_EQ(0u, TrnTriMapSplit(&tri, 3, nullptr, nullptr, nullptr));

    EXPECT_ASSERTION(TrnTriMapSplit(&tri, 0, nullptr, nullptr, nullptr), "!triMap.IsTriSplit(triIndex)");
    // Root 1 is not split: nothing below it exists to split first.
    EXPECT_ASSERTION(TrnTriMapSplit(&tri, 10, nullptr, nullptr, nullptr), "success");

    TrnChunkBoxFree(&state);
    TrnChainAllocatorFree(&allocator);
}

TEST_F(TrnStitchFixture, LoneBoxMakesTwoTriangles) {
    world.Create(1, 1);
    world.QueueAll();
    world.Decimate();
    EXPECT_EQ((std::vector<u16>{ 1, 2, 0, 3, 0, 2 }), world.Indices(0, 0));
    EXPECT_EQ(4u, world.At(0, 0)->m_indexBuffer.vertsUsed);
    EXPECT_EQ(&world.At(0, 0)->boxNext, world.At(0, 0)->meshBox);
    EXPECT_FALSE(world.At(0, 0)->flags & (CHUNK_FLAG_AWAITING_TRIANGULATION | CHUNK_FLAG_AWAITING_MODELING));
}

TEST_F(TrnStitchFixture, FullSplitEmitsEveryUnitBox) {
    world.Create(2, 1);
    TrnChunk * full = world.At(0, 0);
    TrnChunkBoxSetFull(&full->boxNext);
    full->flags |= CHUNK_FLAG_FULL_SPLIT;
    TrnChunk * high = world.At(1, 0);
    TrnChunkBoxSetFull(&high->boxNext);
    high->flags |= CHUNK_FLAG_FULL_SPLIT | CHUNK_FLAG_HIGH_DETAIL;
    world.QueueAll();
    world.Decimate();

    EXPECT_EQ(6144u, full->m_indexBuffer.count);
    EXPECT_EQ(1089u, full->m_indexBuffer.vertsUsed);
    std::set<u16> used(full->m_indexBuffer.indices, full->m_indexBuffer.indices + 6144);
    EXPECT_EQ(1089u, used.size());

    EXPECT_EQ(4096u, high->m_indexBuffer.count);
    EXPECT_EQ(nullptr, high->m_indexBuffer.indices);

    // Modelling twice without installing in between is a fault.
    full->flags |= CHUNK_FLAG_AWAITING_MODELING;
    EXPECT_ASSERTION(TrnChunkBuildIndices(full), "!m_indexBuffer.indices");
    full->flags &= ~CHUNK_FLAG_AWAITING_MODELING;
    EXPECT_ASSERTION(TrnChunkBuildIndices(full), "FlagTest(CHUNK_FLAG_AWAITING_MODELING)");
    EXPECT_ASSERTION(TrnChunkTriangulate(full, world.counts, &world.triQueue, &world.sendQueue),
                     "FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)");
}

TEST_F(TrnStitchFixture, CoarseChunkMeetsItsSplitRightNeighbour) {
    world.Create(2, 1);
    TrnChunkBoxSplit(&world.At(1, 0)->boxNext, 0);
    world.QueueAll();
    world.Decimate();
    // Vertex 7 is the middle of the left chunk's right side.
    EXPECT_EQ((std::vector<u16>{ 4, 0, 1, 4, 1, 2, 7, 4, 2, 7, 3, 4, 4, 3, 0 }), world.Indices(0, 0));
    EXPECT_EQ(8u, world.At(0, 0)->m_indexBuffer.vertsUsed);
    EXPECT_EQ(24u, world.At(1, 0)->m_indexBuffer.count);

    // The fine chunk becomes coarse again, and the one beside it follows.
    TrnChunk * right = world.At(1, 0);
    TrnChunkBoxCopy(&right->boxPrev, &right->boxNext);
    TrnChunkBoxReset(&right->boxNext, &world.allocator);
    world.QueueAll();
    world.Decimate();
    EXPECT_EQ((std::vector<u16>{ 1, 2, 0, 3, 0, 2 }), world.Indices(0, 0));
    EXPECT_EQ((std::vector<u16>{ 1, 2, 0, 3, 0, 2 }), world.Indices(1, 0));
}

TEST_F(TrnStitchFixture, OuterSidesRefineAgainstNothing) {
    world.Create(1, 1);
    SplitPath(world.At(0, 0), 5);
    world.QueueAll();
    world.Decimate();
    for (unsigned d = 0; d < DIRECTIONS; ++d)
        EXPECT_EQ(0u, world.At(0, 0)->splits[d].count) << d;
    EXPECT_EQ(0u, world.sendQueue.Count());
}

//============================================================================
// The mesh of a grid of chunks, whatever boxes the level of detail chose
//============================================================================
namespace {

struct GridTri {
    int x[3], y[3];   // global grid units
};

std::vector<GridTri> WorldTriangles (TrnLodWorld & world) {
    std::vector<GridTri> tris;
    for (unsigned cy = 0; cy < world.counts.y; ++cy) {
        for (unsigned cx = 0; cx < world.counts.x; ++cx) {
            const std::vector<u16> idx = world.Indices(cx, cy);
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                GridTri t;
                for (unsigned k = 0; k < 3; ++k) {
                    t.x[k] = (int)(32 * cx + s_vertCoord[idx[i + k]].x);
                    t.y[k] = (int)(32 * cy + s_vertCoord[idx[i + k]].y);
                }
                tris.push_back(t);
            }
        }
    }
    return tris;
}

// Every quarter of every cell (a cell cut by both diagonals) lies in exactly
// one triangle, and no triangle's edge passes through a vertex.
void ExpectConformingCover (TrnLodWorld & world, const char * what) {
    const std::vector<GridTri> tris = WorldTriangles(world);
    const int                  w = 32 * (int)world.counts.x, h = 32 * (int)world.counts.y;
    // Quarter samples at 4x resolution: never on a triangle's edge.
    std::vector<int> cover(4 * w * h);
    static const int s_quarter[4][2] = { { 2, 1 }, { 3, 2 }, { 2, 3 }, { 1, 2 } };
    std::vector<bool> vertex((w + 1) * (h + 1));
    for (const GridTri & t : tris) {
        for (unsigned k = 0; k < 3; ++k)
            vertex[t.y[k] * (w + 1) + t.x[k]] = true;
        const int x0 = std::min({ t.x[0], t.x[1], t.x[2] }), x1 = std::max({ t.x[0], t.x[1], t.x[2] });
        const int y0 = std::min({ t.y[0], t.y[1], t.y[2] }), y1 = std::max({ t.y[0], t.y[1], t.y[2] });
        for (int cy = y0; cy < y1; ++cy) {
            for (int cx = x0; cx < x1; ++cx) {
                for (unsigned q = 0; q < 4; ++q) {
                    const int px = 4 * cx + s_quarter[q][0], py = 4 * cy + s_quarter[q][1];
                    int       sign = 0;
                    bool      inside = true;
                    for (unsigned k = 0; k < 3 && inside; ++k) {
                        const int ax = 4 * t.x[k], ay = 4 * t.y[k];
                        const int bx = 4 * t.x[(k + 1) % 3], by = 4 * t.y[(k + 1) % 3];
                        const int cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
                        const int s     = cross > 0 ? 1 : -1;
                        if (!sign)
                            sign = s;
                        inside = s == sign;
                    }
                    if (inside)
                        ++cover[(cy * w + cx) * 4 + q];
                }
            }
        }
    }
    unsigned wrong = 0;
    for (int cy = 0; cy < h && wrong < 5; ++cy) {
        for (int cx = 0; cx < w && wrong < 5; ++cx) {
            for (unsigned q = 0; q < 4; ++q) {
                const int n = cover[(cy * w + cx) * 4 + q];
                if (n != 1) {
                    ADD_FAILURE() << what << ": cell (" << cx << ", " << cy << ") quarter " << q << " covered " << n;
                    ++wrong;
                }
            }
        }
    }
    for (const GridTri & t : tris) {
        for (unsigned k = 0; k < 3 && wrong < 10; ++k) {
            const int ax = t.x[k], ay = t.y[k], bx = t.x[(k + 1) % 3], by = t.y[(k + 1) % 3];
            const int n = std::max(abs(bx - ax), abs(by - ay));
            const int sx = (bx - ax) / n, sy = (by - ay) / n;
            for (int i = 1; i < n; ++i) {
                if (vertex[(ay + i * sy) * (w + 1) + ax + i * sx]) {
                    ADD_FAILURE() << what << ": vertex (" << ax + i * sx << ", " << ay + i * sy << ") inside edge ("
                                  << ax << ", " << ay << ")-(" << bx << ", " << by << ")";
                    ++wrong;
                    break;
                }
            }
        }
    }
}

} // namespace

TEST_F(TrnStitchFixture, AnyBoxMapsMakeOneConformingMesh) {
    world.Create(3, 3);
    std::mt19937 rng(1517);
    for (unsigned round = 0; round < 60; ++round) {
        // Rough ground of random error bytes and a camera somewhere over the
        // grid; the chunk under it is sometimes at full resolution.
        for (u8 & e : world.errors)
            e = (u8)(rng() % 60);
        const Vec3 camera = { (float)(rng() % 9216), -(float)(rng() % 9216), -(float)(rng() % 4000) };
        TrnSetLodScale(nullptr, 0.5f + (float)(rng() % 40) * 0.1f);
        for (TrnChunk & c : world.chunks) {
            // Some chunks keep their boxes this round.
            if (round && rng() % 3 == 0)
                continue;
            c.flags &= ~CHUNK_FLAG_FULL_SPLIT;
            const bool under = camera.x >= c.origin.x && camera.x < c.origin.x + 3072.0f &&
                               camera.y <= c.origin.y && camera.y > c.origin.y - 3072.0f;
            if (under && rng() % 2)
                c.flags |= CHUNK_FLAG_FULL_SPLIT;
            TrnChunkPredecimate(&c, camera, &world.triQueue);
        }
        world.Decimate();
        char what[32];
        snprintf(what, sizeof(what), "round %u", round);
        ExpectConformingCover(world, what);
        if (HasFailure())
            break;
    }
    TrnSetLodScale(nullptr, 1.0f);
}
