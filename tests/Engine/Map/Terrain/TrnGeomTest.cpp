// TrnGeomTest: chunk vertex buffers, normals, peaks, installation into render models and the border debug model.
#include "Engine/Map/Terrain/TrnGeom.h"

#include "../../Gr/GrTestBackend.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/TileGrid.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTexBlend.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

namespace {

const unsigned kCells = 256;                                            // 8 x 8 chunks
const TrnRect  kRect  = { -6144.0f, -21288.0f, 18432.0f, 3288.0f };    // top at 3288

// The terrain's grids alone.
class TrnGeomGridTest : public ::testing::Test {
protected:
    void SetUp () override {
        MapParams params = {};
        params.x0        = kRect.x0;
        params.y0        = kRect.y0;
        params.x1        = kRect.x1;
        params.y1        = kRect.y1;
        m_terrain        = TrnCreateFromStrip(params, 0);
        ASSERT_NE(m_terrain, nullptr);
        TrnGeoWorkInit(&m_work);
    }
    void TearDown () override {
        TrnGeoWorkFree(&m_work);
        TrnDestroy(m_terrain);
    }
    void SetHeight (unsigned x, unsigned y, float z) {
        TrnMapSetHeight(&m_terrain->mapMgr, x, y, z);
    }
    float HeightAt (unsigned x, unsigned y) {
        return TrnMapHeight(&m_terrain->mapMgr, x, y);
    }
    // Heights of a bumpy slope over the whole grid.
    void Bumpy () {
        for (unsigned y = 0; y <= kCells; ++y) {
            for (unsigned x = 0; x <= kCells; ++x)
                SetHeight(x, y, -100.0f - 3.0f * (float)x + 2.0f * (float)y + (float)((x * 7 + y * 13) % 11));
        }
    }
    u16 Peak (TrnChunk * chunk, unsigned b) {
        u16 id;
        memcpy(&id, chunk->m_peakField + 2 * b, sizeof(id));
        return id;
    }

    TrnTerrain * m_terrain = nullptr;
    TrnGeoWork   m_work;
};

// With graphics objects on the recording back-end.
class TrnGeomTest : public TrnGeomGridTest {
protected:
    void SetUp () override {
        m_context.Enter();
        // The graphics core's clock reads the context's.
        TimeContextSet(TIME_EPOCH_2001, 1);
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        TrnGeomGridTest::SetUp();
    }
    void TearDown () override {
        TrnGeomGridTest::TearDown();
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        m_context.Leave();
    }
    HGrGeoset LodGeoset (const Coord2u & coord) {
        TrnGeoBuildLodVertices(&m_work, m_terrain, coord);
        return GrGeosetCreate(TRN_TABLE_VERTS, TRN_FVF_LOD, m_work.lodVerts, 0, nullptr, 0);
    }
    HGrMaterial Material () {
        const u32   argb    = 0xFF808080;
        HGrTexture  texture = GrBuildSolidColorTexture(&argb);
        const i32   op      = 7;
        HGrMaterial mat     = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 0);
        HandleClose(texture);
        return mat;
    }
    unsigned Submodels (HGrModel model) {
        return IGrModelFromHandle(model)->m_submodel.Count();
    }
    // A fresh array of count indices as the modelling makes them.
    void GiveIndices (TrnChunk * chunk, u32 count) {
        chunk->m_indexBuffer.indices = (u16 *)MEM_ALLOC(count * sizeof(u16));
        for (u32 i = 0; i < count; ++i)
            chunk->m_indexBuffer.indices[i] = (u16)(i % 4);
        chunk->m_indexBuffer.count     = count;
        chunk->m_indexBuffer.vertsUsed = 4;
    }

    // The interactive context graphics objects are made on.
    struct Context {
        PropContext * prev = nullptr, * own = nullptr;
        void Enter () {
            prev = PropContextGet();
            own  = PropContextCreate(PROP_FLAG_INTERACTIVE);
            PropContextSet(own);
        }
        void Leave () {
            PropContextSet(prev);
            PropContextDestroy(own);
        }
    } m_context;
    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
};

} // namespace

TEST_F(TrnGeomGridTest, LodVerticesByBintreeIdWithTheChunksCoordinates) {
    Bumpy();
    TrnGeoBuildLodVertices(&m_work, m_terrain, Coord2u{ 1, 2 });
    // Vertex 4 is the chunk's centre, grid (16, 16).
    const TrnLodVertex & centre = m_work.lodVerts[4];
    EXPECT_EQ(kRect.x0 + 48.0f * 96.0f, centre.position.x);
    EXPECT_EQ(kRect.y1 - 80.0f * 96.0f, centre.position.y);
    EXPECT_EQ(HeightAt(48, 80), centre.position.z);
    EXPECT_EQ(0.5f, centre.u);
    EXPECT_EQ(0.5f, centre.v);
    // Every vertex from its grid position.
    unsigned wrong = 0;
    for (unsigned v = 0; v < TRN_TABLE_VERTS; ++v) {
        const TrnBoxCoord    g = s_vertCoord[v];
        const unsigned       X = 32 + g.x, Y = 64 + g.y;
        const TrnLodVertex & p = m_work.lodVerts[v];
        const float hR = HeightAt(X + 1, Y), hL = HeightAt(X - 1, Y), hU = HeightAt(X, Y - 1), hD = HeightAt(X, Y + 1);
        const bool  ok = fabsf(kRect.x0 + 96.0f * (float)X - p.position.x) < 0.01f &&
                        fabsf(kRect.y1 - 96.0f * (float)Y - p.position.y) < 0.01f && HeightAt(X, Y) == p.position.z &&
                        s_texCoord[g.x] == p.u && s_texCoord[g.y] == p.v && (hR - hL) / 96.0f == p.normal.x &&
                        (hU - hD) / 96.0f == p.normal.y && p.normal.z == -2.0f;
        wrong += ok ? 0 : 1;
    }
    EXPECT_EQ(0u, wrong);
    // The same chunk again is not refilled.
    m_work.lodVerts[4].position.z = 12345.0f;
    TrnGeoBuildLodVertices(&m_work, m_terrain, Coord2u{ 1, 2 });
    EXPECT_EQ(12345.0f, m_work.lodVerts[4].position.z);
    TrnGeoBuildLodVertices(&m_work, m_terrain, Coord2u{ 2, 2 });
    EXPECT_EQ(HeightAt(80, 80), m_work.lodVerts[4].position.z);
}

TEST_F(TrnGeomGridTest, NormalsAtTheGridsEdgesUseTheVertexItself) {
    Bumpy();
    struct {
        unsigned x, y;
    } cases[] = { { kCells, 5 }, { 0, 5 }, { 7, 0 }, { 7, kCells }, { kCells, kCells }, { 0, 0 } };
    for (auto & c : cases) {
        Vec3 n;
        TrnGeoVertexNormal(m_terrain, Coord2u{ c.x, c.y }, &n);
        const float h  = HeightAt(c.x, c.y);
        const float hR = c.x < kCells ? HeightAt(c.x + 1, c.y) : h, hL = c.x > 0 ? HeightAt(c.x - 1, c.y) : h;
        const float hU = c.y > 0 ? HeightAt(c.x, c.y - 1) : h, hD = c.y < kCells ? HeightAt(c.x, c.y + 1) : h;
        EXPECT_EQ((hR - hL) / 96.0f, n.x) << c.x << "," << c.y;
        EXPECT_EQ((hU - hD) / 96.0f, n.y) << c.x << "," << c.y;
        EXPECT_EQ(-2.0f, n.z);
    }
}

TEST_F(TrnGeomGridTest, HighDetailVerticesFourPerCell) {
    Bumpy();
    TrnGeoBuildHighVertices(&m_work, m_terrain, Coord2u{ 3, 0 });
    ASSERT_NE(nullptr, m_work.highVerts);
    // Cell (5, 7) of the chunk: its corners and their chunk coordinates.
    const TrnHighVertex * v = m_work.highVerts + 4 * (7 * 32 + 5);
    const unsigned        X = 96 + 5, Y = 7;
    const unsigned        corner[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
    for (unsigned k = 0; k < 4; ++k) {
        const unsigned gx = X + corner[k][0], gy = Y + corner[k][1];
        EXPECT_NEAR(kRect.x0 + 96.0f * (float)gx, v[k].position.x, 0.01f) << k;
        EXPECT_NEAR(kRect.y1 - 96.0f * (float)gy, v[k].position.y, 0.01f) << k;
        EXPECT_EQ(HeightAt(gx, gy), v[k].position.z) << k;
        EXPECT_EQ((float)(5 + corner[k][0]) / 32.0f, v[k].u) << k;
        EXPECT_EQ((float)(7 + corner[k][1]) / 32.0f, v[k].v) << k;
        Vec3 n;
        TrnGeoVertexNormal(m_terrain, Coord2u{ gx, gy }, &n);
        EXPECT_EQ(n.x, v[k].normal.x) << k;
        EXPECT_EQ(n.y, v[k].normal.y) << k;
        // One tile everywhere: the first layer samples its slot, the others the blank slot.
        const TrnTexAtlas & atlas = m_terrain->texturing.tileSet.atlas;
        EXPECT_GT(v[k].layers[0], atlas.slotU) << k;
        EXPECT_LT(v[k].layers[0], 2.0f * atlas.slotU) << k;
        for (unsigned l = 1; l < 3; ++l) {
            EXPECT_FLOAT_EQ(atlas.blankCentreU + (float)corner[k][0] * atlas.texelU, v[k].layers[2 * l]) << k;
            EXPECT_FLOAT_EQ(atlas.blankCentreV + (float)corner[k][1] * atlas.texelV, v[k].layers[2 * l + 1]) << k;
        }
    }
}

TEST_F(TrnGeomGridTest, FlatChunkNormalsAndPeaksTakeTheFirstVertex) {
    for (unsigned y = 0; y <= kCells; ++y)
        for (unsigned x = 0; x <= kCells; ++x)
            SetHeight(x, y, -100.0f);
    TrnChunk * chunk = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 1, 1 });
    TrnGeoBuildLodVertices(&m_work, m_terrain, Coord2u{ 1, 1 });
    unsigned tilted = 0;
    for (const TrnLodVertex & v : m_work.lodVerts)
        tilted += v.normal.x == 0.0f && v.normal.y == 0.0f && v.normal.z == -2.0f ? 0 : 1;
    EXPECT_EQ(0u, tilted);
    TrnChunkComputePeaks(m_terrain, Coord2u{ 1, 1 });
    for (unsigned b = 85; b < 341; ++b)
        ASSERT_EQ(s_vertLookup[s_boxOrigin[b].y * 33 + s_boxOrigin[b].x], Peak(chunk, b)) << b;
    for (unsigned b = 0; b < 85; ++b)
        ASSERT_EQ(Peak(chunk, 4 * b + 1), Peak(chunk, b)) << b;
    const TrnHeightRange range = m_terrain->mapMgr.ranges[1 * 8 + 1];
    EXPECT_EQ(-100.0f, range.min);
    EXPECT_EQ(-100.0f, range.max);
}

TEST_F(TrnGeomGridTest, PeaksFindTheLowestVertexOfEachBox) {
    for (unsigned y = 0; y <= kCells; ++y)
        for (unsigned x = 0; x <= kCells; ++x)
            SetHeight(x, y, 0.0f);
    // Heights grow downward: the peak is the least z. Two equal peaks in
    // box 4 (the bottom-right quarter): the first child in order wins.
    SetHeight(32 + 20, 18, -500.0f);    // chunk (1, 0), local (20, 18): box 4's first child, box 21
    SetHeight(32 + 30, 30, -500.0f);    // local (30, 30): box 24
    SetHeight(32 + 3, 3, -200.0f);      // local (3, 3): box 1
    SetHeight(32 + 9, 1, 40.0f);
    TrnChunk * chunk = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 1, 0 });
    TrnChunkComputePeaks(m_terrain, Coord2u{ 1, 0 });
    EXPECT_EQ(s_vertLookup[18 * 33 + 20], Peak(chunk, 0));
    EXPECT_EQ(s_vertLookup[18 * 33 + 20], Peak(chunk, 4));
    EXPECT_EQ(s_vertLookup[3 * 33 + 3], Peak(chunk, 1));
    const TrnHeightRange range = m_terrain->mapMgr.ranges[1];
    EXPECT_EQ(-500.0f, range.min);
    EXPECT_EQ(40.0f, range.max);
}

TEST_F(TrnGeomTest, InstallBuildsTheModelAndHandsItTheIndices) {
    TrnChunk * chunk = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 0, 0 });
    HGrGeoset   geoset = LodGeoset(Coord2u{ 0, 0 });
    HGrMaterial mat    = Material();
    TrnChunkSetGeoset(chunk, geoset);
    TrnChunkSetMaterial(chunk, mat);
    HandleClose(geoset);
    HandleClose(mat);
    GiveIndices(chunk, 15);
    TrnChunkInstall(chunk, m_terrain);
    ASSERT_NE(nullptr, chunk->model);
    EXPECT_EQ(1u, Submodels(chunk->model));
    EXPECT_EQ(nullptr, chunk->pendingGeoset);
    EXPECT_EQ(nullptr, chunk->m_indexBuffer.indices);
    EXPECT_EQ(5u, chunk->triangleCount);
    EXPECT_EQ(15u, IGrGeosetGetIndexCount(IGrGeosetFromHandle(chunk->geoset)));
    EXPECT_FALSE(chunk->flags & CHUNK_FLAG_MODEL_HIGH_DETAIL);

    // New indices only: the installed geoset takes them.
    GiveIndices(chunk, 6);
    chunk->flags |= CHUNK_FLAG_AWAITING_INSTALL | CHUNK_FLAG_HIGH_DETAIL_PENDING;
    TrnChunkInstall(chunk, m_terrain);
    EXPECT_EQ(2u, chunk->triangleCount);
    EXPECT_FALSE(chunk->flags & (CHUNK_FLAG_AWAITING_INSTALL | CHUNK_FLAG_HIGH_DETAIL_PENDING));
}

TEST_F(TrnGeomTest, TheSameIndicesAgainLeaveTheGeometryAsItIsAndNewOnesReplaceThem) {
    TrnChunk *  chunk  = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 0, 0 });
    HGrGeoset   geoset = LodGeoset(Coord2u{ 0, 0 });
    HGrMaterial mat    = Material();
    TrnChunkSetGeoset(chunk, geoset);
    TrnChunkSetMaterial(chunk, mat);
    HandleClose(geoset);
    HandleClose(mat);
    GiveIndices(chunk, 15);
    TrnChunkInstall(chunk, m_terrain);
    const CGrGeosetData * data = IGrGeosetFromHandle(chunk->geoset)->data;

    // The same array again, as a retexture triangulates the chunk.
    GiveIndices(chunk, 15);
    chunk->triangleCount = 0;
    TrnChunkInstall(chunk, m_terrain);
    EXPECT_EQ(data, IGrGeosetFromHandle(chunk->geoset)->data);
    EXPECT_EQ(nullptr, chunk->m_indexBuffer.indices);
    EXPECT_EQ(5u, chunk->triangleCount);

    // One index, or the vertices the indices use, differing: the geoset
    // takes the new array.
    struct Case {
        u32 at, index, used;
    };
    const Case cases[] = { { 7, 3, 4 }, { 0, 0, 5 } };
    for (const Case & c : cases) {
        GiveIndices(chunk, 15);
        chunk->m_indexBuffer.indices[c.at] = (u16)c.index;
        chunk->m_indexBuffer.vertsUsed     = c.used;
        TrnChunkInstall(chunk, m_terrain);
        const CGrGeosetData * now = IGrGeosetFromHandle(chunk->geoset)->data;
        ASSERT_EQ(15u, now->indices.Count());
        for (u32 i = 0; i < 15; ++i)
            EXPECT_EQ(i == c.at ? c.index : i % 4, now->indices[i]) << "index " << i;
        EXPECT_EQ(c.used, now->usedVertexCount);
    }
}

TEST_F(TrnGeomTest, AKeptGeosetInstallsAsTheCopyTheBuildWouldHaveMade) {
    TrnChunk *  chunk  = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 0, 0 });
    HGrGeoset   geoset = LodGeoset(Coord2u{ 0, 0 });
    HGrMaterial mat    = Material();
    TrnChunkSetGeoset(chunk, geoset);
    TrnChunkSetMaterial(chunk, mat);
    HandleClose(geoset);
    HandleClose(mat);
    GiveIndices(chunk, 15);
    TrnChunkInstall(chunk, m_terrain);
    const HGrModel    model     = chunk->model;
    const CGrGeoset * installed = IGrGeosetFromHandle(chunk->geoset);

    // Other vertices, or the same ones as high detail, are not kept.
    TrnLodVertex other[TRN_TABLE_VERTS];
    memcpy(other, m_work.lodVerts, sizeof(other));
    other[100].position.z += 1.0f;
    EXPECT_FALSE(TrnChunkKeepGeoset(chunk, TRN_TABLE_VERTS, TRN_FVF_LOD, other));
    chunk->flags |= CHUNK_FLAG_HIGH_DETAIL;
    EXPECT_FALSE(TrnChunkKeepGeoset(chunk, TRN_TABLE_VERTS, TRN_FVF_LOD, m_work.lodVerts));
    chunk->flags &= ~CHUNK_FLAG_HIGH_DETAIL;
    EXPECT_FALSE(chunk->geosetKept);

    // Kept, with no indices to follow: the geoset is left without any, as
    // a fresh one would be.
    ASSERT_TRUE(TrnChunkKeepGeoset(chunk, TRN_TABLE_VERTS, TRN_FVF_LOD, m_work.lodVerts));
    TrnChunkInstall(chunk, m_terrain);
    EXPECT_EQ(installed, IGrGeosetFromHandle(chunk->geoset));
    EXPECT_EQ(0u, IGrGeosetGetIndexCount(installed));
    EXPECT_EQ((u32)TRN_TABLE_VERTS, IGrGeosetGetVertexCount(installed));
    EXPECT_FALSE(chunk->geosetKept);

    // Kept, then a material of the other kind arrives: the geometry goes in
    // as a fresh copy of the same vertices, the material waits, the model
    // stays.
    ASSERT_TRUE(TrnChunkKeepGeoset(chunk, TRN_TABLE_VERTS, TRN_FVF_LOD, m_work.lodVerts));
    chunk->flags |= CHUNK_FLAG_HIGH_DETAIL;
    HGrMaterial highMat = Material();
    TrnChunkSetMaterial(chunk, highMat);
    HandleClose(highMat);
    chunk->flags &= ~CHUNK_FLAG_HIGH_DETAIL;
    TrnChunkInstall(chunk, m_terrain);
    EXPECT_EQ(model, chunk->model);
    EXPECT_NE(nullptr, chunk->pendingMaterial);
    EXPECT_EQ(nullptr, chunk->pendingGeoset);
    const CGrGeoset * copy = IGrGeosetFromHandle(chunk->geoset);
    EXPECT_NE(installed, copy);
    ASSERT_EQ(sizeof(m_work.lodVerts), copy->data->vertices.Count());
    EXPECT_EQ(0, memcmp(copy->data->vertices.Data(), m_work.lodVerts, sizeof(m_work.lodVerts)));
    EXPECT_EQ(0u, IGrGeosetGetIndexCount(copy));
}

TEST_F(TrnGeomTest, HighDetailGeosetWaitsForItsMaterialAndFreesLodIndices) {
    TrnChunk * chunk = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 0, 0 });
    HGrGeoset   geoset = LodGeoset(Coord2u{ 0, 0 });
    HGrMaterial mat    = Material();
    TrnChunkSetGeoset(chunk, geoset);
    TrnChunkSetMaterial(chunk, mat);
    HandleClose(geoset);
    HandleClose(mat);
    TrnChunkInstall(chunk, m_terrain);
    HGrModel lodModel = chunk->model;

    // A high-detail geoset arrives before its material: the model stays.
    chunk->flags |= CHUNK_FLAG_HIGH_DETAIL;
    TrnGeoBuildHighVertices(&m_work, m_terrain, Coord2u{ 0, 0 });
    u16 * quads = (u16 *)MEM_ALLOC(6144 * sizeof(u16));
    TrnQuadIndicesFill(quads);
    HGrGeoset high = GrGeosetCreate(TRN_HIGH_DETAIL_VERTS, TRN_FVF_HIGH_DETAIL, m_work.highVerts, 6144, quads,
                                    GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
    m_work.highVerts = nullptr;
    TrnChunkSetGeoset(chunk, high);
    HandleClose(high);
    TrnChunkInstall(chunk, m_terrain);
    EXPECT_EQ(lodModel, chunk->model);
    EXPECT_NE(nullptr, chunk->pendingGeoset);

    HGrMaterial highMat = Material();
    TrnChunkSetMaterial(chunk, highMat);
    HandleClose(highMat);
    TrnChunkInstall(chunk, m_terrain);
    EXPECT_NE(nullptr, chunk->model);
    EXPECT_EQ(nullptr, chunk->pendingGeoset);
    EXPECT_EQ(nullptr, chunk->pendingMaterial);
    EXPECT_TRUE(chunk->flags & CHUNK_FLAG_MODEL_HIGH_DETAIL);

    // A level-of-detail index array for the high-detail model is freed.
    chunk->flags &= ~CHUNK_FLAG_HIGH_DETAIL;
    GiveIndices(chunk, 9);
    TrnChunkInstall(chunk, m_terrain);
    EXPECT_EQ(nullptr, chunk->m_indexBuffer.indices);
    EXPECT_EQ(6144u, IGrGeosetGetIndexCount(IGrGeosetFromHandle(chunk->geoset)));
}

TEST_F(TrnGeomTest, BorderModelsFollowTheDebugDisplay) {
    for (unsigned y = 0; y <= kCells; ++y)
        for (unsigned x = 0; x <= kCells; ++x)
            SetHeight(x, y, -10.0f);
    TrnChunk * inner  = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 1, 1 });
    TrnChunk * corner = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 0, 0 });
    TrnChunkSetOrigin(inner, Coord2u{ 1, 1 }, kRect);
    TrnChunkSetOrigin(corner, Coord2u{ 0, 0 }, kRect);
    EXPECT_EQ(nullptr, TrnChunkBuildBorderModel(inner, m_terrain));

    TrnToggleDebug(m_terrain);
    HGrModel model = TrnChunkBuildBorderModel(inner, m_terrain);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(3u, Submodels(model));
    EXPECT_EQ(model, TrnChunkBuildBorderModel(inner, m_terrain));
    // Two lines of 32 segments, each 6 vertices and 4 triangles.
    CGrGeoset * border = IGrModelFromHandle(model)->m_submodel[0].geoset;
    EXPECT_EQ(384u, IGrGeosetGetVertexCount(border));
    EXPECT_EQ(768u, IGrGeosetGetIndexCount(border));
    HGrModel cornerModel = TrnChunkBuildBorderModel(corner, m_terrain);
    ASSERT_NE(nullptr, cornerModel);
    EXPECT_EQ(1u, Submodels(cornerModel));

    TrnToggleDebug(m_terrain);
    EXPECT_EQ(nullptr, TrnChunkBuildBorderModel(inner, m_terrain));
    EXPECT_EQ(nullptr, inner->debugModel);
    EXPECT_EQ(nullptr, TrnChunkBuildBorderModel(corner, m_terrain));
}
