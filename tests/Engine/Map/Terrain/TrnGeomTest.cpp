// TrnGeomTest: chunk vertex buffers, normals, peaks, installation into render models and the border debug model.
#include "Engine/Map/Terrain/TrnGeom.h"

#include "../../Gr/GrTestBackend.h"
#include "../../Gr/GrTestContext.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTexBlend.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

const TrnRect kRect = { -6144.0f, -9000.0f, 6144.0f, 3288.0f };   // 4 x 4 chunks, top at 3288

class TrnGeomTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        m_terrain = TrnRecordCreate(kRect, 0, Coord2u{ 128, 128 });
        ASSERT_NE(m_terrain, nullptr);
        TrnGeoWorkInit(&m_work);
    }
    void TearDown () override {
        TrnGeoWorkFree(&m_work);
        TrnDestroy(m_terrain);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrTestContext::Fixture::TearDown();
    }
    void SetHeight (unsigned x, unsigned y, float z) {
        TrnMapSetHeight(&m_terrain->mapMgr, x, y, z);
    }
    float HeightAt (unsigned x, unsigned y) {
        return TrnMapHeight(&m_terrain->mapMgr, x, y);
    }
    // Heights of a bumpy slope over the whole grid.
    void Bumpy () {
        for (unsigned y = 0; y <= 128; ++y) {
            for (unsigned x = 0; x <= 128; ++x)
                SetHeight(x, y, -100.0f - 3.0f * (float)x + 2.0f * (float)y + (float)((x * 7 + y * 13) % 11));
        }
    }
    u16 Peak (TrnChunk * chunk, unsigned b) {
        u16 id;
        memcpy(&id, chunk->m_peakField + 2 * b, sizeof(id));
        return id;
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

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device  = nullptr;
    TrnTerrain *           m_terrain = nullptr;
    TrnGeoWork             m_work;
};

} // namespace

TEST_F(TrnGeomTest, LodVerticesByBintreeIdWithTheChunksCoordinates) {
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
    for (unsigned v = 0; v < TRN_TABLE_VERTS; ++v) {
        const TrnBoxCoord g = s_vertCoord[v];
        const unsigned    X = 32 + g.x, Y = 64 + g.y;
        ASSERT_NEAR(kRect.x0 + 96.0f * (float)X, m_work.lodVerts[v].position.x, 0.01f) << v;
        ASSERT_NEAR(kRect.y1 - 96.0f * (float)Y, m_work.lodVerts[v].position.y, 0.01f) << v;
        ASSERT_EQ(HeightAt(X, Y), m_work.lodVerts[v].position.z) << v;
        ASSERT_EQ(s_texCoord[g.x], m_work.lodVerts[v].u) << v;
        ASSERT_EQ(s_texCoord[g.y], m_work.lodVerts[v].v) << v;
        const float hR = HeightAt(X + 1, Y), hL = HeightAt(X - 1, Y), hU = HeightAt(X, Y - 1), hD = HeightAt(X, Y + 1);
        ASSERT_EQ((hR - hL) / 96.0f, m_work.lodVerts[v].normal.x) << v;
        ASSERT_EQ((hU - hD) / 96.0f, m_work.lodVerts[v].normal.y) << v;
        ASSERT_EQ(-2.0f, m_work.lodVerts[v].normal.z) << v;
    }
    // The same chunk again is not refilled.
    m_work.lodVerts[4].position.z = 12345.0f;
    TrnGeoBuildLodVertices(&m_work, m_terrain, Coord2u{ 1, 2 });
    EXPECT_EQ(12345.0f, m_work.lodVerts[4].position.z);
    TrnGeoBuildLodVertices(&m_work, m_terrain, Coord2u{ 2, 2 });
    EXPECT_EQ(HeightAt(80, 80), m_work.lodVerts[4].position.z);
}

TEST_F(TrnGeomTest, NormalsAtTheGridsEdgesUseTheVertexItself) {
    Bumpy();
    struct {
        unsigned x, y;
    } cases[] = { { 128, 5 }, { 0, 5 }, { 7, 0 }, { 7, 128 }, { 128, 128 }, { 0, 0 } };
    for (auto & c : cases) {
        Vec3 n;
        TrnGeoVertexNormal(m_terrain, Coord2u{ c.x, c.y }, &n);
        const float h  = HeightAt(c.x, c.y);
        const float hR = c.x < 128 ? HeightAt(c.x + 1, c.y) : h, hL = c.x > 0 ? HeightAt(c.x - 1, c.y) : h;
        const float hU = c.y > 0 ? HeightAt(c.x, c.y - 1) : h, hD = c.y < 128 ? HeightAt(c.x, c.y + 1) : h;
        EXPECT_EQ((hR - hL) / 96.0f, n.x) << c.x << "," << c.y;
        EXPECT_EQ((hU - hD) / 96.0f, n.y) << c.x << "," << c.y;
        EXPECT_EQ(-2.0f, n.z);
    }
}

TEST_F(TrnGeomTest, HighDetailVerticesFourPerCell) {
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
        for (float layer : v[k].layers)
            EXPECT_EQ(0.0f, layer);
    }
}

TEST_F(TrnGeomTest, FlatChunkNormalsAndPeaksTakeTheFirstVertex) {
    for (unsigned y = 0; y <= 128; ++y)
        for (unsigned x = 0; x <= 128; ++x)
            SetHeight(x, y, -100.0f);
    TrnChunk * chunk = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 1, 1 });
    TrnGeoBuildLodVertices(&m_work, m_terrain, Coord2u{ 1, 1 });
    for (const TrnLodVertex & v : m_work.lodVerts) {
        ASSERT_EQ(0.0f, v.normal.x);
        ASSERT_EQ(0.0f, v.normal.y);
        ASSERT_EQ(-2.0f, v.normal.z);
    }
    TrnChunkComputePeaks(m_terrain, Coord2u{ 1, 1 });
    for (unsigned b = 85; b < 341; ++b)
        ASSERT_EQ(s_vertLookup[s_boxOrigin[b].y * 33 + s_boxOrigin[b].x], Peak(chunk, b)) << b;
    for (unsigned b = 0; b < 85; ++b)
        ASSERT_EQ(Peak(chunk, 4 * b + 1), Peak(chunk, b)) << b;
    const TrnHeightRange range = m_terrain->mapMgr.ranges[1 * 4 + 1];
    EXPECT_EQ(-100.0f, range.min);
    EXPECT_EQ(-100.0f, range.max);
}

TEST_F(TrnGeomTest, PeaksFindTheLowestVertexOfEachBox) {
    for (unsigned y = 0; y <= 128; ++y)
        for (unsigned x = 0; x <= 128; ++x)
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
    for (unsigned y = 0; y <= 128; ++y)
        for (unsigned x = 0; x <= 128; ++x)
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
